// The script file script_objects: object and stage scripts. Here: the object
// scripts of its first half (so far the start-up routines the boot script
// calls, in their least form) and the file's top-level code. The stage
// scripts of its second half are in script_objects_stage.cpp.
#include <initializer_list>

#include "game/names/Names.h"


// function overworld_Clear(): the overworld position back to its start.
KWL_ROUTINE(kwl_Script_overworld_Clear, 0) {
    Val start = AssetRef(REF_ROOM, 124);
    global[g::overworldMode] = -1;
    global[g::overworldMode][0] = 0;
    global[g::overworldMode][1] = start;
    global[g::overworldMode][2] = 1;
    global[g::overworldMode][3] = 0;
    global[g::overworldMode][4] = 0;
    global[g::overworldMode][5] = -4;
    global[g::overworldMode][6] = global[g::overworldMode][1];
}

// function cutscene(kind, on): kind 0 is the animation cutscene, kind 1 the
// cinematic one, whose end restores the game speed; the global cutscene is
// set while either runs.
KWL_ROUTINE(kwl_Script_cutscene, 2) {
    Val kind = arg(0);
    Val on = arg(1);
    if (Eq(kind, 0)) global[g::cutscene_Animation] = on;
    if (Eq(kind, 1)) {
        global[g::cutscene_Cinematic] = on;
        if (Not(on)) Call(gameSpeed, global[g::option_Assist_GameSpeedMultiplier]);
    }
    global[g::cutscene] = Call(fn::sign, global[g::cutscene_Animation] + global[g::cutscene_Cinematic]);
}

// function WarpTo(room, x, y, bonus, returnRoom = room, from = object_index):
// makes the players invincible and leaves for the room; with no position and
// no door (and not a randomised bonus room) it goes through room 3 first,
// which takes the player on.
KWL_ROUTINE(kwl_Script_WarpTo, 6) {
    Val target = arg(0);
    for (auto player : With(AssetRef(REF_OBJECT, 1224))) self[invincibility] = 1;
    global[g::isBonus] = arg(3);
    global[g::Bonus_Collectibles] = 0;
    global[g::Bonus_Enemies] = 0;
    global[g::player_Warping] = 0;
    bool randomBonus = IsTrue(arg(3)) && IsTrue(global[g::mode_Randomizer]);
    if (Eq(arg(1) + arg(2), 0) && !randomBonus && Eq(global[g::player_Door][0], -1)) {
        global[g::player_Return_Room] = target;
        Call(fn::room_goto, AssetRef(REF_ROOM, 3));
        return;
    }
    global[g::player_Return_X] = arg(1);
    global[g::player_Return_Y] = arg(2);
    global[g::player_Return_Room] = arg(4, self[room]);
    Call(fn::room_goto, target);
}

// function squish_Set(xscale, yscale): the actor's squash and stretch.
KWL_ROUTINE(kwl_Script_squish_Set, 2) {
    self[squish_XScale] = arg(0);
    self[squish_YScale] = arg(1);
}

// function pause_Target(mode, second, invincible, frames = 0): the caller's
// impact pause, once per room frame.
KWL_ROUTINE(kwl_Script_pause_Target, 4) {
    Val frames = arg(3, 0);
    if (Has(self, pause_Impact) && Gt(self[pause_Impact], 0)) return;
    if (IsTrue(frames)) self[pause_Impact] = frames;
}

// function effect(object, sprite, x, y, depth, blend, alpha, pauses, particle):
// a one-off effect instance.
KWL_ROUTINE(kwl_Script_effect, 9) {
    Val made = Call(fn::instance_create_depth, arg(2), arg(3), arg(4), arg(0));
    Val particle = arg(8, 1);
    if (IsTrue(particle) && (Not(global[g::option_Gameplay_Particles]) || IsTrue(global[g::option_Debug_NoPlayer]))) {
        Return(made);
        return;
    }
    Of(made)[sprite_index] = arg(1);
    Of(made)[image_blend] = arg(5, 16777215);
    Of(made)[image_alpha] = arg(6, 1);
    Of(made)[image_speed] = Call(imageSpeed_Scale);
    Of(made)[pauses] = arg(7, 1);
    Return(made);
}

