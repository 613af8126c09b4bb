// The player batcher's Ziv mount model: the rider's whole frame while riding
// Ziv. Attack shoots Ziv's tongue, which may latch onto a grapple flower and
// pull the rider to it; the tag-team button curls Ziv up (invincible, sliding
// to a stop); piggyback gets off and down pets the mount.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kGrappleFlower;
using game::assets::oHueTongue;
using game::assets::oCamera;
using game::assets::kSoundMountJump;
using game::assets::kCurlSound;
using game::assets::kTongueSound;

// The two parts of the walking speed and their caps.
constexpr double kMovePush = 0.1;
constexpr double kRunPush = 0.05;
constexpr double kMoveCap = 1.45;
constexpr double kRunCap = 0.9;
// A turn starts only below these speeds; faster, Ziv skids.
constexpr double kTurnSpeedGround = 1.45;
constexpr double kTurnSpeedAir = 1.813;
// The tongue: how far ahead of the rider it starts and is held, and the
// share of a step it moves while latched (0.65 steps a frame then).
constexpr double kTongueReach = 15;
constexpr double kLatchSlowdown = 0.35;

// Curl phases kept in substate_GROUNDPOUND_LANDING.
enum : int { kCurlNone = 0, kCurlIn = 1, kCurled = 2, kUncurl = 3, kCurlDone = 4 };

}  // namespace

bool PlayerBatcherStep::MountZiv() {
    if (!RideGate()) return false;
    // The attack momentum fades, more slowly while the input holds its way.
    allow_SpeedParticles = 0;
    if (Eq(move_H, 0) || Ne(Sign(self[accel_Attack]), move_H)) {
        self[accel_Attack] *= 0.97;
    } else {
        self[accel_Attack] *= 0.995;
    }
    if (Ge(Abs(self[accel_Attack]), 0.5)) {
        allow_SpeedParticles = 1;
    } else {
        self[accel_Attack] = 0;
    }
    if (Eq(self[substate_GROUNDPOUND_LANDING], kCurlNone)) {
        if (IsTrue(self[act_Down])) {
            if (Eq(self[hold_Down_Lock], 0) && IsTrue(allow_Jump)) Call(player_Petting, undefined);
            self[hold_Down_Lock] = 1;
        } else {
            self[hold_Down_Lock] = 0;
        }
        if (Eq(self[wasGliding_Reglide], 0) && Eq(self[tracker_HueTongue], -4) && RideDismountButton()) return true;
    }
    RideFrameStart();
    RideSwimOrFall();
    DecayMomentum(accel_Deflect);
    RideStickyFloor();
    if (Ne(self[substate_GROUNDPOUND_LANDING], kCurlNone)) {
        // Curled: invincible, slowing to a stop.
        Call(set_Invincibility, 1, undefined);
        self[accel_Attack] *= 0.75;
        self[accel_Move] *= 0.9;
        self[accel_Run] *= 0.9;
        self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack] + self[accel_Deflect];
    } else if (Eq(self[state], 16)) {
        RideKnockedBack();
    } else {
        ZivWalk();
        RideChaosButtons();
        ZivGroundAndJump();
    }
    RideCloseFrame();
    ZivActions();
    ZivPose();
    Call(player_Minigame_SetSprite, 2, undefined, turnPose, undefined);
    return false;
}

void PlayerBatcherStep::ZivWalk() {
    inWater = Eq(self[baseState], 34);
    friction = 0.87 + 0.08 * self[onIce];
    canSteer = Not(Ne(self[tracker_HueTongue], -4) && IsTrue(self[onGround]));
    if (Ne(move_H, 0) && IsTrue(canSteer)) {
        // Without the move permission, or under the cannon's lock, the input
        // neither pushes nor lets the speed decay.
        if (IsTrue(allow_Move) && Eq(self[substate_CANNON_GROUNDLOCK], 0)) {
            if (Not(Call(player_PushPose, move_H))) {
                move_H = 0;
            } else if (Ne(self[isTurning], 0)) {
                self[accel_Move] *= friction;
                self[accel_Run] *= friction;
            } else {
                bool grounded = IsTrue(self[onGround]);
                Val slowEnough = grounded ? kTurnSpeedGround : kTurnSpeedAir;
                if (Lt(Abs(self[speed_H]), slowEnough) && Ne(move_H, self[object_Direction])) {
                    self[isTurning] = 4;
                    if (grounded) Call(effect_DirectionChange, "Player"_s, 1, undefined, undefined, undefined, undefined);
                }
            }
            self[accel_Move] += move_H * kMovePush;
            self[accel_Run] += move_H * kRunPush;
        }
    } else if (IsTrue(Call(modifier_Check, 55))) {
        self[accel_Move] += self[object_Direction] * kMovePush;
        self[accel_Run] += self[object_Direction] * kRunPush;
    } else {
        friction += IsTrue(self[onIce]) ? 0.01 : 0.04;
        for (kwl::Var* part : {&accel_Move, &accel_Run}) {
            if (Ge(Abs(self[*part]), 0.1)) {
                self[*part] *= friction;
            } else {
                self[*part] = 0;
            }
        }
    }
    if (IsTrue(self[substate_ATTACK])) {
        // Latched: the tongue's pull alone moves the rider.
        self[isTurning] = 0;
        self[speed_V] = 0;
        self[wasGliding] = 12;
    }
    self[accel_Move] = Clamp(self[accel_Move], -kMoveCap, kMoveCap);
    self[accel_Run] = Clamp(self[accel_Run], -kRunCap, kRunCap);
    if (Not(inCutscene)) self[speed_H] = RideWalkSpeed();
}

