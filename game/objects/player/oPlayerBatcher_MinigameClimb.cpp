// The player batcher's minigame mode 3, the climbing meter: no gravity and no
// collision step. Holding up climbs half a pixel a frame and fills the meter
// (substate_COYOTETIME) by one point up to 100; letting go below 100 hangs,
// letting go full drops the player, who sinks while the meter drains. Down
// fills the meter five points a frame. The player darkens as it fills and
// blinks when full. A knock-back slides the player sideways over obstacles.
// The solid parent bounds every movement.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pCollision_Solid;

constexpr double kCountMax = 9999;
constexpr double kMeterFull = 100;
constexpr double kClimbStep = 0.5;
constexpr double kDownFill = kMeterFull * 0.05;
constexpr double kDropStep = 0.8;
constexpr double kDropDrain = 1.75;
constexpr double kKnockBackDrain = 3;
constexpr double kKnockBackDecay = 0.962;
// The grey of the tint falls by this much per meter point; a full meter
// shows the dark grey.
constexpr double kTintPerPoint = 1.25;
constexpr double kFullTint = 85;
// The idle jitter of the speeds, which move nothing in this mode.
constexpr double kJitter = 1.45;

using game::assets::kClimbSound;
using game::assets::kDropSound;

}  // namespace

void PlayerBatcherStep::ClimbingMeter() {
    self[isPaused] = 0;
    self[speed_H] = IsTrue(Call(isEven, global[g::frameCount_WithoutPauses])) ? -kJitter : kJitter;
    self[speed_V] = -self[speed_H];
    self[image_speed] = Call(imageSpeed_Scale, undefined, undefined);
    self[sprite_Loop] = 1;
    Call(set_LastGroundY, undefined, undefined, undefined);
    EndMinigameMultiplier();
    Call(squish_Return, undefined, undefined, undefined);
    Val s = self[state];
    if (Eq(s, 16)) {
        ClimbingKnockBack();
    } else if (Eq(s, 0) || Eq(s, 24)) {
        allow_Move = 1;
    } else if (Eq(s, 18)) {
        allow_Move = 0;
        self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - kDropDrain, 0, kCountMax);
        if (Not(Call(fn::place_meeting, self[x], self[y] + 1, Obj(pCollision_Solid)))) self[y] += kDropStep;
    }
    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255 - self[substate_COYOTETIME] * kTintPerPoint);
    if (Not(self[state_DEFLECT_REMAINING])) ClimbingControls();
}

// The push slides the player on; against a wall it is lifted over the
// obstacle, or lowered under it, by the push plus two pixels, without
// advancing that frame.
void PlayerBatcherStep::ClimbingKnockBack() {
    Val push = self[accel_Deflect];
    Val rise = Abs(push) + 2;
    Val move = 0;
    if (IsTrue(Call(fn::place_meeting, self[x] + Sign(push), self[y], Obj(pCollision_Solid)))) {
        for (int v : {-1, 1}) {
            if (Not(Call(fn::place_meeting, self[x] + push, self[y] + rise * v, Obj(pCollision_Solid)))) {
                self[y] += rise * v;
                break;
            }
        }
    } else {
        move = 1;
    }
    self[x] += push * move;
    self[accel_Deflect] *= kKnockBackDecay;
    if (Eq(self[state_DEFLECT_REMAINING], 1)) {
        self[substate_COYOTETIME] = 0;
    } else {
        self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - kKnockBackDrain, 0, kCountMax);
    }
}

void PlayerBatcherStep::ClimbingControls() {
    if (Not(global[g::option_Gameplay_Flashes]) ||
        IsTrue(Call(isEven, Call(fn::floor, global[g::frameCount_WithoutPauses] * 0.5)))) {
        if (Ge(self[substate_COYOTETIME], kMeterFull)) self[image_blend] = Call(fn::make_colour_hsv, 0, 0, kFullTint);
    }
    if (Le(self[substate_COYOTETIME], 0)) {
        self[substate_COYOTETIME] = 0;
        Call(set_State, 0);
    } else if (Gt(self[substate_COYOTETIME], kMeterFull)) {
        self[substate_COYOTETIME] = kMeterFull;
    }
    if (IsTrue(self[act_Up]) || IsTrue(self[action_Cutscene])) {
        if (IsTrue(allow_Move) || IsTrue(self[action_Cutscene])) {
            Call(set_State, 24);
            self[substate_COYOTETIME] +=
                Sign(kMeterFull - self[substate_COYOTETIME]) + 0.15 * self[action_Cutscene];
            if (Not(Call(fn::place_meeting, self[x], self[y] - 1, Obj(pCollision_Solid)))) self[y] -= kClimbStep;
        }
        return;
    }
    bool drop = false;
    if (IsTrue(self[act_Down]) && IsTrue(allow_Move)) self[substate_COYOTETIME] += kDownFill;
    if (IsTrue(allow_Move)) {
        if (Ge(self[substate_COYOTETIME], kMeterFull)) {
            drop = true;
        } else {
            Call(set_State, 0);
        }
    }
    if (drop) {
        Call(set_State, 18);
        self[sfx_Action] =
            Call(sfx_Play, Snd(kDropSound), 100, 0, 0.8, self[sfx_Action], undefined, undefined, undefined, undefined);
    }
}

// Every frame of a player, held or not: room bounds, the kill plane, and the
// pose, with the climbing sound on the climb's frames 1 and 3.
void PlayerBatcherStep::ClimbingClose() {
    MinigameClosing(false);
    Val s = self[state];
    if (Eq(s, 24)) {
        self[object_Sprite] = 42;
        Val frameIndex = Call(fn::floor, self[image_index]);
        if (Ne(self[last_Frame], frameIndex)) {
            self[last_Frame] = frameIndex;
            if (Eq(frameIndex, 1) || Eq(frameIndex, 3)) {
                self[sfx_Action] = Call(sfx_Play, Snd(kClimbSound), 100, 0, 0.9, self[sfx_Action], undefined, undefined,
                                        undefined, undefined);
            }
        }
    } else if (Eq(s, 18)) {
        self[object_Sprite] = 23;
        self[sprite_Loop] = 0;
    } else {
        self[object_Sprite] = 35;
    }
    Call(player_Minigame_SetSprite, undefined, undefined, undefined, undefined);
}
