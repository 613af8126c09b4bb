// The player batcher's minigame mode 4, the swimmer: the player leaps between
// bodies of water. In water (state 34) it sinks slowly and jumps out while it
// is not rising; out of it it rises (24) and falls (18) under the room's
// gravity. Landing on dry ground hurts and ends the step event for the frame;
// landing in water swims again. Every landing ends the score multiplier. A
// jump held while falling is remembered and fires on touching water.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oWater;

constexpr double kCountMax = 9999;
constexpr double kCoyoteFrames = 12;
constexpr double kJumpBuffer = 10;
constexpr double kJumpSpeed = -3.36;
// The held jump's lift per frame, while the coyote counter stays above -30.
constexpr double kLift = 0.38;
constexpr double kLiftFrames = -30;
constexpr double kSwimGravity = 0.03375;
constexpr double kSwimFallCap = 1.5;
// The two momentum parts of the horizontal speed: their gain per frame of
// input and their caps; without input a part decays while it is at least
// 0.5 and stops below.
constexpr double kMoveGain = 0.1;
constexpr double kRunGain = 0.05;
constexpr double kMoveCap = 1.74;
constexpr double kRunCap = 1.08;
constexpr double kFriction = 0.9;
constexpr double kStopBelow = 0.5;
constexpr double kWaterFactor = 0.67;
// The chaos modifier that keeps the player moving.
constexpr int kForcedForward = 55;

using game::assets::kSoundSwimJump;

}  // namespace

bool PlayerBatcherStep::Swimmer() {
    self[isPaused] = 0;
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    inWater = 0;
    Call(squish_Return, undefined, undefined, undefined);
    Val s = self[state];
    if (Eq(s, 16)) {
        allow_Move = 0;
        allow_Jump = 0;
    } else if (Eq(s, 0) || Eq(s, 24) || Eq(s, 4) || Eq(s, 18)) {
        if (!Eq(s, 18) && Gt(self[speed_V], -1)) Call(set_State, 18);
        allow_Move = 1;
        allow_Jump = Not(self[hold_Jump_Lock]);
    } else if (Eq(s, 34)) {
        allow_Move = 1;
        allow_Jump = Ge(self[speed_V], 0);
        inWater = 1;
    }
    if (IsTrue(self[onGround]) || (IsTrue(inWater) && IsTrue(allow_Jump))) {
        Call(set_LastGroundY, undefined, undefined, undefined);
        if (MinigameLanding() && Eq(self[check_LANDING], 0)) {
            if (Eq(self[state_SWIM_ID], -4)) {
                // Dry ground: the mode's failure ends the whole step event.
                Call(player_Damage, 1, undefined);
                return true;
            }
            Call(set_State, 34);
        }
        self[substate_COYOTETIME] = kCoyoteFrames;
        self[sprite_Loop] = 1;
    } else {
        if (Ge(self[speed_V], 0)) {
            self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - 1, 0, kCountMax);
            if (Eq(self[substate_COYOTETIME], 0)) {
                self[hold_Jump_Buffer] = IsTrue(self[act_Jump])
                                             ? Clamp(self[hold_Jump_Buffer] - 1, 0, kCountMax)
                                             : Val(kJumpBuffer);
                if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) self[check_LANDING] = 1;
                self[sprite_Loop] = 0;
            }
        } else if (Eq(self[state_SWIM_ID], -4)) {
            Call(set_State, 24);
        }
        MinigameAirborne();
    }
    if (Eq(self[baseState], 34)) {
        self[gravity_Strength] = kSwimGravity;
        self[speed_V] += self[gravity_Strength];
        if (Gt(self[speed_V], kSwimFallCap)) self[speed_V] = kSwimFallCap;
    } else {
        self[gravity_Strength] = global[g::gravity];
        self[speed_V] += self[gravity_Strength];
        if (Gt(self[speed_V], self[maxSpeed_Fall])) self[speed_V] = self[maxSpeed_Fall];
    }
    SwimmerHorizontal();
    SwimmerJump();
    MinigameClosing(true);
    bool fast = Gt(Abs(self[speed_H]), 1);
    if (Eq(self[state], 24)) {
        self[object_Sprite] = fast ? 47 : 42;
        turnPose = fast ? 48 : 43;
        self[sprite_Loop] = 0;
    } else if (Eq(self[state], 18)) {
        self[object_Sprite] = fast ? 28 : 23;
        turnPose = fast ? 29 : 24;
        self[sprite_Loop] = 0;
    }
    // A falling player keeps its frame through a sprite change.
    Call(player_Minigame_SetSprite, undefined, undefined, turnPose, Ne(self[state], 18));
    return false;
}

