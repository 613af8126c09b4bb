// The stage checkpoint, oCheckpoint, with its reverse marker and the star
// object. A touch that counts performs alarm 0, which writes the checkpoint
// record (respawn point, facing and a snapshot of the room's weather, water,
// time of day and the pacifist and broke flags) into globals and into the
// saved array player_Checkpoint_Stage, then saves. After a death the
// checkpoint whose id is the recorded one holds the respawned players in its
// closed capsule, opens and launches them.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundCheckpointActivate;
using game::assets::kSoundCheckpointOpen;
using game::assets::kSpriteCheckpointStarActivate;
using game::assets::kSpriteCheckpointStarLoop;
using game::assets::kMarkerSprite;
using game::assets::pPlayer;
using game::assets::sCheckpoint_Activate;
using game::assets::sCheckpoint_Closed;
using game::assets::sCheckpoint_Open;
using game::assets::sCheckpoint_Star;

namespace {

// player_Checkpoint while checkpoints are locked (the stage is being left).
constexpr double kLocked = 9999;
// The chaos modifier that takes checkpoints away.
constexpr double kModifierNoCheckpoints = 5;
// Steps the respawn holder keeps the players before it opens; randomizer
// mode adds its own delay.
constexpr double kHoldSteps = 60;
constexpr double kHoldRandomizer = 30;
// The players' state after the launch hop: in the air.
constexpr double kStateAir = 4;

// The record globals in the order the saved array keeps them (entries 1 to
// 16): the order is part of the save format.
kwl::Global* const kRecord[] = {
    &g::player_Checkpoint_X,          &g::player_Checkpoint_Y,
    &g::player_Checkpoint_BackgroundColour, &g::player_Checkpoint_BacklightIntensity,
    &g::player_Checkpoint_Darkness,   &g::player_Checkpoint_Fog,
    &g::player_Checkpoint_Lightning,  &g::player_Checkpoint_Rain,
    &g::player_Checkpoint_Snow,       &g::player_Checkpoint_Spotlight,
    &g::player_Checkpoint_Wind,       &g::player_Checkpoint_WaterLevel_Y,
    &g::player_Checkpoint_Time,       &g::player_Checkpoint_Pacifist,
    &g::player_Checkpoint_Broke,      &g::player_Checkpoint_Direction,
};

}  // namespace

KWL_EVENT(kwl_Object_oCheckpoint_Create_0) {
    EventInherited();
    Call(object_Variables);
    if (Ge(global[g::mode_Solo], 2)) Call(object_Destroy);
    if (Eq(global[g::player_Checkpoint], self[id])) self[alarm][1] = 1;
    self[isEnemy] = 0;
    self[move_Direction] = 0;
    Call(hover_Start, 0.05, undefined, 1);
    for (int i = 11; i >= 0; --i) self[alarmArray][i] = -1;
    self[startX] = self[x];
    self[startY] = self[y];
    self[respawning] = 0;
    self[image_index] = 1;
    self[starFrame] = 0;
    self[starFrames] = Call(fn::sprite_get_number, Spr(sCheckpoint_Star));
    self[starFrameRate] = global[g::FPS][16];
}

// Activation: the touch performs this at once (or the alarm pass runs it
// when the checkpoint's sequence has already started).
KWL_EVENT(kwl_Object_oCheckpoint_Alarm_0) {
    if (Eq(global[g::player_Checkpoint], self[id]) || Eq(global[g::player_Checkpoint], kLocked)) return;
    if (IsTrue(global[g::option_Assist_Checkpoint_Remove])) return;
    if (IsTrue(Call(modifier_Check, kModifierNoCheckpoints))) return;
    global[g::player_Checkpoint] = self[id];
    global[g::player_Checkpoint_X] = self[startX];
    global[g::player_Checkpoint_Y] = self[startY] + (self[bbox_bottom] - self[bbox_top]) * 0.5 - 0.5;
    global[g::player_Checkpoint_BackgroundColour] = global[g::weather_BackgroundColour];
    global[g::player_Checkpoint_BacklightIntensity] = global[g::weather_BacklightIntensity];
    global[g::player_Checkpoint_Darkness] = global[g::weather_Darkness];
    global[g::player_Checkpoint_Fog] = global[g::weather_Fog];
    global[g::player_Checkpoint_Lightning] = global[g::weather_Lightning];
    global[g::player_Checkpoint_Rain] = global[g::weather_Rain];
    global[g::player_Checkpoint_Snow] = global[g::weather_Snow];
    global[g::player_Checkpoint_Spotlight] = global[g::weather_Spotlight];
    global[g::player_Checkpoint_Wind] = global[g::weather_Wind];
    global[g::player_Checkpoint_WaterLevel_Y] = global[g::waterLevel_Y];
    global[g::player_Checkpoint_Time] = global[g::dayNight_Time];
    global[g::player_Checkpoint_Pacifist] = global[g::isPacifist];
    global[g::player_Checkpoint_Broke] = global[g::isBroke];
    global[g::player_Checkpoint_Direction] = self[object_Direction];
    global[g::player_Checkpoint_Stage][0] = self[room];
    int entry = 1;
    for (kwl::Global* record : kRecord) global[g::player_Checkpoint_Stage][entry++] = global[*record];
    self[alarm][1] = 1;
    global[g::player_HP] = 2;
    Call(game_Save);
}