// ---- actor set-up, least form (player respawn relies on it) ----

// function object_Variables(): the default variables of every actor.
KWL_ROUTINE(kwl_Script_object_Variables, 0) {
    self[actorType] = 4;
    self[isPlayer] = 0;
    self[isCompanion] = 0;
    self[isDying] = 0;
    self[isDead] = 0;
    self[isAnimating] = 0;
    self[isSpawned] = 0;
    self[isSpawnedCooldown] = 5;
    self[state_MOUNT_ID] = -4;
    self[state_GRABBED_ID] = -4;
    self[substate_THROW_PLAYER] = 0;
    self[substate_COYOTETIME] = 0;
    self[substate_PUSHING] = 0;
    self[substate_GROUNDPOUND_LANDING] = 0;
    self[substate_STICKY_FLOOR] = 0;
    self[baseState] = 0;
    self[lastState] = 0;
    self[state] = 0;
    Call(set_State, 0);
    self[object_Direction] = Call(fn::sign, self[image_xscale]);
    self[onGround] = 1;
    self[direction_V] = 1;
    self[onMovingPlatform] = -4;
    self[collisionCheck_H] = 1;
    self[collisionCheck_V] = 1;
    self[collisionPause] = 0;
    self[collisionPause_Window] = 6;
    self[collisionSuccess] = -1;
    self[checkpointLockout] = 0;
    self[state_DEFLECT_REMAINING] = 0;
    self[cooldown_CeilingCollision] = 0;
    self[cooldown_Waterline] = -1;
    self[canCollide] = 0;
    self[speed_Jump] = -0.5;
    self[hold_Jump] = 0;
    self[buffer_Jump] = 0;
    self[buffer_Jump_Window] = 15;
    self[hide] = 0;
    self[sfx_Action] = -1;
    self[sfx_Action2] = -1;
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    self[last_GroundY] = 0;
    self[origin_X] = self[x];
    self[origin_Y] = self[y];
    // What the stage manager's spawning and in-view marking read.
    self[isInView] = 1;
    self[isSpawnLinked] = -4;
    self[ignoreOutView] = 0;
    self[isActive] = 0;
    if (!Has(self, despawns)) self[despawns] = 0;
    if (!Has(self, globallyLoaded)) self[globallyLoaded] = 0;
    self[spawningEffect] = 0;
    self[isMultiplayer] = 0;
    self[despawnTimer] = 0;
    self[despawnTimer_Max] = 300;
    if (Has(g::isBonus)) self[despawnTimer_Max] = 300 + 9999 * global[g::isBonus];
    self[respawnTimer] = 0;
    self[canDrawText] = 0;
    self[origin_Direction] = self[image_xscale];
    self[origin_Sprite] = self[sprite_index];
    self[origin_Mask] = self[mask_index];
}

// ---- least forms the stage manager relies on ----

// function spawn_TimeIn(time = 5): the wait before the next spawn.
KWL_ROUTINE(kwl_Script_spawn_TimeIn, 1) {
    self[respawnTimer] = arg(0, 5);
}

// function spawn_in(keepVisibility = 0): an actor that takes part in spawning
// is put back into play at its origin.
KWL_ROUTINE(kwl_Script_spawn_in, 1) {
    Val keepVisibility = arg(0, 0);
    if (Not(self[despawns])) return;
    self[x] = self[origin_X];
    self[y] = self[origin_Y];
    self[image_xscale] = self[origin_Direction];
    self[sprite_index] = self[origin_Sprite];
    self[mask_index] = self[origin_Mask];
    self[isSpawned] = 1;
    self[despawnTimer] = 0;
    if (IsTrue(global[g::room_JustStarted])) self[despawnTimer] = 9999;
    if (Not(keepVisibility)) self[visible] = Not(self[hide]);
    self[image_alpha] = 1;
    self[image_speed] = Call(imageSpeed_Scale);
    self[image_index] = 0;
}

