// The room warp, oRoomWarp: the door that takes the players to another room.
// A touch arms alarm 1 (freeze the players and aim the camera at the warp),
// alarm 2 covers the screen 45 frames later, and alarm 0 switches the room
// when the cover is complete. A warp in the title room also starts a new
// game in the chosen slot or loads it before switching.
#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundRoomWarpAppear;
using game::assets::kSoundWarpOpen;
using game::assets::kSpriteRoomWarp;
using game::assets::kSpriteRoomWarpPicture;
using game::assets::kSpriteTransitionRetry;

namespace {

// Frames from the freeze to the cover.
constexpr double kFreezeFrames = 45;
// player_Warping while the warp is under way, and while it waits for the menu.
constexpr double kWarping = 600;
constexpr double kWaitingForMenu = 420;
// Poses of a warping player on foot and riding a mount.
constexpr double kPoseWarp = 59;
constexpr double kPoseWarpMounted = 77;
// Pull speed in rooms entered below the stage type of stages: fixed steps.
constexpr double kFixedPull = 3;
// Rooms whose entry type is at least this one are stages.
constexpr double kStageType = 4;

using game::assets::oCamera;
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::pPlayer;
using game::assets::oMenu;
using game::assets::oStage;
using game::assets::s61;
using game::assets::w1;

}  // namespace

KWL_EVENT(kwl_Object_oRoomWarp_Create_0) {
    EventInherited();
    self[target_Room] = self[room];
    self[target_X] = undefined;
    self[target_Y] = undefined;
    self[target_WarpBack] = -4;
    self[collided] = 0;
    self[resetTimer] = 1;
    self[transition] = -4;
    self[clearCheckpoint] = 0;
}

KWL_EVENT(kwl_Object_oRoomWarp_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    bool may = IsTrue(other[isPlayer]);
    if (!may && IsTrue(other[isCompanion])) {
        Val partner = other[otherPlayer];
        may = IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[substate_THROW_PLAYER]);
    }
    if (!may || Eq(other[baseState], 40) || IsTrue(global[g::player_Warping])) return;
    if (IsTrue(self[collided])) return;
    self[alarm][1] = 1;
    self[collided] = 1;
    if (Ne(other[baseState], 19)) Call(set_LastGroundY);
}

KWL_EVENT(kwl_Object_oRoomWarp_Alarm_1) {
    global[g::player_Warping] = kWarping;
    global[g::player_MagnetID] = self[id];
    Val warpId = self[id];
    for (auto camera : With(Obj(oCamera))) self[target_Object] = warpId;
    self[alarm][2] = kFreezeFrames;
    bool soundDone = Lt(global[g::stageType_OnEntry], kStageType);
    for (auto each : With(Obj(pPlayer))) {
        Call(reset_PlayerState);
        self[sprite_Loop] = 1;
        self[pause_Piggyback_Throw] = 0;
        self[throw_Duration] = 0;
        Call(pause_Target, 0, 1, 0);
        if (IsTrue(self[isPlayer])) {
            Call(player_ClearSounds);
            if (!soundDone) Call(sfx_Play, Snd(kSoundRoomWarpAppear), 90, 0, 0.4);
            soundDone = true;
        }
        if (Eq(self[state_MOUNT_ID], -4)) {
            self[object_Sprite] = kPoseWarp;
        } else {
            self[object_Sprite] = kPoseWarpMounted;
            for (auto tongue : With(self[tracker_HueTongue])) Call(object_Destroy);
            self[substate_ATTACK] = 0;
            self[tracker_HueTongue] = -4;
        }
    }
}

KWL_EVENT(kwl_Object_oRoomWarp_Step_0) {
    if (IsTrue(global[g::player_Warping]) && Eq(global[g::player_MagnetID], self[id])) {
        double speed = Lt(global[g::stageType_OnEntry], kStageType) ? kFixedPull : 0;
        Val warpX = self[x];
        Val warpY = self[y];
        for (auto each : With(Obj(pPlayer))) Call(object_Magnet, self[id], warpX, warpY, speed);
    }
    if (Ne(self[transition], -4) && Ge(global[g::stageType], 3)) {
        Val frameIndex = self[image_index];
        Val offsetX = self[x] - global[g::view_X];
        Val offsetY = self[y] - global[g::view_Y];
        for (auto cover : With(self[transition])) {
            self[drawIndex] = frameIndex;
            self[drawOffset_X] = offsetX;
            self[drawOffset_Y] = offsetY;
        }
    }
}

