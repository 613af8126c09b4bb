// The script file script_objects: object and stage scripts. Here so far: the
// start-up routines the boot script calls, in their least form.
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

// function object_Destroy(cleanUp = 1, destroyPersistent = 0): destroys self
// unless it is persistent and that is not asked for. The per-object clean-up
// comes with the object scripts.
KWL_ROUTINE(kwl_Script_object_Destroy, 2) {
    Val destroyPersistent = arg(1, 0);
    if (IsTrue(self[persistent]) && Not(destroyPersistent)) return;
    Call(fn::instance_destroy);
}

// function WarpTo(room, x, y, bonus, returnRoom = room, from = object_index):
// goes to the target room; the return and bonus data come with the object
// scripts.
KWL_ROUTINE(kwl_Script_WarpTo, 6) {
    Call(fn::room_goto, arg(0));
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

// function effect(object, sprite, x, y, depth, blend = c_white, alpha = 1, pauses = 1, particle = 1):
// an effect instance showing the sprite.
KWL_ROUTINE(kwl_Script_effect, 9) {
    Val made = Call(fn::instance_create_depth, arg(2), arg(3), arg(4), arg(0));
    Of(made)[sprite_index] = arg(1);
    Of(made)[image_blend] = arg(5, 16777215);
    Of(made)[image_alpha] = arg(6, 1);
    Of(made)[pauses] = arg(7, 1);
    Return(made);
}

// ---- actor set-up, least form (player respawn relies on it) ----

// function object_GloballyLoad(loaded, second = 1, despawns = 1): whether the
// instance counts as loaded and spawned, and whether it despawns.
KWL_ROUTINE(kwl_Script_object_GloballyLoad, 3) {
    Val loaded = arg(0);
    Val despawnsArg = arg(2, 1);
    self[globallyLoaded] = loaded;
    self[isSpawned] = loaded;
    self[despawns] = despawnsArg;
}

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
}
