// The stage scripts of the script file script_objects that make the stage
// gadgets work: the grabbing hand that carries its target out and back, the
// bells, the comet-shard movers, the attack pillar, the anemometer and the
// bridge wheel.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

using game::assets::oGrabbyHand;  // what a grabbing hand drives unless told otherwise
using game::assets::pCannon;  // a carried cannon waits for a player in state 7
constexpr double kCannonRideState = 7;
using game::assets::pPlayer;
using game::assets::oBell;
using game::assets::kPlayerOne;  // a pay-out with no player drops above this
using game::assets::oMinigame_Collectible;
using game::assets::oStage;
using game::assets::oOneWay_T_BridgeWheel;
using game::assets::oSoundManager;
using game::assets::kSoundLockedDefeat;  // a sequence or a timed pair completed
using game::assets::kSoundLockedHp3;  // one bell of a sequence struck in order
using game::assets::kPillarSound;
using game::assets::kBridgeSound;
// Bells further apart than this do not belong together.
constexpr double kBellReach = 320;
// A minigame bell adds this many steps to the minigame's clock.
constexpr double kBellTimeBonus = 150;
// Bridge units stand this many pixels apart.
constexpr double kBridgeStep = 10;

// The controller (self) sets its progress from what remains of the travel.
void Progress(kwl::Frame& f, const Val& remaining) { f.Call(grabbyHand_Percent, remaining); }

}  // namespace

// ---- grabbing hand ----

// function grabbyHand_Create(target = oGrabbyHand, force = 0): names what the
// controller drives and binds it on the next step (its alarm 0); force takes
// the target over from another controller.
KWL_ROUTINE(kwl_Script_grabbyHand_Create, 2) {
    self[gTarget] = arg(0, Obj(oGrabbyHand));
    self[gForce] = arg(1, 0);
    self[alarm][0] = 1;
}

// function grabbyHand_Move(dirType, dir, speed): one step of the controller's
// target along its axis (1: x, 2: y): out to the destination, easing in by
// speed of what remains, then back past the start, where it waits. Nothing
// moves while the game pauses, nor while a carried cannon has a player in it.
KWL_ROUTINE(kwl_Script_grabbyHand_Move, 3) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], -1)) {
        self[isActive] = 0;
        return;
    }
    Val dirType = arg(0);
    Val dir = arg(1);
    Val speed = arg(2);
    Val threshold = speed + 0.025;
    bool canMove = true;
    for (auto target : With(self[target_Object])) {
        if (!Eq(self[target_BaseObject], Obj(pCannon))) continue;
        for (auto player : With(Obj(pPlayer))) {
            if (Eq(self[state], kCannonRideState)) {
                canMove = false;
                break;
            }
        }
    }
    if (!canMove) return;
    const kwl::Var* axis;
    const kwl::Var* start;
    const kwl::Var* destination;
    if (Eq(dirType, 1)) {
        axis = &x;
        start = &startX;
        destination = &destX;
    } else if (Eq(dirType, 2)) {
        axis = &y;
        start = &startY;
        destination = &destY;
    } else {
        return;
    }
    bool forward = Eq(dir, 1);
    if (!forward && !Eq(dir, -1)) return;
    bool outward = Eq(self[isActive], 1);
    if (!outward && !Eq(self[isActive], 0)) return;
    for (auto target : With(self[target_Object])) {
        Val from = other[*start];
        Val to = other[*destination];
        if (outward) {
            Val remaining = to - self[*axis];
            self[*axis] += remaining * speed;
            if (Le(Abs(remaining) - threshold, 0)) {
                self[*axis] = to;
                other[isActive] = 0;
            }
            for (auto controller : With(other)) Progress(*this, remaining);
            continue;
        }
        // On the way back the hand aims one pixel beyond the destination, so
        // it keeps moving away from it; once past the start it is put there.
        Val aim = forward ? to + 1 : to - 1;
        Val remaining = aim - self[*axis];
        self[*axis] -= remaining * speed;
        Val behind = from - self[*axis];
        if ((forward && Gt(behind, 0)) || (!forward && Lt(behind, 0))) self[*axis] = from;
        for (auto controller : With(other)) Progress(*this, remaining);
    }
}