// Momentum: input adds to the two parts, no input lets them decay; in water
// the sum counts two thirds. A knock-back runs on its push until it is spent.
void PlayerBatcherStep::SwimmerHorizontal() {
    if (Eq(self[state], 16)) {
        if (Eq(self[accel_Deflect], 0)) Call(set_State, 0);
        self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack] + self[accel_Deflect];
        return;
    }
    Val s = Sign(self[speed_H]);
    self[flag_Style] = inWater;
    if (Ne(move_H, 0) && IsTrue(allow_Move)) {
        if (IsTrue(Call(player_PushPose, move_H))) {
            if (Eq(self[isTurning], 0) && Ne(s, 0) && Ne(s, self[object_Direction])) {
                self[isTurning] = 6;
                if (IsTrue(self[onGround]) && Not(inWater)) {
                    Call(effect_DirectionChange, "Player"_s, 1, undefined, undefined, undefined, undefined);
                }
            }
            self[accel_Move] += move_H * kMoveGain;
            self[accel_Run] += move_H * kRunGain;
        } else {
            // Pushing against a wall.
            allow_Move = 0;
        }
    }
    if (Eq(move_H, 0)) {
        if (IsTrue(Call(modifier_Check, kForcedForward))) {
            self[accel_Move] += self[object_Direction] * kMoveGain;
            self[accel_Run] += self[object_Direction] * kRunGain;
        } else {
            for (kwl::Var* part : {&accel_Move, &accel_Run}) {
                if (Ge(Abs(self[*part]), kStopBelow)) {
                    self[*part] *= kFriction;
                } else {
                    self[*part] = 0;
                }
            }
        }
    }
    self[accel_Move] = Clamp(self[accel_Move], -kMoveCap, kMoveCap);
    self[accel_Run] = Clamp(self[accel_Run], -kRunCap, kRunCap);
    if (IsTrue(inWater)) {
        self[speed_H] = (self[accel_Move] + self[accel_Run]) * kWaterFactor + self[accel_Attack];
    } else {
        self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack];
    }
}

// A jump from the ground, from water or within coyote time, or from the
// remembered press; otherwise the held button lifts the rising swimmer. A
// press where no jump was possible locks the button until a grounded release.
void PlayerBatcherStep::SwimmerJump() {
    if (IsTrue(self[act_Jump]) || IsTrue(self[action_Cutscene])) {
        jump_Footing = IsTrue(self[onGround]) || IsTrue(self[substate_COYOTETIME]) || IsTrue(inWater);
        if (Not(jump_Footing)) {
            self[hold_Jump_Lock] = 2;
            return;
        }
        if (Lt(self[hold_Jump_Lock], 2) || IsTrue(self[hold_Jump_Buffer])) {
            if (IsTrue(allow_Jump) || IsTrue(self[hold_Jump_Buffer])) {
                self[hold_Jump_Lock] = 1;
                self[speed_V] = kJumpSpeed;
                Call(sfx_Play, Snd(kSoundSwimJump), 100, 0, 0.8, undefined, undefined, undefined, undefined, undefined);
            } else if (Lt(self[speed_V], 0) && Gt(self[substate_COYOTETIME], kLiftFrames)) {
                self[speed_V] -= kLift;
                self[substate_COYOTETIME] -= 1;
            }
            self[hold_Jump_Buffer] = 0;
        }
    } else if (IsTrue(self[onGround])) {
        self[hold_Jump_Lock] = 0;
    } else if (Ne(self[hold_Jump_Lock], 0)) {
        self[hold_Jump_Lock] = 2;
    }
}
