// The script file script_objects: object and stage scripts. Here so far: the
// start-up routines the boot script calls, in their least form. The actor
// scripts of its first half are in script_objects_actor.cpp.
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

// function set_Layers(): the depth of each of the game's layers in this room,
// -1 for one the room lacks.
KWL_ROUTINE(kwl_Script_set_Layers, 0) {
    global[g::layer_Randomizer] = -1;
    global[g::layer_Screen] = -1;
    global[g::layer_Foreground_Ice] = -1;
    global[g::layer_Water_Front] = -1;
    global[g::layer_Objects_Front] = -1;
    global[g::layer_Player] = -1;
    global[g::layer_Movements] = -1;
    global[g::layer_Enemies] = -1;
    global[g::layer_Objects] = -1;
    global[g::layer_Effects] = -1;
    global[g::layer_Collision] = -1;
    global[g::layer_Water] = -1;
    global[g::layer_Background_Near] = -1;
    global[g::layer_Background_Static] = -1;
    global[g::layer_Background_Colour] = -1;
    if (IsTrue(Call(fn::layer_exists, "Randomizer"_s))) global[g::layer_Randomizer] = Call(fn::layer_get_depth, "Randomizer"_s);
    if (IsTrue(Call(fn::layer_exists, "Screen"_s))) global[g::layer_Screen] = Call(fn::layer_get_depth, "Screen"_s);
    if (IsTrue(Call(fn::layer_exists, "FG_Ice"_s))) global[g::layer_Foreground_Ice] = Call(fn::layer_get_depth, "FG_Ice"_s);
    if (IsTrue(Call(fn::layer_exists, "Water_Front"_s))) global[g::layer_Water_Front] = Call(fn::layer_get_depth, "Water_Front"_s);
    if (IsTrue(Call(fn::layer_exists, "Objects_Front"_s))) global[g::layer_Objects_Front] = Call(fn::layer_get_depth, "Objects_Front"_s);
    if (IsTrue(Call(fn::layer_exists, "Player"_s))) global[g::layer_Player] = Call(fn::layer_get_depth, "Player"_s);
    if (IsTrue(Call(fn::layer_exists, "Enemies"_s))) global[g::layer_Enemies] = Call(fn::layer_get_depth, "Enemies"_s);
    if (IsTrue(Call(fn::layer_exists, "Objects"_s))) global[g::layer_Objects] = Call(fn::layer_get_depth, "Objects"_s);
    if (IsTrue(Call(fn::layer_exists, "Effects"_s))) global[g::layer_Effects] = Call(fn::layer_get_depth, "Effects"_s);
    if (IsTrue(Call(fn::layer_exists, "Collision"_s))) global[g::layer_Collision] = Call(fn::layer_get_depth, "Collision"_s);
    if (IsTrue(Call(fn::layer_exists, "Water"_s))) global[g::layer_Water] = Call(fn::layer_get_depth, "Water"_s);
    if (IsTrue(Call(fn::layer_exists, "Background_Near_1"_s))) global[g::layer_Background_Near] = Call(fn::layer_get_depth, "Background_Near_1"_s);
}

// function water_Colour(alpha, fill, outline, splash, fade, remember): a 0
// takes the default colour; remembered colours are the start values later
// fades blend from.
KWL_ROUTINE(kwl_Script_water_Colour, 6) {
    Val alpha = arg(0, 0);
    Val fill = arg(1, 0);
    Val outline = arg(2, 0);
    Val splash = arg(3, 0);
    Val fade = arg(4, 0);
    Val remember = arg(5, 0);
    if (Not(alpha)) alpha = 0.85;
    if (Not(fill)) fill = 0x823F11;
    if (Not(outline)) outline = 0x63310F;
    if (Not(splash)) splash = 0xB06634;
    if (Not(fade)) fade = 1;
    alpha = Call(fn::min, alpha, 1);
    fade = Call(fn::min, fade, 1);
    if (IsTrue(remember)) {
        global[g::water_Alpha] = alpha;
        global[g::water_Colour_Fill] = fill;
        global[g::water_Colour_Outline] = outline;
        global[g::water_Colour_Splash] = splash;
        global[g::water_StartValues][0] = alpha;
        global[g::water_StartValues][1] = fill;
        global[g::water_StartValues][2] = outline;
        global[g::water_StartValues][3] = splash;
    } else {
        global[g::water_Alpha] = Call(fn::merge_colour, global[g::water_StartValues][0] * 255, alpha * 255, fade) / 255;
        global[g::water_Colour_Fill] = Call(fn::merge_colour, global[g::water_StartValues][1], fill, fade);
        global[g::water_Colour_Outline] = Call(fn::merge_colour, global[g::water_StartValues][2], outline, fade);
        global[g::water_Colour_Splash] = Call(fn::merge_colour, global[g::water_StartValues][3], splash, fade);
        global[g::water_Colour_Fade] = fade;
    }
    for (int kind = 2; kind >= 0; --kind) {
        global[g::waterType_Fill][kind] = global[g::water_Colour_Fill];
        global[g::waterType_Splash][kind] = global[g::water_Colour_Splash];
        global[g::waterType_Outline][kind] = global[g::water_Colour_Outline];
        global[g::waterType_Alpha][kind] = global[g::water_Alpha];
    }
}