// function grabbyHand_Percent(remaining): the controller's progress, 1 at the
// destination. A hand whose start is its destination has no way to go and
// counts as arrived.
KWL_ROUTINE(kwl_Script_grabbyHand_Percent, 1) {
    Val length = self[maxDistance];
    if (Eq(length, 0)) {
        self[progressPercent] = 1;
        return;
    }
    self[progressPercent] = 1 - Abs(arg(0)) / length;
}

// ---- bells ----

// function bell_Activate(): the struck bell (self) rings. A bell of a
// sequence lights when the one before it is lit nearby, and the last one
// locks the lit bells; a strike out of order puts every lit bell out. Two
// timed bells lit together lock each other. An unlocked sequence or timed
// bell pays nothing; other bells pay out what they still owe, one per strike.
KWL_ROUTINE(kwl_Script_bell_Activate, 0) {
    self[sfx_Action] = Call(sfx_Play, self[bellSFX], 100, 0, undefined, self[sfx_Action]);
    self[image_index] = 1;
    if (Not(self[stayActive])) {
        if (Ne(self[sequenceValue], 0)) {
            self[coinCount] = 0;
            if (Eq(self[sequenceValue], 1)) {
                self[isActive] = 1;
            } else {
                bool found = false;
                for (auto bell : With(Obj(oBell))) {
                    if (Lt(Call(fn::point_distance, self[x], self[y], other[x], other[y]), kBellReach) &&
                        IsTrue(self[isActive]) &&
                        Eq(self[sequenceValue], other[sequenceValue] - 1)) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    self[isActive] = 1;
                    if (Eq(self[sequenceValue], self[sequenceMax])) {
                        Call(sfx_Play, Snd(kSoundLockedDefeat), 100, 0);
                        self[stayActive] = 1;
                        for (auto bell : With(Obj(oBell))) {
                            if (IsTrue(self[isActive])) self[stayActive] = 1;
                        }
                    } else {
                        Call(sfx_Play, Snd(kSoundLockedHp3), 100, 0, undefined, undefined, undefined, undefined, undefined,
                             1 + 0.05 * self[sequenceValue]);
                    }
                } else {
                    for (auto bell : With(Obj(oBell))) {
                        if (IsTrue(self[isActive])) self[isActive] = 0;
                    }
                }
            }
        }
        if (IsTrue(self[isTimed])) {
            self[coinCount] = 0;
            Val partner = -4;
            for (auto bell : With(Obj(oBell))) {
                if (Lt(Call(fn::point_distance, self[x], self[y], other[x], other[y]), kBellReach) &&
                    IsTrue(self[isTimed]) && IsTrue(self[isActive])) {
                    partner = self[id];
                    break;
                }
            }
            self[isActive] = 1;
            self[activeTimer] = self[isTimed];
            if (Ne(partner, -4)) {
                Of(partner)[stayActive] = 1;
                self[stayActive] = 1;
                Call(sfx_Play, Snd(kSoundLockedDefeat), 100, 0);
            }
        }
    }
    if (Not(self[coinCount])) return;
    self[coinCount] -= 1;
    Val target = Obj(kPlayerOne);
    for (auto each : With(Obj(pPlayer))) {
        if (IsTrue(self[isPlayer])) {
            target = self[id];
            break;
        }
    }
    Call(fn::instance_create_depth, Of(target)[x], Of(target)[y] - Of(target)[object_Height], global[g::layer_Objects],
         self[payOut]);
    if (!Eq(self[payOut], Obj(oMinigame_Collectible))) return;
    self[isActive] = 1;
    self[stayActive] = 2;
    global[g::coins_Minigame_Total] -= 1;
    global[g::timer_Minigame] += kBellTimeBonus;
    for (auto manager : With(Obj(oStage))) {
        self[minigame_BellFrame] = 1;
        self[minigame_BellFrameRate] = global[g::FPS][16];
        self[minigame_Bell_SquishX] = 0.8;
        self[minigame_Bell_SquishY] = 1.4;
        self[drawFlashes] = global[g::option_Gameplay_Flashes] * 1.5;
    }
}

// ---- movers, pillars, anemometers, bridge wheels ----

