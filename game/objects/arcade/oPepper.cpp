// The pepper: a pickup that jolts the touching player (a drop-dash burst, a
// short hit-stop, a ground-pound lock and the end of its action sound), then
// rests on its used look for 180 steps. Its first touch in a minigame gives
// 10 points.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr double kRecoverySteps = 180;
constexpr double kPoundLockSteps = 270;
constexpr double kPoints = 10;
constexpr double kNoSound = -9999;

}  // namespace

KWL_EVENT(kwl_Object_oPepper_Create_0) {
    self[alarm][11] = Call(timer_StaggerCreation, undefined);
    self[isActive] = 0;
    self[pointsAwarded] = 0;
    self[startFrame] = 0;
}

KWL_EVENT(kwl_Object_oPepper_Alarm_11) {
    Call(draw_StartFrame, 0);
}

KWL_EVENT(kwl_Object_oPepper_Step_2) {
    if (IsTrue(global[g::pause_All])) return;
    self[image_index] = self[startFrame] + global[g::frame_Coin];
    if (IsTrue(self[isActive])) {
        self[isActive] -= 1;
        if (Not(self[isActive])) self[sprite_index] = Spr(a::kSpritePepperReady);
    }
}

KWL_EVENT(kwl_Object_oPepper_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    bool touched = false;
    for (auto player : With(other)) {
        if (Not(self[isPlayer])) continue;
        Call(effect_Dropdash, "Player"_s, 1, undefined, 1);
        Call(pause_Target, 1, 0, 0, 5);
        self[substate_CANNON_POUNDLOCK] = kPoundLockSteps;
        self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2], undefined, undefined, undefined,
                                 undefined);
        self[sfx_Action2] = kNoSound;
        touched = true;
    }
    if (touched) {
        self[isActive] = kRecoverySteps;
        self[sprite_index] = Spr(a::kSpritePepperUsed);
        if (Not(self[pointsAwarded])) Call(minigame_UpdateScore, kPoints, undefined, undefined, 0);
    }
}
