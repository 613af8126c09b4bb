// The player batcher's Rirar mount model: a water creature. In water the
// jump is a weak stroke that puffs the Rirar up, and a puffed Rirar sinks
// slowly until down deflates it (landing deflates it too). Attack shoots a
// fast water spout; tag team a slower one that flies until it ends or is
// popped and may leave a standing spout; a long hold of attack pets the
// mount; piggyback gets off.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kFallingShot;
using game::assets::kTagTeamSpout;
using game::assets::kSoundRirarJump;
using game::assets::kStrokeSound;
using game::assets::kAttackSpoutSound;
using game::assets::kTagTeamSpoutSound;

constexpr double kMovePush = 0.1;
constexpr double kRunPush = 0.05;
constexpr double kMoveCap = 1.305;
constexpr double kRunCap = 0.81;
constexpr double kFriction = 0.9;
// Unpuffed in water the Rirar sinks with double gravity up to this; puffed,
// up to 1.5.
constexpr double kSwimGravity = 0.03375;
constexpr double kSinkMax = 2;
constexpr double kPuffedSinkMax = 1.5;
// Frames of a landing (and of the landing's deflate).
constexpr double kLandingFrames = 8;
// Holding attack this long pets the mount.
constexpr double kPettingHold = 60;

// The puff state, kept in flag_Style: 1 just puffed, 9 first frame in the
// air, 8 held puffed, 7 to 3 deflating, 2 deflated, 0 normal.
enum : int { kPuffNone = 0, kPuffStart = 1, kDeflated = 2, kDeflateEnd = 3, kDeflateStart = 7, kPuffHeld = 8, kPuffAirborne = 9 };

}  // namespace

bool PlayerBatcherStep::MountRirar() {
    if (!RideGate()) return false;
    DecayMomentum(accel_Attack);
    if (Eq(self[wasGliding_Reglide], 0) && RideDismountButton()) return true;
    RirarPuffTicks();
    RideFrameStart();
    if (Eq(self[baseState], 34)) {
        RirarSwimGravity();
    } else {
        RideLandFall();
    }
    DecayMomentum(accel_Deflect);
    RideStickyFloor();
    if (Eq(self[state], 16)) {
        RideKnockedBack();
    } else {
        RirarWalk();
        RideChaosButtons();
        RirarGroundCounters();
        RirarSpouts();
        bool allowed = IsTrue(allow_Jump) || Ne(self[substate_COYOTETIME], 0);
        if (!RideJumpButton(allowed, &PlayerBatcherStep::RirarJump) && IsTrue(self[onGround])) {
            Call(reset_Jump, undefined);
        }
    }
    RideCloseFrame();
    RirarPose();
    Call(player_Minigame_SetSprite, 4, self[onGround], turnPose, undefined);
    return false;
}

void PlayerBatcherStep::RirarPuffTicks() {
    if (Eq(self[flag_Style], kPuffStart) && Not(self[onGround])) self[flag_Style] = kPuffAirborne;
    Val puff = self[flag_Style];
    if (Gt(puff, kPuffHeld) || (Gt(puff, kDeflated) && Lt(puff, kPuffHeld))) self[flag_Style] -= 1;
}

void PlayerBatcherStep::RirarSwimGravity() {
    RideFall(kSwimGravity);
    if (Ne(self[flag_Style], kPuffNone)) {
        if (IsTrue(self[act_Down]) && Gt(self[flag_Style], kDeflateStart)) self[flag_Style] = kDeflateStart;
        if (Gt(self[speed_V], kPuffedSinkMax)) self[speed_V] = kPuffedSinkMax;
    } else if (Gt(self[speed_V], kSinkMax)) {
        self[speed_V] = kSinkMax;
    } else if (Gt(self[speed_V], 0)) {
        self[speed_V] += self[gravity_Strength];
    }
}