void PlayerBatcherStep::ZivGroundAndJump() {
    if (IsTrue(self[onGround])) {
        self[accel_Attack] *= 0.98;
        if (Ne(self[check_LANDING], 0)) {
            self[substate_COYOTETIME] = 6;
            self[check_LANDING] -= 1;
        }
        if (IsTrue(self[substate_STICKY_FLOOR])) self[speed_H] *= 0.75;
        self[check_ONGROUND] = Max(self[check_ONGROUND] - 1, 0);
    } else {
        self[substate_COYOTETIME] = Max(self[substate_COYOTETIME] - 1, 0);
        self[check_LANDING] = 3;
        self[check_ONGROUND] = 3;
    }
    if (Not(self[act_Attack])) self[hold_Attack_Lock] = 0;
    if (Not(self[act_TagTeam])) self[hold_TagTeam_Lock] = 0;
    bool latched = IsTrue(self[substate_ATTACK]);
    bool allowed = !latched && (IsTrue(allow_Jump) || Ne(self[substate_COYOTETIME], 0));
    if (!RideJumpButton(allowed, &PlayerBatcherStep::ZivJump)) {
        if (latched) {
            // With a grapple flower right ahead the jump starts afresh.
            if (IsTrue(Call(fn::place_meeting, self[x] + self[object_Direction] * kTongueReach, self[y], Obj(kGrappleFlower)))) {
                Call(reset_Jump, undefined);
            }
        } else if (IsTrue(self[onGround])) {
            Call(reset_Jump, undefined);
        }
    }
    Call(particles_RosePetals, allow_SpeedParticles, Abs(self[speed_H]), Not(global[g::option_Gameplay_Particles]));
}

// A swim stroke is weak and raises no dust; on land the dust rises from a
// jump off the ground, not from a late jump off a ledge. Whether the rider
// stood on the ground is read before the jump starts: the jump itself takes
// the rider off the ground, so a test after it would never raise the dust.
void PlayerBatcherStep::ZivJump() {
    if (IsTrue(inWater)) {
        Call(action_Jump, 0.2, undefined);
    } else {
        const bool grounded = IsTrue(self[onGround]);
        Call(action_Jump, 1.35, undefined);
        if (grounded) {
            Call(effect_Jump, "Player"_s, self[object_index], undefined, -self[object_Direction] * 7, undefined);
        }
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundMountJump), 100, 0, 0.6, self[sfx_Action]);
}

// The curl's phases, the tongue, and starting either.
void PlayerBatcherStep::ZivActions() {
    if (Ne(self[substate_GROUNDPOUND_LANDING], kCurlNone)) {
        if (Not(self[act_TagTeam]) && Eq(self[substate_GROUNDPOUND_LANDING], kCurled)) {
            self[substate_GROUNDPOUND_LANDING] = kUncurl;
        }
        if (Eq(self[substate_GROUNDPOUND_LANDING], kCurlDone)) self[substate_GROUNDPOUND_LANDING] = kCurlNone;
        return;
    }
    Val s = self[state];
    if (Eq(s, 16) || Eq(s, 7) || Eq(s, 8) || Eq(s, 37)) {
        ZivTongueCancel();
    } else if (Ne(self[tracker_HueTongue], -4)) {
        ZivTongueStep();
    } else if (Eq(self[wasGliding], 0)) {
        // The tag-team button is read before attack.
        if (IsTrue(self[act_TagTeam])) {
            if (Eq(self[hold_TagTeam_Lock], 0) && Eq(self[substate_GROUNDPOUND_LANDING], kCurlNone)) {
                self[hold_TagTeam_Lock] = 1;
                self[wasGliding] = 36;
                self[substate_GROUNDPOUND_LANDING] = kCurlIn;
                self[sfx_Action] = Call(sfx_Play, Snd(kCurlSound), 100, 0, 0.8, self[sfx_Action]);
            }
        } else if (IsTrue(self[act_Attack])) {
            ZivTongueShot();
        } else {
            self[hold_Attack_Lock] = 0;
        }
    }
}

