// The script file script_objects: object and stage scripts. Here: the object
// scripts of its first half (so far the start-up routines the boot script
// calls, in their least form) and the file's top-level code. The stage
// scripts of its second half are in script_objects_stage.cpp.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::w1;

// function overworld_Clear(): the overworld position back to its start.
KWL_ROUTINE(kwl_Script_overworld_Clear, 0) {
    Val start = AssetRef(REF_ROOM, w1);
    global[g::overworldMode] = -1;
    global[g::overworldMode][0] = 0;
    global[g::overworldMode][1] = start;
    global[g::overworldMode][2] = 1;
    global[g::overworldMode][3] = 0;
    global[g::overworldMode][4] = 0;
    global[g::overworldMode][5] = -4;
    global[g::overworldMode][6] = global[g::overworldMode][1];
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

// ---- the file's top-level code ----

namespace {

// The file's functions in the order the file declares them (the object
// scripts of its first half, then the stage scripts), each published as a
// global method bound to the global object.
struct Binding {
    const kwl::Global& name;
    const kwl::Script& script;
};
const Binding kBindings[] = {
    {g::object_Variables, object_Variables},
    {g::object_Attributes, object_Attributes},
    {g::clear_AttributeList, clear_AttributeList},
    {g::set_Rounding, set_Rounding},
    {g::set_Rounding_View, set_Rounding_View},
    {g::object_Deflected, object_Deflected},
    {g::effect_Variables, effect_Variables},
    {g::effect_Bubble, effect_Bubble},
    {g::effect_Crate_Explode, effect_Crate_Explode},
    {g::effect_Boss2_SpikeRing, effect_Boss2_SpikeRing},
    {g::roomSwitch, roomSwitch},
    {g::randomizer_RoomSwitch, randomizer_RoomSwitch},
    {g::roomLookup, roomLookup},
    {g::WarpTo, WarpTo},
    {g::WarpBack, WarpBack},
    {g::WarpBack_Clear, WarpBack_Clear},
    {g::camera_Settings, camera_Settings},
    {g::pause_Target, pause_Target},
    {g::pauseSet, pauseSet},
    {g::pause_ImpactHandler, pause_ImpactHandler},
    {g::pause_CausedByPlayer, pause_CausedByPlayer},
    {g::psychic, psychic},
    {g::spawn_in, spawn_in},
    {g::sfxAction_Stop, sfxAction_Stop},
    {g::sfxAction2_Stop, sfxAction2_Stop},
    {g::sfxMasterVolume, sfxMasterVolume},
    {g::spawn_out, spawn_out},
    {g::spawn_TimeIn, spawn_TimeIn},
    {g::spawn_EnemyAttributes, spawn_EnemyAttributes},
    {g::pause_Sprite, pause_Sprite},
    {g::outOfBounds, outOfBounds},
    {g::activate_ActorRegion, activate_ActorRegion},
    {g::activate_ImportantStuff, activate_ImportantStuff},
    {g::cutscene, cutscene},
    {g::setAlpha, setAlpha},
    {g::setSprite, setSprite},
    {g::setHitbox, setHitbox},
    {g::setSquish, setSquish},
    {g::squish_Set, squish_Set},
    {g::squish_Return, squish_Return},
    {g::object_Magnet, object_Magnet},
    {g::camera_Magnet, camera_Magnet},
    {g::enemy_Alter, enemy_Alter},
    {g::enemy_Movement, enemy_Movement},
    {g::enemy_CreateMatrix, enemy_CreateMatrix},
    {g::enemy_SpriteMatrix, enemy_SpriteMatrix},
    {g::enemy_Shooting_Settings, enemy_Shooting_Settings},
    {g::enemy_Turn, enemy_Turn},
    {g::enemy_Variables, enemy_Variables},
    {g::enemy_Vulnerabilities, enemy_Vulnerabilities},
    {g::conveyor_Variables, conveyor_Variables},
    {g::room_Enter, room_Enter},
    {g::effect, effect},
    {g::hover_Start, hover_Start},
    {g::hover_Update, hover_Update},
    {g::tiles, tiles},
    {g::gui_ResetCollectible, gui_ResetCollectible},
    {g::cartridge_SFX, cartridge_SFX},
    {g::setGUI, setGUI},
    {g::collectibles_Count, collectibles_Count},
    {g::count_Pacifist, count_Pacifist},
    {g::reset_Pacifist, reset_Pacifist},
    {g::clear_Pacifist, clear_Pacifist},
    {g::count_Broke, count_Broke},
    {g::reset_Broke, reset_Broke},
    {g::clear_Broke, clear_Broke},
    {g::reset_StageState, reset_StageState},
    {g::set_StageParameters, set_StageParameters},
    {g::set_Layers, set_Layers},
    {g::camera_SnapToPlayer, camera_SnapToPlayer},
    {g::water_Colour, water_Colour},
    {g::water_Settings, water_Settings},
    {g::water_Speed, water_Speed},
    {g::parallax_VerticalShift, parallax_VerticalShift},
    {g::tutorial_Outcome, tutorial_Outcome},
    {g::angle_Correction, angle_Correction},
    {g::cannon_FireDirection, cannon_FireDirection},
    {g::enemy_RotationOffset, enemy_RotationOffset},
    {g::particles_Rain_Create, particles_Rain_Create},
    {g::particles_Warp_Create, particles_Warp_Create},
    {g::reset_Weather, reset_Weather},
    {g::object_ScreenStartRespawn, object_ScreenStartRespawn},
    {g::inView, inView},
    {g::camera_Demagnetise, camera_Demagnetise},
    {g::sprite_Reset, sprite_Reset},
    {g::pause_Objects, pause_Objects},
    {g::enemy_Sprite, enemy_Sprite},
    {g::enemy_SpriteSize, enemy_SpriteSize},
    {g::object_GarbageCollect, object_GarbageCollect},
    {g::object_Destroy, object_Destroy},
    {g::distance_ToPlayer, distance_ToPlayer},
    {g::collectible_Save, collectible_Save},
    {g::jukebox_Count, jukebox_Count},
    {g::record_Number, record_Number},
    {g::enemy_Damage, enemy_Damage},
    {g::enemy_Death, enemy_Death},
    {g::isInBonusStage, isInBonusStage},
    {g::use_Tilemaps, use_Tilemaps},
    {g::object_BaseVariant, object_BaseVariant},
    {g::clear_Enemy, clear_Enemy},
    {g::object_Attackable, object_Attackable},
    {g::bridgeWheel_Create, bridgeWheel_Create},
    {g::distanceFrom, distanceFrom},
    {g::object_GloballyLoad, object_GloballyLoad},
    {g::particles_StarSpeed, particles_StarSpeed},
    {g::particles_Glide, particles_Glide},
    {g::particles_RosePetals, particles_RosePetals},
    {g::goal_GroundMap, goal_GroundMap},
    {g::minigame_UpdateLives, minigame_UpdateLives},
    {g::minigame_UpdateScore, minigame_UpdateScore},
    {g::attackPillar_Activate, attackPillar_Activate},
    {g::anemometer_Activate, anemometer_Activate},
    {g::grabbyHand_Create, grabbyHand_Create},
    {g::grabbyHand_Move, grabbyHand_Move},
    {g::grabbyHand_Percent, grabbyHand_Percent},
    {g::enemy_FlyingDepth, enemy_FlyingDepth},
    {g::camera_UndoMovement, camera_UndoMovement},
    {g::camera_Unlock, camera_Unlock},
    {g::camera_BringOnScreen, camera_BringOnScreen},
    {g::bell_Activate, bell_Activate},
    {g::target_Move, target_Move},
    {g::overworld_Clear, overworld_Clear},
    {g::overworld_HutToStage, overworld_HutToStage},
    {g::reset_Persistence, reset_Persistence},
    {g::bonus_Activate, bonus_Activate},
    {g::check_SecretRoom, check_SecretRoom},
};

}  // namespace

// Runs once at start-up, before the first room: each function of the file
// becomes a global of its name. The boot script later sets the global
// cutscene to 0, its other role being the flag that a cutscene runs.
KWL_ROUTINE(kwl_GlobalScript_script_objects, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