void PlayerBatcherStep::RirarWalk() {
    inWater = Eq(self[baseState], 34);
    friction = kFriction;
    sign_SpeedH = Sign(self[speed_H]);
    if (Ne(move_H, 0)) {
        // Without the move permission, or under the cannon's lock, the input
        // neither pushes nor lets the speed decay.
        if (IsTrue(allow_Move) && Eq(self[substate_CANNON_GROUNDLOCK], 0)) {
            if (IsTrue(Call(player_PushPose, move_H))) {
                // The turn starts whenever the motion points against the facing.
                if (Eq(self[isTurning], 0) && Ne(sign_SpeedH, 0) && Ne(sign_SpeedH, self[object_Direction])) {
                    self[isTurning] = 8;
                    if (IsTrue(self[onGround])) {
                        Call(effect_DirectionChange, "Player"_s, 1, undefined, undefined, undefined, undefined);
                    }
                }
                self[accel_Move] += move_H * kMovePush;
                self[accel_Run] += move_H * kRunPush;
            } else {
                allow_Move = 0;
            }
        }
    } else if (IsTrue(Call(modifier_Check, 55))) {
        self[accel_Move] += self[object_Direction] * kMovePush;
        self[accel_Run] += self[object_Direction] * kRunPush;
    } else {
        for (kwl::Var* part : {&accel_Move, &accel_Run}) {
            if (Ge(Abs(self[*part]), 0.5)) {
                self[*part] *= friction;
            } else {
                self[*part] = 0;
            }
        }
    }
    self[accel_Move] = Clamp(self[accel_Move], -kMoveCap, kMoveCap);
    self[accel_Run] = Clamp(self[accel_Run], -kRunCap, kRunCap);
    if (Not(inCutscene)) self[speed_H] = RideWalkSpeed();
}

// Landing takes eight frames on the ground, deflating a puffed Rirar with
// bubbles; in the air the deflate countdown bubbles on each of its frames.
void PlayerBatcherStep::RirarGroundCounters() {
    Val puff = self[flag_Style];
    if (IsTrue(self[onGround])) {
        self[substate_COYOTETIME] = 6;
        if (Ne(self[check_LANDING], 0)) {
            bool puffed = Ne(puff, kPuffNone) && Ne(puff, kDeflated);
            Call(player_Rirar_Deflate, puffed, undefined);
            self[check_LANDING] = Clamp(self[check_LANDING] - 1, 0, 9999);
            Call(set_LastGroundY, undefined, undefined, undefined);
            if (Eq(self[check_LANDING], 0)) self[flag_Style] = kPuffNone;
        }
        self[substate_GROUNDPOUND_LANDING] = self[check_LANDING] * Sign(self[substate_GROUNDPOUND_LANDING]);
        self[check_ONGROUND] = Clamp(self[check_ONGROUND] - 1, 0, 9999);
    } else {
        bool deflating = Ge(puff, kDeflateEnd) && Le(puff, kDeflateStart);
        Call(player_Rirar_Deflate, deflating, Eq(puff, kDeflateStart));
        self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - 1, 0, 9999);
        self[check_LANDING] = kLandingFrames;
        self[check_ONGROUND] = 3;
    }
}

// The spouts and the petting of a long attack hold.
void PlayerBatcherStep::RirarSpouts() {
    if (Eq(self[wasGliding], 0)) {
        if (IsTrue(self[act_Attack])) {
            if (IsTrue(allow_Attack) && Eq(self[hold_Attack_Lock], 0)) RirarAttackSpout();
        } else if (IsTrue(self[act_TagTeam]) && Eq(self[tracker_WaterSpout], -4)) {
            Val s = self[state];
            if (Ne(s, 8) && Ne(s, 37) && Eq(self[hold_TagTeam_Lock], 0)) RirarTagTeamSpout();
        }
    }
    if (IsTrue(self[act_Attack])) {
        self[hold_Attack_Lock] += 1;
        if (Eq(self[hold_Attack_Lock], kPettingHold) && Lt(Abs(self[accel_Move]), 1)) {
            Call(player_Petting, undefined);
        }
    } else {
        self[hold_Attack_Lock] = 0;
    }
    if (IsTrue(self[act_TagTeam])) {
        if (Ne(self[tracker_WaterSpout], -4) && Eq(self[hold_TagTeam_Lock], 0)) {
            // A second press pops the rider's own flying spout.
            self[hold_TagTeam_Lock] = 1;
            Val rider = self[id];
            for (auto spout : With(self[tracker_WaterSpout])) {
                if (Eq(self[tracker], rider)) Call(object_Destroy, undefined, undefined);
            }
        }
    } else {
        self[hold_TagTeam_Lock] = 0;
    }
}

