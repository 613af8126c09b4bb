// The player batcher's minigame modes: the frame the four modes share (the
// pause gate, the landing that ends the score multiplier, the turn trigger
// and the closing calls), and mode 1, the charged jump. Modes 2 to 4 live in
// oPlayerBatcher_Minigame<name>.cpp.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oStage;
using game::assets::oWater;
// What a non-player instance shows in modes 1 to 3.
using game::assets::kIdleSprite;

constexpr int kChargedJump = 1;
constexpr int kClimbingMeter = 3;
constexpr int kSwimmer = 4;

// Mode 1: a charge runs to at least 10 frames and at most 30; the leap's
// height grows with it, its sideways speed is fixed.
constexpr double kMinCharge = 10;
constexpr double kMaxCharge = 30;
constexpr double kLeapBase = -2.8;
constexpr double kLeapChargeScale = 19;
constexpr double kLeapSpeedH = 1.9;
// Sinking in water: the fall per frame and its cap; on land the cap of the
// fall under the room's gravity.
constexpr double kWaterGravity = 0.03375;
constexpr double kWaterFallCap = 1.5;
constexpr double kLandFallCap = 4;
using game::assets::kSoundChargeMinigame;
using game::assets::kLeapSound;

}  // namespace

bool PlayerBatcherStep::Minigame(int mode) {
    if (mode == kSwimmer) {
        // A non-player instance gets nothing in this mode.
        if (Not(self[isPlayer])) return false;
        if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
            Call(pause_ImpactHandler);
            return false;
        }
        self[object_Sprite] = 35;
        self[object_Hitbox] = 35;
        turnPose = 36;
        self[sprite_Loop] = 1;
        self[cooldown_Waterline] = -1;
        if (IsTrue(pauseAll)) {
            self[sprite_index] = Spr(kIdleSprite);
            return false;
        }
        return Swimmer();
    }
    if (Not(self[isPlayer])) {
        self[sprite_index] = Spr(kIdleSprite);
        return false;
    }
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        Call(pause_ImpactHandler);
    } else if (Not(pauseAll)) {
        if (mode == kChargedJump) {
            ChargedJump();
        } else if (mode == kClimbingMeter) {
            ClimbingMeter();
        } else {
            AutoRunner();
        }
    }
    // The climber is kept in the room, checked against the kill plane and
    // posed even while held.
    if (mode == kClimbingMeter) ClimbingClose();
    return false;
}

// ---- the shared steps ----

// The first grounded frame after any airborne one ends the score multiplier;
// true when it ran.
bool PlayerBatcherStep::MinigameLanding() {
    if (Not(self[check_LANDING])) return false;
    self[check_LANDING] -= 1;
    EndMinigameMultiplier();
    return true;
}

void PlayerBatcherStep::EndMinigameMultiplier() {
    for (auto manager : With(Obj(oStage))) self[minigame_Multiplier] = 0;
}

// An airborne frame marks the landing to come.
void PlayerBatcherStep::MinigameAirborne() {
    if (Not(self[check_LANDING])) self[check_LANDING] += 1;
}

// Moving against the facing starts a turn, which the sprite step plays out;
// true when one started.
bool PlayerBatcherStep::MinigameTurn() {
    Val s = Sign(self[speed_H]);
    if (Ne(s, 0) && Eq(self[isTurning], 0) && Ne(s, self[object_Direction])) {
        self[isTurning] = 6;
        return true;
    }
    return false;
}

void PlayerBatcherStep::MinigameClosing(bool collide) {
    Call(outOfBounds, other[g_Room_WrapH], undefined);
    if (collide) Call(collision_Actor, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(player_KillPlane, undefined, undefined);
}

// ---- mode 1: charged jump ----

// On the ground the player only turns and charges; letting go leaps. In the
// air it cannot steer; in water it sinks slowly.
void PlayerBatcherStep::ChargedJump() {
    self[isPaused] = 0;
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    self[cooldown_Waterline] = -1;
    // While the charge holds the crouch the squish is not eased.
    if (Lt(self[substate_COYOTETIME], kMinCharge)) Call(squish_Return, undefined, undefined, undefined);
    // The leap fires only from a frame that starts crouched: standing takes
    // the jump away.
    if (Eq(self[state], 0)) {
        allow_Jump = 0;
        allow_Duck = 1;
        allow_Move = 1;
    } else if (Eq(self[state], 14)) {
        allow_Move = 1;
        allow_Jump = 1;
    }
    if (IsTrue(self[onGround])) {
        Call(set_LastGroundY, undefined, undefined, undefined);
        MinigameLanding();
        Call(set_State, 0);
        self[sprite_Loop] = 1;
        self[speed_H] = 0;
        Val charge = self[substate_COYOTETIME];
        if (IsTrue(self[act_Jump]) || IsTrue(self[action_Cutscene])) {
            Call(set_State, 14);
            if (Eq(charge, 0)) {
                self[sfx_Action] = Call(sfx_Play, Snd(kSoundChargeMinigame), 100, 0, undefined, self[sfx_Action], undefined,
                                        undefined, undefined, undefined);
            }
            self[substate_COYOTETIME] = Clamp(charge + 1, 0, kMaxCharge);
        } else if (IsTrue(charge) && Lt(charge, kMinCharge)) {
            // A short tap still charges on to the minimum.
            Call(set_State, 14);
            self[substate_COYOTETIME] += 1;
        } else if (IsTrue(allow_Jump) && IsTrue(charge)) {
            Call(set_State, 24);
            self[speed_V] = kLeapBase * (1 + charge / kLeapChargeScale);
            self[speed_H] = move_H * kLeapSpeedH;
            self[sfx_Action] = Call(sfx_Play, Snd(kLeapSound), 100, 0, undefined, self[sfx_Action], undefined,
                                    undefined, undefined, undefined);
            Call(effect_Jump, "Player"_s, self[object_index], undefined, undefined, undefined);
            self[substate_COYOTETIME] = 0;
        }
        if (Ne(move_H, 0) && Eq(self[isTurning], 0) && Ne(self[object_Direction], move_H)) self[isTurning] = 6;
    } else {
        Call(set_State, Ge(self[speed_V], 1) ? 18 : 24);
        MinigameTurn();
        MinigameAirborne();
    }
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) {
        inWater = 1;
        self[speed_V] += kWaterGravity;
        if (Gt(self[speed_V], kWaterFallCap)) self[speed_V] = kWaterFallCap;
    } else {
        inWater = 0;
        self[speed_V] += global[g::gravity];
        if (Gt(self[speed_V], kLandFallCap)) self[speed_V] = kLandFallCap;
    }
    MinigameClosing(true);
    Val s = self[state];
    if (Eq(s, 14)) {
        // The crouch holds on its third frame.
        self[object_Sprite] = 13;
        self[sprite_Loop] = 0;
        if (Gt(self[image_index], 2)) self[image_index] = 2;
    } else if (Eq(s, 24)) {
        // The rise starts at its fourth frame.
        self[object_Sprite] = 42;
        self[sprite_Loop] = 0;
        if (Lt(self[image_index], 3)) self[image_index] = 3;
    } else if (Eq(s, 18) || IsTrue(inWater)) {
        self[object_Sprite] = 23;
        self[sprite_Loop] = 0;
    } else {
        self[object_Sprite] = 35;
    }
    Call(player_Minigame_SetSprite, undefined, undefined, undefined, undefined);
}