// function spawn_out(force = 0): an actor that takes part in spawning is
// taken out of play and sent back to its origin, hidden.
KWL_ROUTINE(kwl_Script_spawn_out, 1) {
    if (Not(self[despawns])) return;
    self[isActive] = 0;
    self[respawnTimer] = 5;
    self[isSpawned] = 0;
    self[x] = self[origin_X];
    self[y] = self[origin_Y];
    self[image_xscale] = self[origin_Direction];
    self[sprite_index] = self[origin_Sprite];
    self[despawnTimer] = self[despawnTimer_Max];
    self[image_speed] = Call(imageSpeed_Scale);
    self[visible] = 0;
}

// function activate_ImportantStuff(): the stage's always-needed controllers
// are active.
KWL_ROUTINE(kwl_Script_activate_ImportantStuff, 0) {
    const int32_t important[] = {0, 1213, 1204, 1199, 1224, 247, 1152, 204, 1165, 710, 216, 559, 1234, 1235, 748, 706, 220, 1162, 460, 426};
    for (int32_t object : important) Call(fn::instance_activate_object, AssetRef(REF_OBJECT, object));
    if (IsTrue(global[g::cutscene])) {
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, 428));
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, 427));
    }
}

// function activate_ActorRegion(): whatever lies within 20 pixels of the
// caller's box is active.
KWL_ROUTINE(kwl_Script_activate_ActorRegion, 0) {
    Val width = self[bbox_right] - self[bbox_left];
    Val height = self[bbox_bottom] - self[bbox_top];
    Call(fn::instance_activate_region, self[bbox_left] - 20, self[bbox_top] - 20, width + 40, height + 40, true);
}

// function use_Tilemaps(mode = 0, front): mode 0 gives the caller its tilemap
// bookkeeping.
KWL_ROUTINE(kwl_Script_use_Tilemaps, 2) {
    if (Ne(arg(0, 0), 0)) return;
    self[layers] = Call(fn::layer_get_all);
    self[tileMaps] = -1;
    self[tileMapOffset] = -1;
    self[tileMapLayers] = -1;
    self[tileMapLayerDepth] = -1;
    self[isSetUp] = 0;
    self[isFront] = arg(1);
    self[resizeSurface] = -1;
    self[last_VX] = -9999;
    self[last_VY] = -9999;
}

// function gui_ResetCollectible(mode = 0): the HUD collectible animation at rest.
KWL_ROUTINE(kwl_Script_gui_ResetCollectible, 1) {
    if (Eq(arg(0, 0), 0)) {
        self[guiCollectible_Animation] = 0;
        self[guiCollectible_FPS] = 0;
        self[guiCollectible_Type] = -4;
        self[guiCollectible_Sprite] = 0;
        self[guiCollectible_X] = 0;
        self[guiCollectible_Y] = 0;
        self[guiCollectible_Frame] = 0;
        self[guiCollectible_Frames] = 0;
        self[guiCollectible_Width] = 0;
        self[guiCollectible_Height] = 0;
        self[guiCollectible_Number] = 0;
        self[guiCollectible_FlashAlpha] = 0;
        self[guiCollectible_Timer] = 0;
        self[guiCollectible_End] = 0;
        self[guiSpeed_H] = 0;
        self[guiSpeed_V] = 0;
        self[guiDirection_H] = 0;
        self[lastCollectible_X] = -9999;
        self[lastCollectible_Y] = -9999;
        self[lastCollectible_Type] = -4;
        self[lastCollectible_Sprite] = 0;
        self[lastCollectible_Frame] = 0;
        self[lastCollectible_Frames] = 0;
        self[lastCollectible_Number] = 0;
        self[lastCollectible_CometX] = -1;
        self[lastCollectible_CometY] = -1;
        self[guiIconsY] = 50;
        self[guiIconsBlink] = 0;
        self[drawHUD] = 0;
        self[guiComet_Alpha] = 0;
    }
    for (int n = 4; n >= 0; --n) {
        self[guiComet_X][n] = -9999;
        self[guiComet_Y][n] = -9999;
        self[guiComet_Sprite][n] = AssetRef(REF_SPRITE, 649 + 2 * n);
    }
    self[guiComet_Sum] = 0;
}