void PlayerBatcherStep::RirarAttackSpout() {
    self[hold_Attack_Lock] = 1;
    self[wasGliding] = 36;
    self[drawRirar] = 8;
    Val dir = self[object_Direction];
    Val speed = 3.2 * dir + 0.25 * self[speed_H] - 1.325 * dir * inWater;
    Val aim = move_V;
    Val spout = Call(fn::instance_create_layer, self[x] + self[speed_H] + 10 * dir, self[y] - 13, "Objects_Front"_s,
                     Obj(kFallingShot));
    for (auto made : With(spout)) {
        self[speed_H] = speed;
        self[direction_V] = aim;
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kAttackSpoutSound), 100, 0, 0.6, self[sfx_Action]);
}

// The tag-team spout flies until it ends; its end leaves a standing spout in
// the first of the rider's two places, so the oldest one is retired now.
void PlayerBatcherStep::RirarTagTeamSpout() {
    self[hold_TagTeam_Lock] = 1;
    self[wasGliding] = 45;
    self[drawRirar] = 8;
    Val dir = self[object_Direction];
    Val speed = 2.65 * dir - 0.8 * dir * inWater;
    Val aim = move_V;
    Val rider = self[id];
    Val spout = Call(fn::instance_create_layer, self[x] + self[speed_H] + 8 * dir, self[y] - 10, "Objects_Front"_s,
                     Obj(kTagTeamSpout));
    for (auto made : With(spout)) {
        self[speed_H] = speed;
        self[direction_V] = aim;
        self[tracker] = rider;
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kTagTeamSpoutSound), 100, 0, 0.8, self[sfx_Action]);
    self[tracker_WaterSpout] = spout;
    Val last = Call(fn::array_length, self[waterSpouts]) - 1;
    Val oldest = self[waterSpouts][last];
    if (Ne(oldest, -1)) {
        for (auto retired : With(oldest)) {
            self[lifeSpan] = 59;
            self[lifeDrain] *= 2;
        }
        self[waterSpouts][last] = -1;
    }
    for (Val i = last; Ge(i, 1); i = i - 1) self[waterSpouts][i] = self[waterSpouts][i - 1];
}

// A stroke in water is weak, raises no dust and sounds twice.
void PlayerBatcherStep::RirarJump() {
    Call(action_Jump, 1.35 - 1.15 * inWater, undefined);
    if (IsTrue(inWater)) {
        self[substate_GROUNDPOUND_LANDING] = 1;
        Call(sfx_Play, Snd(kStrokeSound), 100, 0, 0.6);
    } else {
        Call(effect_Jump, "Player"_s, self[object_index], undefined, undefined, undefined);
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundRirarJump), 100, 0, 0.5, self[sfx_Action]);
}

// The pose: the shared rows by state, then petting (only a running petting:
// the -1 of a frame with input is no petting), then walking or the air.
void PlayerBatcherStep::RirarPose() {
    if (RidePoseOfState() || RidePettingPose()) return;
    self[object_Sprite] = Eq(self[speed_H], 0) ? 35 : 72;
    if (IsTrue(self[onGround]) || Ne(self[substate_COYOTETIME], 0)) return;
    self[sprite_Loop] = 0;
    Val puff = self[flag_Style];
    bool puffed = Ne(puff, kPuffNone) && Ne(puff, kDeflated);
    if (Gt(self[speed_V], -0.5)) {
        self[object_Sprite] = puffed ? 28 : 23;
        turnPose = puffed ? 29 : 24;
    } else {
        self[object_Sprite] = puffed ? 47 : 42;
        turnPose = puffed ? 48 : 43;
    }
}