KWL_EVENT(kwl_Object_oRoomWarp_Alarm_2) {
    if (IsTrue(Call(fn::instance_exists, Obj(oMenu)))) {
        self[alarm][2] = 1;
        global[g::player_Warping] = kWaitingForMenu;
        return;
    }
    Val picture = Spr(kSpriteTransitionRetry);
    Val frameIndex = 0;
    double in = 0;
    double out = 0;
    if (Ge(global[g::stageType], 3)) {
        picture = Spr(kSpriteRoomWarpPicture);
        frameIndex = self[image_index];
        in = 3;
        out = 6;
    }
    // Stages cover one frame sooner so the cover ends on the frame the stage
    // manager's second warp sound was timed for.
    double time = Lt(global[g::stageType_OnEntry], kStageType) ? 60 : 59;
    self[transition] = Call(screenTransition, time, undefined, 1, picture, picture, frameIndex, frameIndex, in, out);
    self[alarm][0] = time;
    if (time < 60) {
        for (auto manager : With(Obj(oStage))) {
            Call(sfx_Play, Snd(kSoundWarpOpen), 100, 0, 0.7, undefined, undefined, undefined, undefined, 1.25);
        }
    }
}

KWL_EVENT(kwl_Object_oRoomWarp_Alarm_0) {
    if (IsTrue(self[clearCheckpoint])) Call(player_Checkpoint_Clear, 1);
    global[g::roomWarp] = 1;
    Call(randomizer_ClearGrid);
    if (Le(global[g::stageType], 1) && Lt(global[g::saveFile], 0)) {
        // No card took the players: a player left standing where a card's
        // warp comes back up once a file has been erased. No game is started
        // or loaded for no file (its slot -1 is no save slot): the warp leads
        // back into the title.
        self[target_Room] = self[room];
    } else if (Le(global[g::stageType], 1)) {
        // The file screen's choices: loading and erasing reload these globals.
        Val chaos = global[g::mode_Chaos];
        Val randomizer = global[g::mode_Randomizer];
        Val slot = global[g::saveFile];
        bool empty = Eq(global[g::preload_SaveFile][slot], 0) || Eq(global[g::preload_GameTime][slot], 0);
        if (empty) {
            bool chaosStart = IsTrue(chaos) || IsTrue(randomizer);
            self[target_Room] = Rm(chaosStart ? w1 : s61);
            Call(game_Erase, 0);
            Call(game_New);
            if (IsTrue(randomizer)) {
                Call(events_Unlock);
                for (int32_t object : {kPlayerOne, kPlayerTwo}) {
                    for (auto each : With(Obj(object))) {
                        if (!IsTrue(global[g::player_isDead][self[player]])) continue;
                        Val partner = -4;
                        if (IsTrue(Call(fn::instance_exists, self[otherPlayer]))) partner = Of(self[otherPlayer])[object_index];
                        Call(player_Heal, partner, 0, 1, 0);
                    }
                }
                Call(game_Save);
            }
        } else {
            Call(game_Load, slot, 0);
            self[target_Room] = global[g::overworldMode][1];
        }
    }
    Val arriveX = 0;
    Val arriveY = 0;
    if (Ge(global[g::stageType_OnEntry], kStageType)) {
        for (auto back : With(self[target_WarpBack])) {
            arriveX = self[x];
            arriveY = self[y];
        }
    }
    if (!IsUndefined(self[target_X])) arriveX = self[target_X];
    if (!IsUndefined(self[target_Y])) arriveY = self[target_Y];
    global[g::timer_Reset] = self[resetTimer];
    Call(music_FocusLayer, 0, 0);
    Call(WarpTo, self[target_Room], arriveX, arriveY, 0);
    for (auto manager : With(Obj(oStage))) {
        if (IsTrue(self[guiCollectible_Animation])) Call(collectible_Save);
    }
}

KWL_EVENT(kwl_Object_oRoomWarp_Draw_0) {
    Call(fn::draw_sprite, Spr(kSpriteRoomWarp), self[image_index], self[x], self[y]);
    Call(fn::draw_self);
}