// function WarpBack_Clear(): the return point of a warp back; it comes with
// the warp scripts.
KWL_ROUTINE(kwl_Script_WarpBack_Clear, 0) {}

// function pause_Objects(paused): the animated stage objects stop or go on.
KWL_ROUTINE(kwl_Script_pause_Objects, 1) {
    Val paused = arg(0);
    for (int32_t object : {1214, 1170, 1211, 1204}) {
        for (auto inst : With(AssetRef(REF_OBJECT, object))) {
            self[image_speed] = 0;
            if (Not(paused)) self[image_speed] = Call(imageSpeed_Scale);
        }
    }
}

// function outOfBounds(first, vertical): the caller has left the room.
KWL_ROUTINE(kwl_Script_outOfBounds, 2) {
    bool out = Lt(self[x], 0) || Gt(self[x], self[room_width]);
    if (IsTrue(arg(1))) out = out || Lt(self[y], 0) || Gt(self[y], self[room_height]);
    Return(out);
}

// function pauseSet(mode, target): mode 2 toggles the pause of the players,
// the enemies or the whole game.
KWL_ROUTINE(kwl_Script_pauseSet, 2) {
    if (IsTrue(global[g::cutscene_Animation]) || IsTrue(global[g::cutscene_Cinematic])) return;
    if (Ne(arg(0), 2)) return;
    global[g::pause_Toggle] = -global[g::pause_Toggle];
    Val target = arg(1);
    if (Eq(target, 0) || Eq(target, 1)) global[g::pause_Player] = global[g::pause_Toggle];
    if (Eq(target, 0) || Eq(target, 2)) global[g::pause_Enemies] = global[g::pause_Toggle];
    if (Eq(target, 0)) global[g::pause_All] = global[g::pause_Toggle];
}

// function sfxMasterVolume(): the sound effects' share of the master volume.
KWL_ROUTINE(kwl_Script_sfxMasterVolume, 0) {
    Return((global[g::option_Audio_Master] * 0.1) * (global[g::option_Audio_Sound] * 0.1));
}

// ---- least forms the player's action starters and the contact scripts rely on ----

// function enemy_Damage(attacker = id, pacifist = 1, bonus = 1): the calling
// enemy takes a hit from attacker; -4 for an enemy already being removed.
KWL_ROUTINE(kwl_Script_enemy_Damage, 3) {
    Val attacker = arg(0, self[id]);
    if (Has(self, destroy) && IsTrue(self[destroy])) return Return(noone);
    self[collisionSuccess] = attacker;
    if (Has(self, hp)) self[hp] -= 1;
}

// function enemy_Death(enemy, ...): the enemy's death presentation. Least
// form: none.
KWL_ROUTINE(kwl_Script_enemy_Death, 8) {}

// function minigame_UpdateScore(points, raise, active = mode_Minigame): the
// caller has given its points.
KWL_ROUTINE(kwl_Script_minigame_UpdateScore, 3) {
    Val active = arg(2, global[g::mode_Minigame]);
    if (IsTrue(active)) self[pointsAwarded] = 1;
}

// function clear_Broke(force = 0): the collector is no longer broke.
KWL_ROUTINE(kwl_Script_clear_Broke, 1) {
    Val force = arg(0, 0);
    if (IsTrue(global[g::option_Assist_Death_Collectible]) && Not(force)) return;
    other[isBroke] = 0;
}