// function object_Destroy(special = 1, force = 0): destroys the caller; a
// persistent instance survives unless forced, the players' own objects when
// special. In a room-end event the caller's lists are freed first.
KWL_ROUTINE(kwl_Script_object_Destroy, 2) {
    Val special = arg(0, 1);
    Val force = arg(1, 0);
    if (IsTrue(self[persistent]) && Not(force)) return;
    if (IsTrue(special) && (Eq(self[object_index], AssetRef(REF_OBJECT, 697)) || Eq(self[object_index], AssetRef(REF_OBJECT, 698)))) return;
    if (Eq(self[event_number], 5)) Call(object_GarbageCollect);
    Call(fn::instance_destroy);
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

// ---- loading state, least form (player respawn relies on it) ----

// function object_GloballyLoad(loaded, second = 1, despawns = 1): whether the
// instance counts as loaded and spawned, and whether it despawns.
KWL_ROUTINE(kwl_Script_object_GloballyLoad, 3) {
    Val loaded = arg(0);
    Val despawnsArg = arg(2, 1);
    self[globallyLoaded] = loaded;
    self[isSpawned] = loaded;
    self[despawns] = despawnsArg;
}

// ---- least forms the stage manager relies on ----

// function set_StageParameters(): the layer globals and the stage's
// controllers, among them the in-view box.
KWL_ROUTINE(kwl_Script_set_StageParameters, 0) {
    Call(set_Layers);
    if (Not(Call(fn::instance_exists, AssetRef(REF_OBJECT, 1122)))) Call(fn::instance_create_depth, -6969, -6969, 0, AssetRef(REF_OBJECT, 1122));
    self[kill_Target] = -4;
    Call(player_TeamOrder);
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

// function object_GarbageCollect(): the caller's lists and queues are freed.
KWL_ROUTINE(kwl_Script_object_GarbageCollect, 0) {
    const kwl::Var* lists[] = {&list_actors, &list_backgrounds, &list_foregrounds, &list_instances, &list_spawnObjects,
                               &listLast_spawnObjects, &list_inView, &listLast_inView, &list_collisions, &list_collisionLister};
    for (const kwl::Var* list : lists) {
        if (!Has(self, *list)) continue;
        if (Not(Call(fn::ds_exists, self[*list], 2))) continue;
        Call(fn::ds_list_destroy, self[*list]);
        self[*list] = -1;
    }
    const kwl::Var* queues[] = {&queue_Action, &queue_Saved, &queue_Companion};
    for (const kwl::Var* queue : queues) {
        if (!Has(self, *queue)) continue;
        if (Not(Call(fn::ds_exists, self[*queue], 4))) continue;
        Call(fn::ds_queue_destroy, self[*queue]);
        self[*queue] = -1;
    }
}

// function reset_Persistence(): the persistent ambience holders go.
KWL_ROUTINE(kwl_Script_reset_Persistence, 0) {
    for (auto holder : With(AssetRef(REF_OBJECT, 276))) {
        Call(sound_Ambience, undefined, undefined, 1, 1);
        Call(fn::instance_destroy);
    }
}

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


// ---- least forms the actor scripts rely on ----

// function inView(x, y, margin = 50, fourth = 0): the point lies in the view
// widened by the margin, edges included; without a point the caller's box
// overlaps it.
KWL_ROUTINE(kwl_Script_inView, 4) {
    Val margin = arg(2, 50);
    Val left = global[g::view_X] - margin;
    Val top = global[g::view_Y] - margin;
    Val right = global[g::view_X2] + margin;
    Val bottom = global[g::view_Y2] + margin;
    if (IsUndefined(arg(0)) || IsUndefined(arg(1))) {
        Return(Ge(self[bbox_right], left) && Le(self[bbox_left], right) && Ge(self[bbox_bottom], top) &&
               Le(self[bbox_top], bottom));
        return;
    }
    Return(Ge(arg(0), left) && Le(arg(0), right) && Ge(arg(1), top) && Le(arg(1), bottom));
}

// function reset_Pacifist(): the visit's pacifist record starts afresh.
KWL_ROUTINE(kwl_Script_reset_Pacifist, 0) { global[g::isPacifist] = 2; }

// function reset_Broke(): the visit's broke record starts afresh.
KWL_ROUTINE(kwl_Script_reset_Broke, 0) { global[g::isBroke] = 2; }

// function spawn_EnemyAttributes(): an enemy's live settings from its saved
// copies; they come with the enemy set-up scripts.
KWL_ROUTINE(kwl_Script_spawn_EnemyAttributes, 0) {}

// ---- least forms the player's action starters and the contact scripts rely on ----

// function enemy_Damage(attacker = id, pacifist = 1, bonus = 1, ...): the
// calling enemy takes a hit from attacker; -4 for an enemy already being
// removed.
KWL_ROUTINE(kwl_Script_enemy_Damage, 6) {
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

// function camera_SnapToPlayer(snapH = 0, snapV = 0, px = x, py = y, zero = 0, force = 0):
// in solo play (or when forced) the camera snaps to the point on the axes asked.
KWL_ROUTINE(kwl_Script_camera_SnapToPlayer, 6) {
    Val snapH = arg(0, 0);
    Val snapV = arg(1, 0);
    Val px = arg(2, self[x]);
    Val py = arg(3, self[y]);
    Val zero = arg(4, 0);
    Val force = arg(5, 0);
    if (Not(global[g::gameplay_Player_Solo]) && Not(force)) return;
    if (IsTrue(zero)) {
        px = 0;
        py = 0;
    }
    for (auto camera : With(AssetRef(REF_OBJECT, 227))) {
        if (IsTrue(snapH)) self[snapX] = px;
        if (IsTrue(snapV)) self[snapY] = py;
    }
}

// function camera_UndoMovement(): the camera takes back its last move.
KWL_ROUTINE(kwl_Script_camera_UndoMovement, 0) {
    for (auto camera : With(AssetRef(REF_OBJECT, 227))) self[x] += self[speed_H];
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

// function effect_Bubble(x, y, ...): a bubble rising from the point; it
// comes with the effect scripts.
KWL_ROUTINE(kwl_Script_effect_Bubble, 2) {}

// function enemy_SpriteMatrix(variant): the caller's sprite table for its
// base object and variant; it comes with the enemy sprite table.
KWL_ROUTINE(kwl_Script_enemy_SpriteMatrix, 1) {}

// ---- stage and object scripts the stage manager's HUD, water set-up and
// minigame life loss call, in their least form ----

// function water_Settings(mode = 0): 0 the markers' colours (they come with
// the water colours), 1 the caller takes the water type of the first marker
// that overlaps it, 2 the markers are destroyed.
KWL_ROUTINE(kwl_Script_water_Settings, 1) {
    Val mode = arg(0, 0);
    if (Eq(mode, 1)) {
        Val caller = self[id];
        for (auto marker : With(AssetRef(REF_OBJECT, 1163))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], caller))) continue;
            Of(caller)[waterType] = self[waterType];
            Of(caller)[returnWaterType] = self[waterType];
            Of(caller)[customSettings] = 1;
            break;
        }
    } else if (Eq(mode, 2)) {
        for (auto marker : With(AssetRef(REF_OBJECT, 1163))) Call(fn::instance_destroy);
    }
}

