// The player batcher's minigame mode 2, the auto-runner: the player runs on
// its own the way it faces and only jumps, with coyote time off an edge and a
// longer jump while the button stays held. A boost raises the run and plays
// a loop; sticky floors slow it; a deflection turns the runner at once.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oSticky_H;

constexpr double kCountMax = 9999;
constexpr double kWalkSpeed = 1.9;
constexpr double kRunSpeed = 2.575;
constexpr double kStickyFactor = 0.75;
// Frames after leaving the ground on which a jump still launches (one less
// than this).
constexpr double kCoyoteFrames = 6;
constexpr double kJumpSpeed = -2.8 * 1.3;
// The held jump's lift per frame, for at most 30 frames of one jump.
constexpr double kLift = 0.11;
constexpr double kLiftFrames = -30;
constexpr double kFallCapHeld = 3.65;
constexpr double kFallCap = 4;

using game::assets::kSoundJumpDuck;
using game::assets::kBoostEndSound;
using game::assets::kSoundBoostLoop;
using game::assets::kBoostPickupSound;
// What the boost pickup leaves in sfx_Action2 to ask for its one-shot sound.
constexpr double kPickupMarker = -9999;

}  // namespace

void PlayerBatcherStep::AutoRunner() {
    AutoRunnerBoostSound();
    self[maxSpeed_Fall] = IsTrue(self[act_Jump]) ? kFallCapHeld : kFallCap;
    self[isPaused] = 0;
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    Call(squish_Return, undefined, undefined, undefined);
    if (Eq(self[state], 0)) allow_Jump = Not(self[hold_Jump_Lock]);
    Val walk = kWalkSpeed;
    Val run = kRunSpeed;
    self[substate_STICKY_FLOOR] =
        IsTrue(self[onGround]) && IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(oSticky_H)));
    if (IsTrue(self[onGround])) {
        Call(set_LastGroundY, undefined, undefined, undefined);
        if (IsTrue(self[substate_STICKY_FLOOR])) {
            walk *= kStickyFactor;
            run *= kStickyFactor;
        }
        MinigameLanding();
        self[substate_COYOTETIME] = kCoyoteFrames;
        Call(set_State, 0);
        self[sprite_Loop] = 1;
    } else {
        if (Ge(self[speed_V], 0)) {
            self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - 1, 0, kCountMax);
            if (Eq(self[substate_COYOTETIME], 0)) Call(set_State, 18);
        } else {
            Call(set_State, 24);
        }
        MinigameAirborne();
    }
    if (IsTrue(self[state_DEFLECT_REMAINING])) {
        self[state_DEFLECT_REMAINING] = 0;
        Call(set_Direction, -self[object_Direction], undefined);
    }
    // The runner stands still while it turns.
    if (Eq(self[speed_H], 0)) {
        if (Eq(self[isTurning], 0)) self[speed_H] = walk * self[object_Direction];
    } else if (Ne(self[isTurning], 0)) {
        self[speed_H] = 0;
    } else if (IsTrue(self[substate_CANNON_POUNDLOCK])) {
        self[speed_H] = run * self[object_Direction];
        if (IsTrue(self[onGround])) Call(effect_DirectionChange, "Player"_s, 0, minigameMode, undefined, undefined, undefined);
    } else {
        self[speed_H] = walk * self[object_Direction];
    }
    AutoRunnerJump();
    self[speed_V] += global[g::gravity];
    if (Gt(self[speed_V], self[maxSpeed_Fall])) self[speed_V] = self[maxSpeed_Fall];
    MinigameClosing(true);
    if (MinigameTurn() && IsTrue(self[onGround])) {
        Call(effect_DirectionChange, "Player"_s, 1, undefined, undefined, undefined, undefined);
    }
    Val s = self[state];
    if (Eq(s, 24)) {
        self[object_Sprite] = 42;
        self[sprite_Loop] = 0;
    } else if (Eq(s, 18)) {
        self[object_Sprite] = 23;
        self[sprite_Loop] = 0;
    } else {
        self[object_Sprite] = 35;
    }
    if (Ge(Abs(self[speed_H]), run)) {
        self[object_Sprite] = 51;
        self[sprite_Loop] = 1;
        if (Not(self[onGround])) self[image_speed] = Call(imageSpeed_Scale, 1.5, undefined);
    }
    Call(player_Minigame_SetSprite, undefined, 1, undefined, undefined);
}

// The boost's loop plays while the boost lasts and ends with its own sound;
// the pickup's marker asks for the pickup sound once.
void PlayerBatcherStep::AutoRunnerBoostSound() {
    if (IsTrue(Call(fn::audio_is_playing, self[sfx_Action2]))) {
        if (Not(self[substate_CANNON_POUNDLOCK]) && Ne(self[sfx_Action2], -1)) {
            self[sfx_Action] = Call(sfx_Play, Snd(kBoostEndSound), 100, 0, 1, self[sfx_Action], undefined, undefined,
                                    undefined, undefined);
            self[sfx_Action2] =
                Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2], undefined, undefined, undefined, undefined);
            self[sfx_Action2] = -1;
        }
    } else if (Eq(self[sfx_Action2], kPickupMarker)) {
        Call(sfx_Play, Snd(kBoostPickupSound), 100, 0, 0.7, undefined, undefined, undefined, undefined, undefined);
        self[sfx_Action2] = -self[sfx_Action2];
    } else if (IsTrue(self[substate_CANNON_POUNDLOCK])) {
        // A loop argument of 0.7 counts as true: the sound loops.
        self[sfx_Action2] = Call(sfx_Play, Snd(kSoundBoostLoop), 100, 0.7, 1, self[sfx_Action2], undefined, undefined,
                                 undefined, undefined);
    }
}

// A jump from the ground or within coyote time; in the air the held button
// lifts the rising runner for at most 30 frames of that jump.
void PlayerBatcherStep::AutoRunnerJump() {
    if (IsTrue(self[act_Jump]) || IsTrue(self[action_Cutscene])) {
        jump_Footing = IsTrue(self[onGround]) || IsTrue(self[substate_COYOTETIME]);
        if (IsTrue(jump_Footing)) {
            if (IsTrue(allow_Jump) || IsTrue(self[action_Cutscene])) {
                self[hold_Jump_Lock] = 1;
                self[speed_V] = kJumpSpeed;
                self[substate_COYOTETIME] = 0;
                self[sfx_Action] = Call(sfx_Play, Snd(kSoundJumpDuck), 100, 0, undefined, self[sfx_Action], undefined,
                                        undefined, undefined, undefined);
                Call(effect_Jump, "Player"_s, self[object_index], undefined, undefined, undefined);
            }
        } else if (Lt(self[speed_V], 0) && Gt(self[substate_COYOTETIME], kLiftFrames)) {
            self[speed_V] -= kLift;
            self[substate_COYOTETIME] -= 1;
        }
    } else if (Ge(self[speed_V], 0)) {
        self[hold_Jump_Lock] = 0;
    }
}
