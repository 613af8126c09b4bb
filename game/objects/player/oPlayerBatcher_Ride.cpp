// The steps the mount models of the player batcher share: the pause gate, the
// fall and the swim, the sticky floor, the knock-back slide, the walking
// speed from its parts, the chaos buttons, getting off, the jump button, the
// closing collision calls and the poses of the states every mount shows alike.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oSticky_H;

// While swimming a rider sinks slowly, and never faster than this.
constexpr double kSwimGravity = 0.03375;
constexpr double kSwimFallMax = 1.5;
// The walking speed in water is two thirds of the speed on land.
constexpr double kWaterWalkFactor = 0.67;

bool InCannon(const Val& state) { return Eq(state, 8) || Eq(state, 37); }

}  // namespace

bool PlayerBatcherStep::RideGate() {
    if (Not(self[isPlayer])) return false;
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        Call(pause_ImpactHandler);
        return false;
    }
    return Not(pauseAll);
}

void PlayerBatcherStep::RideFrameStart() {
    self[isPaused] = 0;
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    Call(squish_Return, undefined, undefined, undefined);
}

void PlayerBatcherStep::RideFall(const Val& strength) {
    self[gravity_Strength] = strength;
    if (InCannon(self[state])) self[gravity_Strength] = 0;
    self[speed_V] += self[gravity_Strength];
}

// Ziv and Rivaza: a slow sink while swimming, the stage's gravity on land.
void PlayerBatcherStep::RideSwimOrFall() {
    if (Eq(self[baseState], 34)) {
        RideFall(kSwimGravity);
        if (Gt(self[speed_V], kSwimFallMax)) self[speed_V] = kSwimFallMax;
    } else {
        RideLandFall();
    }
}

void PlayerBatcherStep::RideLandFall() {
    RideFall(global[g::gravity]);
    if (Gt(self[speed_V], self[maxSpeed_Fall])) self[speed_V] = self[maxSpeed_Fall];
}

void PlayerBatcherStep::RideStickyFloor() {
    self[substate_STICKY_FLOOR] =
        IsTrue(self[onGround]) && IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(oSticky_H)));
}

// A knocked-back rider slides with every part of its speed, the knock-back
// included, and is back in normal play once that part has died away.
void PlayerBatcherStep::RideKnockedBack() {
    if (Eq(self[accel_Deflect], 0)) Call(set_State, 0);
    self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack] + self[accel_Deflect];
}

Val PlayerBatcherStep::RideWalkSpeed() {
    if (IsTrue(inWater)) return (self[accel_Move] + self[accel_Run]) * kWaterWalkFactor + self[accel_Attack];
    return self[accel_Move] + self[accel_Run] + self[accel_Attack];
}

// The chaos modes that press attack and jump on every even frame.
void PlayerBatcherStep::RideChaosButtons() {
    if (Not(global[g::mode_Chaos])) return;
    if (IsTrue(Call(modifier_Check, 51))) self[act_Attack] = Call(isEven, global[g::frameCount_WithoutPauses]);
    if (IsTrue(Call(modifier_Check, 52))) self[act_Jump] = Call(isEven, global[g::frameCount_WithoutPauses]);
}

bool PlayerBatcherStep::RideDismountButton() {
    if (Not(self[act_Piggyback])) {
        self[hold_Piggyback_Lock] = 0;
        return false;
    }
    if (Eq(self[hold_Piggyback_Lock], 0) && Ne(self[state], 7) && Not(self[mountTransformation])) {
        Call(player_Dismount, undefined, undefined, undefined, undefined, undefined);
        return true;
    }
    return false;
}

bool PlayerBatcherStep::RideJumpButton(bool allowed, void (PlayerBatcherStep::*jump)()) {
    if (Not(self[act_Jump])) {
        self[hold_Jump_Lock] = 0;
        self[buffer_Jump] = 0;
        Call(cancel_Jump_Add);
        return false;
    }
    Call(player_Buffer_Jump);
    if (allowed) {
        // A button held on from before jumps again only through the buffer.
        if (Not(self[hold_Jump_Lock]) || IsTrue(self[hold_Jump_Buffer])) (this->*jump)();
    } else if (Lt(self[speed_V], 0)) {
        Call(action_Jump_Add);
    }
    self[hold_Jump_Lock] = 1;
    return true;
}

void PlayerBatcherStep::RideCloseFrame() {
    Call(player_ShellJump, undefined);
    Call(outOfBounds, other[g_Room_WrapH], undefined);
    Call(collision_Actor, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(player_KillPlane, undefined, undefined);
}

bool PlayerBatcherStep::RidePoseOfState() {
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    turnPose = 36;
    self[sprite_Loop] = 1;
    return MountStatePose();
}

// The petting pose shows while isPetting is true (above 0.5), not whenever
// it is nonzero: the loop head sets it to -1 on every frame with input, so
// a nonzero test would show the rider petting its mount while it walks,
// jumps or shoots. Only a running petting (a positive countdown) counts.
bool PlayerBatcherStep::RidePettingPose() {
    if (Not(self[isPetting])) return false;
    self[object_Sprite] = 49;
    self[sprite_Loop] = 0;
    return true;
}