KWL_EVENT(kwl_Object_oCheckpoint_Alarm_1) {
    if (IsTrue(self[soundPlayed])) return;
    if (IsTrue(global[g::room_JustStarted])) {
        // The recorded checkpoint at the start of the room holds the respawned players.
        self[respawning] = 1;
        self[sprite_index] = Spr(sCheckpoint_Closed);
        Call(sprite_Reset);
        EventPerform(2, 10);
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) {
            double delay = IsTrue(global[g::mode_Randomizer]) ? kHoldRandomizer : 0;
            self[alarm][2] = kHoldSteps + delay;
            self[alarm][3] = kHoldSteps + delay;
        } else {
            self[alarm][11] = 1;
        }
    } else {
        self[depth] = global[g::layer_Player] + 10;
        Call(sfx_Play, Snd(kSoundCheckpointActivate), 90, 0, self[draw]);
        self[sprite_index] = Spr(sCheckpoint_Activate);
        Call(sprite_Reset);
    }
    self[soundPlayed] = 1;
}

// The collectible parent's alarm 10 pulls an instance onto the first player
// and removes it a few steps later. The respawn holder must stay until its
// alarms 2 and 3 have opened it and launched the players, so the checkpoint's
// own alarm 10 does nothing.
KWL_EVENT(kwl_Object_oCheckpoint_Alarm_10) {}

KWL_EVENT(kwl_Object_oCheckpoint_Alarm_2) {
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::SoulLinkTransition])) {
        self[alarm][2] = 9999;
        self[alarm][3] = 0;
        return;
    }
    if (Eq(self[sprite_index], Spr(sCheckpoint_Open))) return;
    Call(sfx_Play, Snd(kSoundCheckpointOpen), 90, 0, self[isInView] * self[draw]);
    self[sprite_index] = Spr(sCheckpoint_Open);
    Call(sprite_Reset);
    for (auto each : With(Obj(pPlayer))) Call(clear_CheckpointLockout);
}

KWL_EVENT(kwl_Object_oCheckpoint_Alarm_3) {
    for (auto each : With(Obj(pPlayer))) {
        Call(gamepad_Vibrate, 0.5, 0.5, 0.2);
        Call(action_Jump, 0.25);
        Call(set_State, kStateAir);
    }
}

KWL_EVENT(kwl_Object_oCheckpoint_Alarm_11) { Call(object_Destroy); }

KWL_EVENT(kwl_Object_oCheckpoint_Other_7) {
    Val ended = self[sprite_index];
    if (Eq(ended, Spr(sCheckpoint_Closed))) {
        if (Not(self[respawning])) self[alarm][2] = 15;
    } else if (Eq(ended, Spr(sCheckpoint_Open))) {
        self[alarm][11] = 1;
        self[image_alpha] = 0;
    } else if (Eq(ended, Spr(sCheckpoint_Activate))) {
        self[sprite_index] = Spr(sCheckpoint_Closed);
    } else if (Eq(ended, Spr(kSpriteCheckpointStarActivate))) {
        self[sprite_index] = Spr(kSpriteCheckpointStarLoop);
    }
}

KWL_EVENT(kwl_Object_oCheckpoint_Draw_0) {
    if (IsTrue(self[draw])) Call(drawEvent_Checkpoint);
}

// The reverse marker turns the checkpoint's recorded facing (not its
// picture) against the marker's own horizontal scale, then goes.
KWL_EVENT(kwl_Object_oCheckpoint_Collision_oCheckpoint_Reverse) {
    Call(set_Direction, -other[image_xscale]);
    for (auto marker : With(other)) Call(fn::instance_destroy);
}

KWL_EVENT(kwl_Object_oCheckpoint_Reverse_Create_0) { self[sprite_index] = Spr(kMarkerSprite); }

// ---- the star object: shown while checkpoints are in use ----

KWL_EVENT(kwl_Object_oCheckpoint_Star_Create_0) {
    EventInherited();
    self[ignoreTriggers] = 1;
}

KWL_EVENT(kwl_Object_oCheckpoint_Star_Step_2) {
    self[draw] = Not(global[g::option_Assist_Checkpoint_Remove]) && Not(Call(modifier_Check, kModifierNoCheckpoints));
    self[visible] = self[draw];
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
    self[drawSquish_X] = self[image_xscale] * global[g::modifier_Chaos_SIZE_X];
    self[drawSquish_Y] = self[image_yscale] * global[g::modifier_Chaos_SIZE_Y];
    self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
}

KWL_EVENT(kwl_Object_oCheckpoint_Star_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
}