// function object_BaseVariant(object = object_index): the object named by
// the part of the object's name before its first "_".
KWL_ROUTINE(kwl_Script_object_BaseVariant, 1) {
    Val object = arg(0, self[object_index]);
    Val name = Call(fn::object_get_name, object);
    Val cut = Call(fn::string_pos, "_"_s, name);
    if (Not(cut)) return Return(object);
    Val base = Call(fn::asset_get_index, Call(fn::string_copy, name, 1, cut - 1));
    Return(Lt(base, 0) ? object : base);
}

// function object_Deflected(target, pause, push, lift): pushes the target's
// instances away from the caller (least form: the push and the lift).
KWL_ROUTINE(kwl_Script_object_Deflected, 4) {
    Val target = arg(0);
    Val push = arg(2);
    Val lift = arg(3);
    Val caller = self[id];
    Val callerX = self[x];
    Val callerDirection = self[object_Direction];
    for (auto inst : With(target)) {
        self[speed_V] = lift * 0.5;
        Val direction;
        if (Eq(self[id], caller)) {
            direction = -self[object_Direction];
        } else {
            direction = Call(fn::sign, self[x] - callerX);
            if (Eq(direction, 0)) direction = callerDirection;
        }
        self[accel_Deflect] = push * direction;
    }
}

// function sfxAction_Stop(): the action sound stops.
KWL_ROUTINE(kwl_Script_sfxAction_Stop, 0) {
    if (Ne(self[sfx_Action], -1)) self[sfx_Action] = Call(sfx_Play, -1, 0, 0, 1, self[sfx_Action]);
}

// function sfxAction2_Stop(): the second action sound stops.
KWL_ROUTINE(kwl_Script_sfxAction2_Stop, 0) {
    if (Ne(self[sfx_Action2], -1)) self[sfx_Action2] = Call(sfx_Play, -1, 0, 0, 1, self[sfx_Action2]);
}

// function effect_Bubble(x, y, ...): a bubble rising from the point; it
// comes with the effect scripts.
KWL_ROUTINE(kwl_Script_effect_Bubble, 2) {}

// function enemy_SpriteMatrix(variant): the caller's sprite table for its
// base object and variant; it comes with the enemy sprite table.
KWL_ROUTINE(kwl_Script_enemy_SpriteMatrix, 1) {}

// ---- the file's top-level code ----

// The stage scripts of the file's second half (script_objects_stage.cpp).
#define STAGE_SCRIPT(name) RValue* kwl_Script_##name(ZBObjectBase*, ZBObjectBase*, RValue*, int, RValue**)
STAGE_SCRIPT(room_Enter);
STAGE_SCRIPT(collectibles_Count);
STAGE_SCRIPT(reset_StageState);
STAGE_SCRIPT(set_StageParameters);
STAGE_SCRIPT(set_Layers);
STAGE_SCRIPT(camera_SnapToPlayer);
STAGE_SCRIPT(water_Colour);
STAGE_SCRIPT(water_Settings);
STAGE_SCRIPT(water_Speed);
STAGE_SCRIPT(inView);
STAGE_SCRIPT(camera_Demagnetise);
STAGE_SCRIPT(object_GarbageCollect);
STAGE_SCRIPT(object_Destroy);
STAGE_SCRIPT(collectible_Save);
STAGE_SCRIPT(jukebox_Count);
STAGE_SCRIPT(record_Number);
STAGE_SCRIPT(object_GloballyLoad);
STAGE_SCRIPT(camera_UndoMovement);
STAGE_SCRIPT(camera_Unlock);
STAGE_SCRIPT(camera_BringOnScreen);
STAGE_SCRIPT(reset_Persistence);
#undef STAGE_SCRIPT