// function collectible_Save(stage): the collectible the HUD shows is
// recorded; it comes with the save records.
KWL_ROUTINE(kwl_Script_collectible_Save, 1) {}

// function camera_Demagnetise(frames): the camera lets go of its magnets.
KWL_ROUTINE(kwl_Script_camera_Demagnetise, 1) {
    Val frames = arg(0);
    if (IsUndefined(frames)) frames = IsTrue(global[g::room_JustStarted]) ? 0 : 60;
    for (auto camera : With(AssetRef(REF_OBJECT, 227))) {
        self[isMagnetised] = 0;
        self[wasMagnetised] = frames;
        self[ignoreX] = 0;
        self[ignoreY] = 0;
    }
}

// function cartridge_SFX(kind): the stage manager plays the cartridge sound
// of that kind (1 to 5; another keeps the last one) a moment later.
KWL_ROUTINE(kwl_Script_cartridge_SFX, 1) {
    const int32_t sounds[] = {246, 254, 256, 244, 88};
    Val kind = arg(0);
    for (auto manager : With(AssetRef(REF_OBJECT, 1123))) {
        for (int n = 1; n <= 5; ++n) {
            if (Eq(kind, n)) self[cartridgeSound] = AssetRef(REF_SOUND, sounds[n - 1]);
        }
        self[alarm][10] = Call(fn::ceil, 12 * global[g::ImageGameSpeedMultiplier]);
    }
}
