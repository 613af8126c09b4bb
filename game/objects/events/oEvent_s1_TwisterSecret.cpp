// The stage-1 twister secret: a player with a companion who holds the pose
// (base state 14, facing left) in the zone for 180 steps in all summons a
// twister below the room, which drifts left. When it reaches the zone while
// a player stands there, a short transition runs; then the whole game's
// progress is unlocked, saved, and the game warps to the overworld.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

using game::assets::kSpriteSecretTwister;
using game::assets::oTwister;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The pose that summons the twister, and how long it must be held.
constexpr int kPoseState = 14;
constexpr double kPoseSteps = 180;
// Where the twister rises, and its drift per step.
constexpr double kTwisterX = 400;
constexpr double kTwisterBelow = 10;
constexpr double kTwisterDrift = 1.74;
// The twister's two heights, from the room's bottom.
constexpr double kTwisterBottom = 140;
constexpr double kTwisterTop = 20;
// Steps between the arrival and the unlock.
constexpr int kUnlockDelay = 60;
// The sizes of the progress tables the unlock walks.
constexpr int kStageClears = 200;
constexpr int kWorlds = 5;
constexpr int kStageConditions = 100;
// A stage condition met for good.
constexpr int kConditionKept = 2;
// A minigame never played counts as played through.
constexpr int kMinigameUnlocked = 3;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s1_TwisterSecret_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[twister] = noone;
    self[timer] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s1_TwisterSecret_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], 0)) {
        int missed = 0;
        Val zone = self[id];
        for (auto player : With(Obj(pPlayer))) {
            if (IsTrue(self[isPlayer]) && IsTrue(self[hasCompanion]) && Eq(self[baseState], kPoseState) &&
                Eq(self[object_Direction], -1) && IsTrue(Call(fn::place_meeting, self[x], self[y], zone))) {
                other[timer] += 1;
                break;
            }
            missed += 1;
        }
        if (missed == 2) self[timer] = 0;
        if (Ge(self[timer], kPoseSteps)) {
            self[isActive] = 1;
            self[twister] = Call(fn::instance_create_depth, kTwisterX, self[room_height] + kTwisterBelow,
                                 global[g::layer_Water_Front], Obj(oTwister));
            for (auto twister : With(self[twister])) {
                self[sprite_index] = Spr(kSpriteSecretTwister);
                self[rHB] = self[room_height] - kTwisterBottom;
                self[rHT] = self[rHB] - kTwisterTop;
            }
            Call(sound_SecretFound, 1);
            Call(screenshake_Impact, 4, 3);
        }
    } else if (Eq(self[isActive], 1)) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], self[twister])) &&
            IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) {
            self[isActive] = 2;
            Call(cutscene, 0, 1);
            Call(screenTransition, 60, 24, 6);
            self[alarm][0] = kUnlockDelay;
            Call(music_Fade, 0, 500, 1);
        }
        for (auto twister : With(self[twister])) self[x] -= kTwisterDrift;
    } else if (Eq(self[isActive], 2)) {
        for (auto twister : With(self[twister])) self[x] -= kTwisterDrift;
    }
}

// The unlock: every stage cleared, every moth hut caught up, every minigame
// played, the unlockable events open and the stage conditions reset, saved
// before the warp home.
KWL_EVENT(kwl_Object_oEvent_s1_TwisterSecret_Alarm_0) {
    Call(cutscene, 1, 0);
    Call(player_Checkpoint_Clear, 1);
    Call(reset_StageState);
    for (int i = kStageClears - 1; i >= 0; --i) {
        if (Eq(global[g::array_StageClears][i], 0)) global[g::array_StageClears][i] = 1;
    }
    for (int i = kWorlds - 1; i >= 0; --i) {
        if (Ne(global[g::array_MothHut][i][0], global[g::array_MothHut][i][1])) {
            global[g::array_MothHut][i][0] = global[g::array_MothHut][i][1];
        }
        if (Eq(global[g::array_Minigame][i][0], 0)) global[g::array_Minigame][i][0] = kMinigameUnlocked;
    }
    Call(events_Unlock);
    for (int i = kStageConditions - 1; i >= 0; --i) {
        if (Ne(global[g::array_StageClears_Pacifist][i], kConditionKept)) global[g::array_StageClears_Pacifist][i] = 0;
        if (Ne(global[g::array_StageClears_Broke][i], kConditionKept)) global[g::array_StageClears_Broke][i] = 0;
    }
    Call(game_Save);
    Call(WarpTo, global[g::overworldMode][1], 0, 0, 0);
}