namespace {

// The file's functions in the order the file declares them, each published
// as a global method bound to the global object. A function joins the table
// when its routine is written.
struct Binding {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Binding kBindings[] = {
    // The object scripts.
    {g::object_Variables, kwl_Script_object_Variables},
    {g::object_Deflected, kwl_Script_object_Deflected},
    {g::effect_Bubble, kwl_Script_effect_Bubble},
    {g::WarpTo, kwl_Script_WarpTo},
    {g::WarpBack_Clear, kwl_Script_WarpBack_Clear},
    {g::pause_Target, kwl_Script_pause_Target},
    {g::pauseSet, kwl_Script_pauseSet},
    {g::spawn_in, kwl_Script_spawn_in},
    {g::sfxAction_Stop, kwl_Script_sfxAction_Stop},
    {g::sfxAction2_Stop, kwl_Script_sfxAction2_Stop},
    {g::sfxMasterVolume, kwl_Script_sfxMasterVolume},
    {g::spawn_out, kwl_Script_spawn_out},
    {g::spawn_TimeIn, kwl_Script_spawn_TimeIn},
    {g::outOfBounds, kwl_Script_outOfBounds},
    {g::activate_ActorRegion, kwl_Script_activate_ActorRegion},
    {g::activate_ImportantStuff, kwl_Script_activate_ImportantStuff},
    {g::cutscene, kwl_Script_cutscene},
    {g::squish_Set, kwl_Script_squish_Set},
    {g::enemy_SpriteMatrix, kwl_Script_enemy_SpriteMatrix},
    // The stage scripts.
    {g::room_Enter, kwl_Script_room_Enter},
    {g::effect, kwl_Script_effect},
    {g::gui_ResetCollectible, kwl_Script_gui_ResetCollectible},
    {g::collectibles_Count, kwl_Script_collectibles_Count},
    {g::clear_Broke, kwl_Script_clear_Broke},
    {g::reset_StageState, kwl_Script_reset_StageState},
    {g::set_StageParameters, kwl_Script_set_StageParameters},
    {g::set_Layers, kwl_Script_set_Layers},
    {g::camera_SnapToPlayer, kwl_Script_camera_SnapToPlayer},
    {g::water_Colour, kwl_Script_water_Colour},
    {g::water_Settings, kwl_Script_water_Settings},
    {g::water_Speed, kwl_Script_water_Speed},
    {g::inView, kwl_Script_inView},
    {g::camera_Demagnetise, kwl_Script_camera_Demagnetise},
    {g::pause_Objects, kwl_Script_pause_Objects},
    {g::object_GarbageCollect, kwl_Script_object_GarbageCollect},
    {g::object_Destroy, kwl_Script_object_Destroy},
    {g::collectible_Save, kwl_Script_collectible_Save},
    {g::jukebox_Count, kwl_Script_jukebox_Count},
    {g::record_Number, kwl_Script_record_Number},
    {g::enemy_Damage, kwl_Script_enemy_Damage},
    {g::enemy_Death, kwl_Script_enemy_Death},
    {g::use_Tilemaps, kwl_Script_use_Tilemaps},
    {g::object_BaseVariant, kwl_Script_object_BaseVariant},
    {g::object_GloballyLoad, kwl_Script_object_GloballyLoad},
    {g::minigame_UpdateScore, kwl_Script_minigame_UpdateScore},
    {g::camera_UndoMovement, kwl_Script_camera_UndoMovement},
    {g::camera_Unlock, kwl_Script_camera_Unlock},
    {g::camera_BringOnScreen, kwl_Script_camera_BringOnScreen},
    {g::overworld_Clear, kwl_Script_overworld_Clear},
    {g::reset_Persistence, kwl_Script_reset_Persistence},
};

}  // namespace

// Runs once at start-up, before the first room: each function of the file
// becomes a global of its name. The boot script later sets the global
// cutscene to 0, its other role being the flag that a cutscene runs.
KWL_ROUTINE(kwl_GlobalScript_script_objects, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.routine);
}