// function target_Move(mode = 0, first = noone, second = noone, dirH = 0,
// dirV = 0, speedH = 4.35, speedV = -2.8, maxH = 40, maxV = 40): mode 1
// resets the mover; mode 0 moves both targets one step, until every moving
// axis has gone past its limit, when the mover is done (isActive 2).
KWL_ROUTINE(kwl_Script_target_Move, 9) {
    Val mode = arg(0, 0);
    Val first = arg(1, -4);
    Val second = arg(2, -4);
    Val dirH = arg(3, 0);
    Val dirV = arg(4, 0);
    Val speedH = arg(5, 4.35);
    Val speedV = arg(6, -2.8);
    Val maxH = arg(7, 40);
    Val maxV = arg(8, 40);
    if (Eq(mode, 1)) {
        self[isActive] = 0;
        self[distanceH] = 0;
        self[distanceV] = 0;
        return;
    }
    if (!Eq(mode, 0)) return;
    int reached = (Gt(self[distanceH], maxH) ? 1 : 0) + (Gt(self[distanceV], maxV) ? 1 : 0);
    int moving = (Ne(dirH, 0) ? 1 : 0) + (Ne(dirV, 0) ? 1 : 0);
    if (reached >= moving) {
        self[isActive] = 2;
        return;
    }
    Val dx = speedH * dirH;
    Val dy = speedV * dirV;
    for (const Val& moved : {first, second}) {
        for (auto each : With(moved)) {
            self[x] += dx;
            self[y] += dy;
        }
    }
    self[distanceH] += Abs(dx);
    self[distanceV] += Abs(dy);
}

// function attackPillar_Activate(): a strike sets the pillar (self) moving
// toward its struck speed and restarts its ding.
KWL_ROUTINE(kwl_Script_attackPillar_Activate, 0) {
    if (Lt(self[mSpeed], 0.5)) self[mSpeed] = 0.5;
    self[mSpeed_Target] = self[mSpeed_Set];
    self[isMoving] = self[isMoving_Set];
    self[dingTime] = 0;
    Call(sfx_Play, Snd(kPillarSound), 80, 0);
}

// function anemometer_Activate(hitter): the anemometer turns to face as the
// hitter does and spins faster the way it already turns.
KWL_ROUTINE(kwl_Script_anemometer_Activate, 1) {
    Val hitter = arg(0);
    Call(set_Direction, Of(hitter)[object_Direction]);
    self[image_speed] += Call(imageSpeed_Scale, 2) * Sign(self[image_speed]);
    self[last_ImageSpeed] = self[image_speed];
}

// function bridgeWheel_Create(): the wheel lays out its bridge: bridge_Length
// units made at the wheel, far end first, each sliding sideways to its place
// ten pixels from the next; the two end units face outward.
KWL_ROUTINE(kwl_Script_bridgeWheel_Create, 0) {
    self[isActive] = 1;
    Of(Obj(oSoundManager))[sfxBridgeWheel_Bridge] = Call(sfx_Play, Snd(kBridgeSound), 90, 0, 0.6);
    Val n = self[bridge_Length];
    Val dir = self[bridge_Direction];
    // The count is taken once and truncated: 2.7 units make two.
    const double count = ToReal(self[bridge_Length]);
    for (int64_t made = 0; made + 1 <= count; ++made) {
        Val unit = Call(fn::instance_create_depth, self[x], self[bbox_bottom] + self[bridge_OffsetY],
                        global[g::layer_Objects] + n, Obj(oOneWay_T_BridgeWheel));
        self[bridge_Unit][n] = unit;
        for (auto each : With(unit)) {
            if (Eq(n, 1)) {
                self[isEdge] = dir;
                self[image_xscale] = dir;
            }
            if (Eq(n, other[bridge_Length])) {
                self[isEdge] = -dir;
                self[image_xscale] = -dir;
            } else {
                self[image_xscale] = dir;
            }
            self[isMoving] = 2;
            self[target_X] = self[x] + dir * (kBridgeStep * n + 5) - kBridgeStep * dir * other[bridge_Self];
            Call(fn::move_towards_point, self[target_X], self[y], other[bSpeed]);
        }
        n -= 1;
    }
}