// The tongue starts ahead of the rider's mouth; a rider holding the other
// way turns at once, and the tongue's first step places it on the new side.
void PlayerBatcherStep::ZivTongueShot() {
    if (Not(allow_Attack) || Ne(self[hold_Attack_Lock], 0)) return;
    self[hold_Attack_Lock] = 1;
    Val shotFacing = self[object_Direction];
    if (Ne(move_H, 0)) Call(set_Direction, move_H, undefined);
    self[tracker_HueTongue] =
        Call(fn::instance_create_layer, self[x] + kTongueReach * shotFacing, self[y] - 6, "Player"_s, Obj(oHueTongue));
    Val rider = self[id];
    for (auto tongue : With(self[tracker_HueTongue])) {
        self[tracker] = rider;
        self[depth] += 10;
    }
    Call(sfx_Play, Snd(kTongueSound), 100, 0, 0.8);
}

// One frame of the tongue: out, held, back. Latched on a flower, it stays
// put while retracting and pulls the rider along to it, leaving the rider a
// fling forward.
void PlayerBatcherStep::ZivTongueStep() {
    facing = self[object_Direction];
    Call(set_Rounding);
    if (Eq(self[wasGliding], 0)) self[wasGliding] = 1;
    Val rider = self[id];
    for (auto tongue : With(self[tracker_HueTongue])) {
        Val latched = other[substate_ATTACK];
        if (Le(self[tongueDirection], 0) && Ne(self[tonguePause], 0)) {
            if (Ge(self[tongueDirection], -kLatchSlowdown)) self[tongueDirection] = 0;
            self[tonguePause] = Max(self[tonguePause] - 1, 0);
        } else {
            self[tongueDirection] -= 1 - kLatchSlowdown * latched;
        }
        self[offset_X] = (self[tongueDirection_Max] - Abs(self[tongueDirection])) * self[tongueTravel];
        if (Ne(latched, 0)) {
            other[substate_COYOTETIME] = 18;
            Val targetX = self[x] - kTongueReach * facing - self[offset_X] * facing;
            Val gap = targetX - other[x];
            for (auto camera : With(Obj(oCamera))) {
                if (Gt(Abs(self[cX_Lock]), 20)) {
                    self[x] += 10 * facing;
                } else if (Le(Abs(gap), 15)) {
                    self[x] += 6.5 * facing;
                }
            }
            if (IsTrue(Call(fn::instance_exists, self[flower]))) {
                Val flowerY = Of(self[flower])[y];
                for (auto pulled : With(rider)) Call(set_LastGroundY, undefined, flowerY, undefined);
            }
            other[x] = targetX;
            other[y] = self[y] + 6;
            other[last_PosX] = other[x];
            for (auto pulled : With(rider)) {
                self[accel_Move] = kMoveCap * self[object_Direction];
                self[accel_Run] = kRunCap * self[object_Direction];
                self[accel_Attack] = self[accel_Attack_Max] * 4 * self[object_Direction];
            }
        } else {
            self[x] = other[roundX] + kTongueReach * facing + self[offset_X] * facing;
            self[y] = other[roundY] - 6;
            for (auto camera : With(Obj(oCamera))) {
                self[snapX] = 0;
                self[snapY] = 0;
            }
        }
        if (Lt(self[tongueDirection], -self[tongueDirection_Max])) {
            for (auto back : With(rider)) {
                self[substate_ATTACK] = 0;
                self[tracker_HueTongue] = -4;
                Call(set_State, Eq(self[baseState], 34) ? 34 : 18);
            }
            Call(object_Destroy, undefined, undefined);
        }
    }
}

// Hurt, knocked back or in a cannon: the tongue is gone at once.
void PlayerBatcherStep::ZivTongueCancel() {
    if (Eq(self[tracker_HueTongue], -4)) return;
    for (auto tongue : With(self[tracker_HueTongue])) {
        other[tracker_HueTongue] = -4;
        Call(object_Destroy, undefined, undefined);
    }
}

void PlayerBatcherStep::ZivPose() {
    if (RidePoseOfState()) return;
    Val curl = self[substate_GROUNDPOUND_LANDING];
    if (Eq(curl, kCurlIn) || Eq(curl, kCurled) || Eq(curl, kUncurl) || Eq(curl, kCurlDone)) {
        self[object_Sprite] = Eq(curl, kCurlIn) ? 32 : Eq(curl, kCurled) ? 34 : 33;
        self[isTurning] = 0;
        self[sprite_Loop] = 0;
        // Curling in and out, Ziv hangs in the air.
        if (Ne(curl, kCurled)) self[speed_V] = 0;
        return;
    }
    if (RidePettingPose()) return;
    if (Ne(self[tracker_HueTongue], -4)) {
        self[object_Sprite] = IsTrue(self[substate_ATTACK]) ? 47 : 1;
        self[isTurning] = 0;
        self[sprite_Loop] = 0;
        return;
    }
    bool still = Eq(self[speed_H], 0) || (IsTrue(self[onIce]) && Eq(move_H, 0));
    self[object_Sprite] = still ? 35 : 72;
    if (Not(self[onGround]) && Eq(self[substate_COYOTETIME], 0)) {
        bool rising = Le(self[speed_V], -0.5);
        self[object_Sprite] = rising ? 42 : 23;
        turnPose = rising ? 43 : 24;
        self[sprite_Loop] = 0;
    }
}
