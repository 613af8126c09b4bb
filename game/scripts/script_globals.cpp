// The script file script_globals: the game's boot script and the run's
// global defaults, game speed, stage conditions and completion, achievements,
// game-mode utilities, the save-slot preview and small debug and browser
// helpers. Its top-level code publishes each routine as a global method.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// The base frame rate of the game: the multiplier 1 runs it at 60 frames a
// second.
constexpr double kBaseFrameRate = 60.0;

}  // namespace

// function gameSpeed(multiplier = 1)
KWL_ROUTINE(kwl_Script_gameSpeed, 1) {
    Val multiplier = arg(0, 1);
    global[g::ImageGameSpeedMultiplier] = multiplier;
    self[room_speed] = multiplier * kBaseFrameRate;
}

namespace {

// The frame of the boot script: each step of the start-up is one member.
struct Boot : kwl::Frame {
    void Run();
    void ModifierText();
    void RunAndStageScalars();
    void ProgressArrays();
    void MothHutAndMinigames();
    void Tables();
    void DebugAndCutscene();
    void WorldAndFlags();
    void Randomizer();
    void Options();
    void Video();
    void MusicAndPause();
    void Players();
    void Checkpoint();
    void SavePreviews();
    void ViewWaterWeather();
    void StartupRoutines();
    void ShaderUniforms();
};

}  // namespace

// function boot()
KWL_ROUTINE_FRAME(kwl_Script_boot, Boot, 0);

void Boot::Run() {
    Call(fn::surface_depth_disable, true);
    ModifierText();
    global[g::array_Characters][0] = "Duck"_s;
    global[g::array_Characters][1] = "Turtle"_s;
    RunAndStageScalars();
    ProgressArrays();
    MothHutAndMinigames();
    Tables();
    DebugAndCutscene();
    WorldAndFlags();
    Randomizer();
    Options();
    Video();
    MusicAndPause();
    Players();
    Checkpoint();
    SavePreviews();
    ViewWaterWeather();
    StartupRoutines();
    ShaderUniforms();
}

// The translation key of each chaos modifier's name, by modifier id.
void Boot::ModifierText() {
    global[g::modifierText] = -1;
    global[g::modifierText][11] = 10;
    global[g::modifierText][12] = 11;
    global[g::modifierText][13] = 12;
    global[g::modifierText][14] = 13;
    global[g::modifierText][15] = 14;
    global[g::modifierText][16] = 15;
    global[g::modifierText][21] = 16;
    global[g::modifierText][22] = 17;
    global[g::modifierText][31] = 18;
    global[g::modifierText][32] = 19;
    global[g::modifierText][41] = 20;
    global[g::modifierText][42] = 21;
    global[g::modifierText][51] = 22;
    global[g::modifierText][52] = 23;
    global[g::modifierText][53] = 24;
    global[g::modifierText][54] = 25;
    global[g::modifierText][55] = 26;
    global[g::modifierText][61] = 27;
    global[g::modifierText][62] = 28;
    global[g::modifierText][63] = 29;
    global[g::modifierText][71] = 31;
    global[g::modifierText][72] = 32;
    global[g::modifierText][73] = 33;
    global[g::modifierText][74] = 34;
    global[g::modifierText][75] = 35;
    global[g::modifierText][76] = 36;
    global[g::modifierText][77] = 37;
    global[g::modifierText][78] = 38;
    global[g::modifierText][79] = 39;
    global[g::modifierText][80] = 40;
    global[g::modifierText][81] = 41;
    global[g::modifierText][82] = 42;
    global[g::modifierText][83] = 43;
    global[g::modifierText][84] = 44;
    global[g::modifierText][85] = 45;
    global[g::modifierText][86] = 46;
    global[g::modifierText][87] = 47;
    global[g::modifierText][88] = 49;
    global[g::modifierText][89] = 51;
    global[g::modifierText][90] = 52;
    global[g::modifierText][91] = 53;
    global[g::modifierText][92] = 54;
}

void Boot::RunAndStageScalars() {
    global[g::option_Controls_Multiplayer_Order] = 0;
    global[g::scale_Application] = 1;
    global[g::stageNumber] = 1;
    global[g::stageObject] = -1;
    global[g::stageEvent] = 0;
    global[g::bonusNumber] = 1;
    global[g::drawBonus] = 1;
    global[g::isSoulLinked] = 0;
    global[g::SoulLinkTransition] = 0;
    global[g::isPacifist] = 2;
    global[g::isBroke] = 2;
    global[g::overworld_Return] = 0;
    global[g::modifier_Chaos_Active] = -1;
}

// Per-stage records: clears, speedrun times and collectibles.
void Boot::ProgressArrays() {
    for (int i = 99; i >= 0; --i) {
        global[g::array_StageClears_Pacifist][i] = 1;
        global[g::array_StageClears_Broke][i] = 1;
        global[g::array_SpeedrunTimes][i] = 0;
        global[g::array_CloudCoins][i] = 0;
        global[g::array_IsSoulLinked][i] = 0;
    }
    for (int i = 199; i >= 0; --i) global[g::array_StageClears][i] = 0;
    for (int i = 99; i >= 0; --i) {
        for (int j = 4; j >= 0; --j) {
            global[g::array_IsMoonCoin][i][j] = -1;
            global[g::array_MoonCoins][i][j] = 0;
        }
    }
    for (int i = 99; i >= 0; --i) {
        global[g::array_CometCoins][i] = 0;
        for (int j = 4; j >= 0; --j) global[g::array_CometShards][i][j] = 0;
    }
}

void Boot::MothHutAndMinigames() {
    global[g::mothHut] = AssetRef(REF_ROOM, a::m1);
    global[g::mothMode] = -1;
    global[g::mothMode][0] = 0;
    global[g::mothMode][1] = -1;
    global[g::mothMode][2] = -1;
    global[g::mothMode][3] = -1;
    Call(overworld_Clear);
    for (int i = 4; i >= 0; --i) {
        global[g::array_MothHut][i][0] = 0;
        global[g::array_MothHut][i][1] = 5 + 5 * i;
        global[g::array_Minigame][i][0] = 0;
        global[g::array_Minigame][i][1] = 0;
    }
    for (int i = 39; i >= 0; --i) global[g::array_Jukebox][i] = 0;
    for (int i = 98; i >= 0; --i) global[g::array_ActionFigures][i] = 0;
    for (int i = 34; i >= 0; --i) global[g::array_Scoreboard][i] = 0;
    for (int i = 49; i >= 0; --i) global[g::array_Events][i] = 0;
}

// The frame-fraction table and the animation frames.
void Boot::Tables() {
    global[g::FPS] = -1;
    for (int i = 60; i >= 1; --i) global[g::FPS][i] = i / 60.0;
    global[g::frame_Coin] = 0;
    global[g::frame_CorkString] = 0;
    global[g::frame_Water_Ripple] = 0;
    global[g::frame_Waterfall] = -1;
    global[g::frame_Waterfall][2] = 0;
    global[g::frame_Waterfall][1] = 0;
    global[g::frame_Waterfall][0] = 0;
}

void Boot::DebugAndCutscene() {
    global[g::option_Debug] = 0;
    global[g::option_Debug_Camera] = 0;
    global[g::option_Debug_Collision] = 0;
    global[g::option_Debug_FPS] = 0;
    global[g::option_Debug_Hitboxes] = 0;
    global[g::option_Debug_Presentation] = 0;
    global[g::option_Debug_NoPlayer] = 0;
    global[g::achievement_JumpFlag] = 0;
    global[g::activeBucket] = 0;
    global[g::boss_ID] = -4;
    global[g::cutscene] = 0;
    global[g::cutscene_Animation] = 0;
    global[g::cutscene_Cinematic] = 0;
    global[g::cutscene_Skipped] = 0;
    global[g::coins] = 0;
    global[g::coins_Minigame] = 0;
    global[g::coins_Minigame_Collected] = 0;
    global[g::lives_Minigame] = 1;
    global[g::multiplier_Minigame] = 1;
    global[g::timer_Minigame] = 1;
    global[g::colourWheel][9] = 0x7ADDF6;
    global[g::colourWheel][8] = 0x3CA7F0;
    global[g::colourWheel][7] = 0x7676E1;
    global[g::colourWheel][6] = 0xCE799C;
    global[g::colourWheel][5] = 0xBB9E7E;
    global[g::colourWheel][4] = 0xF0EE91;
    global[g::colourWheel][3] = 0x60EEBE;
    global[g::colourWheel][2] = 0x7ADDF6;
    global[g::colourWheel][1] = 0x3CA7F0;
    global[g::colourWheel][0] = 0x7676E1;
}

void Boot::WorldAndFlags() {
    global[g::everythingIsIce] = 0;
    global[g::everythingIsGust] = 0;
    global[g::frameCount] = 0;
    global[g::frameCount_Room] = 0;
    global[g::frameCount_WithoutPauses] = 0;
    global[g::frameCount_ColourWheel] = 0;
    global[g::gravity_Direction] = 1;
    global[g::gravity] = 0.27;
    global[g::HUD_StageNumber] = 0;
    global[g::HUD_MenuType] = -1;
    global[g::HUD_MenuType][0] = ""_s;
    global[g::HUD_MenuType][1] = 9;
    global[g::isBoss] = 0;
    global[g::isBonus] = 0;
    global[g::isBonus_Countdown] = 0;
    global[g::isBonus_TryAgain] = 0;
    global[g::Bonus_Collectibles] = 0;
    global[g::Bonus_Condition] = 0;
    global[g::Bonus_Enemies] = 0;
    global[g::collected_CloudCoins] = 0;
    global[g::collected_CometCoins] = 0;
    global[g::collected_MoonCoins] = 0;
    global[g::collected_SunCoin] = 0;
    global[g::count_Assists] = 0;
    global[g::flag_Crates] = 0;
    global[g::targetPlatform] = 0;
    global[g::dayNight_Time] = 0;
    global[g::enemy_ShadowTeam] = 1;
    global[g::saveFile] = -1;
    global[g::timer_Full] = 0;
    global[g::timer_Part] = 0;
    global[g::timer_Stop] = 0;
    global[g::timer_Reset] = 1;
    global[g::gameplay_Player_Solo] = -1;
    global[g::gameplay_Player_BothAlive] = -1;
    global[g::gameplay_Player_BothDead] = -1;
    global[g::gameplay_Player_Single] = -1;
    global[g::gameplay_Player_Multi] = -1;
    global[g::room_JustStarted] = 1;
    global[g::room_Wrap] = -1;
    global[g::room_Wrap][1] = 0;
    global[g::room_Wrap][2] = 0;
    global[g::room_KillPlane] = 9999;
    global[g::keepActive] = -1;
    global[g::menuDelay] = 0;
    global[g::mode_AutoRun] = 1;
    global[g::mode_Solo] = -1;
    global[g::mode_Chaos] = 0;
    global[g::mode_Randomizer] = 0;
}

// The randomizer's two placement grids, its three lists and its tables.
void Boot::Randomizer() {
    global[g::randomizer_Grid] = -1;
    global[g::randomizer_Grid][0] = Call(fn::ds_grid_create, 2, 1000);
    global[g::randomizer_Grid][1] = Call(fn::ds_grid_create, 2, 1000);
    global[g::randomizer_List_Stages] = Call(fn::ds_list_create);
    global[g::randomizer_List_Bonuses] = Call(fn::ds_list_create);
    global[g::randomizer_List_Music] = Call(fn::ds_list_create);
    Call(randomizer_StageArray);
    Call(randomizer_BonusArray);
    Call(randomizer_ExplorerArray);
    Call(randomizer_ClearGrid);
    global[g::fileSeed] = 0;
    Call(randomizer_SetSeed);
}

// The chaos state and the option defaults, before the settings file.
void Boot::Options() {
    global[g::mode_Minigame] = 0;
    global[g::modifier_Chaos_Forced] = 0;
    global[g::modifier_Chaos_LIGHTNING] = 0;
    global[g::modifier_Chaos_RAIN] = 0;
    global[g::modifier_Chaos_SNOW] = 0;
    global[g::modifier_Chaos_WIND] = 0;
    global[g::modifier_Chaos_SIZE] = 1;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    global[g::modifier_Chaos_SIZE_PLAYER_X] = 1;
    global[g::modifier_Chaos_SIZE_PLAYER_Y] = 1;
    global[g::settingsLoaded] = 0;
    global[g::option_Assist_GameSpeed] = 5;
    global[g::option_Assist_GameSpeedMultiplier] = 1;
    global[g::ImageGameSpeedMultiplier] = 1;
    global[g::option_Assist_Checkpoint_Create] = 0;
    global[g::option_Assist_Heal_Create] = 0;
    global[g::option_Assist_StageSkip] = 0;
    global[g::option_Assist_Infinite_Jump] = 0;
    global[g::option_Assist_Invincibility_Player] = 0;
    global[g::option_Assist_Checkpoint_Remove] = 0;
    global[g::option_Assist_Heal_Remove] = 0;
    global[g::option_Assist_Retry_Remove] = 0;
    global[g::option_Assist_SoulLink] = 0;
    global[g::option_Assist_Death_Collectible] = 0;
    global[g::option_Assist_Death_Enemy] = 0;
    global[g::option_Audio_Master] = 10;
    global[g::option_Audio_Music] = 10;
    global[g::option_Audio_Sound] = 7;
    global[g::option_Chaos_Icons] = 1;
    global[g::option_Chaos_Alerts] = 1;
    global[g::option_Chaos_Capacity] = 3;
    global[g::option_Chaos_Frequency] = 3;
    global[g::option_Controls_Multiplayer] = 0;
    global[g::option_Controls_P1Device] = Call(fn::sign, global[g::targetPlatform]);
    // The handheld flag is read only on a target platform.
    global[g::option_Controls_P2Device] = IsTrue(global[g::targetPlatform]) && Not(Call(input_global_)[on_steam_deck_]);
    global[g::option_Controls_Multiplayer_TagTeam] = 0;
    global[g::option_Controls_ControllerFont] = 0;
    global[g::option_Controls_ControllerFontAuto] = 1;
    global[g::option_Gameplay_Hasty] = 0;
    global[g::option_Gameplay_AutoRetry] = 0;
    global[g::option_Gameplay_Speedrun_Game] = 0;
    global[g::option_Gameplay_Speedrun_Stage] = 0;
    global[g::option_Gameplay_Weather] = 1;
    global[g::option_Gameplay_Shaders] = 1;
    global[g::option_Gameplay_Particles] = 1;
    global[g::option_Gameplay_Flashes] = 1;
    global[g::option_Language] = 0;
    Call(randomizer_DefaultOptions);
}

// Full screen and vertical sync follow the handheld; the window size applies
// only in a window.
void Boot::Video() {
    global[g::option_Video_Fullscreen] = Call(input_global_)[on_steam_deck_];
    global[g::option_Video_Antialiasing] = 0;
    global[g::option_Video_VSync] = Call(input_global_)[on_steam_deck_];
    global[g::option_Gameplay_Screenshake] = 5;
    global[g::option_Video_ScreenSize] = 4;
    Call(menu_ApplySetting, 171, global[g::option_Video_Fullscreen]);
    Call(menu_ApplySetting, 172, global[g::option_Video_VSync]);
    if (Not(global[g::option_Video_Fullscreen])) Call(menu_ApplySetting, 173, global[g::option_Video_ScreenSize]);
}

void Boot::MusicAndPause() {
    global[g::music_Fade] = 1;
    global[g::music_FadeTime] = 0;
    global[g::music_Track] = 0;
    global[g::music_Gain] = 1;
    global[g::parallax_GroundLevel] = 0;
    global[g::pause_Toggle] = -1;
    global[g::pause_All] = 0;
    global[g::pause_Player] = 0;
    global[g::pause_Enemies] = 0;
    global[g::platform_Psychic] = 0;
}

// The two players: the first active and alive, the second inactive and
// counted as dead.
void Boot::Players() {
    for (int i = 1; i >= 0; --i) {
        global[g::controls_Active][i] = 0;
        global[g::controls_Gamepad][i] = -1;
        global[g::controls_Gamepad_Rumble][i] = -1;
        global[g::player_Active][i] = Call(fn::abs, i - 1);
        global[g::player_isDead][i] = i;
        global[g::player_Character][i] = global[g::array_Characters][i];
        global[g::player_MountID][i][0] = -4;
        global[g::player_MountID][i][1] = 0;
        global[g::player_PauseFrames][i] = 0;
        global[g::player_DeathTimer][i] = 0;
    }
    global[g::player_MountTransformation] = 0;
    global[g::player_DiedTogether] = 0;
    global[g::player_LastDamaged][0] = -1;
    global[g::player_LastDamaged][1] = -1;
    global[g::player_Other][1] = AssetRef(REF_OBJECT, 697);
    global[g::player_Other][0] = AssetRef(REF_OBJECT, 698);
    global[g::activePlayers] = 0;
    global[g::player_Door] = -1;
    global[g::player_HP] = 0;
    global[g::player_Door][2] = 0;
    global[g::player_Door][1] = 0;
    global[g::player_Door][0] = 0;
    global[g::player_Door][0] = -1;
}

void Boot::Checkpoint() {
    global[g::player_Return_StageType] = 0;
    global[g::player_Return_Room] = 0;
    global[g::player_Return_X] = 0;
    global[g::player_Return_Y] = 0;
    global[g::player_MagnetID] = -4;
    global[g::player_Warping] = 0;
    global[g::roomWarp] = 0;
    global[g::player_EnteredStage] = 0;
    global[g::player_Checkpoint] = 0;
    global[g::player_Checkpoint_Pacifist] = 0;
    global[g::player_Checkpoint_Broke] = 0;
    global[g::player_Checkpoint_Rain] = 0;
    global[g::player_Checkpoint_Snow] = 0;
    global[g::player_Checkpoint_Time] = 0;
    global[g::player_Checkpoint_WaterLevel_Y] = -1;
    global[g::player_Checkpoint_Wind] = 0;
    global[g::player_Checkpoint_Spotlight] = 0;
    global[g::player_Checkpoint_X] = 0;
    global[g::player_Checkpoint_Y] = 0;
    global[g::player_Checkpoint_Direction] = 1;
    global[g::player_Checkpoint_BackgroundColour] = 0;
    global[g::player_Checkpoint_BacklightIntensity] = 0;
    global[g::player_Checkpoint_Darkness] = 0;
    global[g::player_Checkpoint_Fog] = 0;
    global[g::player_Checkpoint_Lightning] = 0;
    global[g::player_Checkpoint_Stage] = -1;
    global[g::player_Checkpoint_Stage][0] = -4;
    for (int i = 1; i <= 16; ++i) global[g::player_Checkpoint_Stage][i] = 0;
}

// What the file-select cards show of each save slot.
void Boot::SavePreviews() {
    global[g::preload_GameTime] = -1;
    global[g::preload_StageClears] = -1;
    global[g::preload_Players] = -1;
    global[g::preload_CloudCoins] = -1;
    global[g::preload_CometCoins] = -1;
    global[g::preload_MoonCoins] = -1;
    global[g::preload_CometShards] = -1;
    global[g::preload_ActionFigures] = -1;
    global[g::preload_Records] = -1;
    global[g::preload_Scoreboard] = -1;
    global[g::preload_Minigames] = -1;
    global[g::preload_SunCoin] = -1;
    for (int i = 11; i >= 0; --i) {
        global[g::preload_GameTime][i] = 0;
        global[g::preload_StageClears][i] = 0;
        global[g::preload_Players][i] = 0;
        global[g::preload_CloudCoins][i] = 0;
        global[g::preload_CometCoins][i] = 0;
        global[g::preload_MoonCoins][i] = 0;
        global[g::preload_CometShards][i] = 0;
        global[g::preload_ActionFigures][i] = 0;
        global[g::preload_Records][i] = 0;
        global[g::preload_Scoreboard][i] = 0;
        global[g::preload_Minigames][i] = 0;
        global[g::preload_SunCoin][i] = 0;
    }
}

void Boot::ViewWaterWeather() {
    global[g::screenShake_H] = 0;
    global[g::screenShake_V] = 0;
    global[g::trackTime_Stage] = 0;
    global[g::trackTime_Bonus] = 0;
    global[g::view_X] = 0;
    global[g::view_X1] = 0;
    global[g::view_X2] = 0;
    global[g::view_Y] = 0;
    global[g::view_Y1] = 0;
    global[g::view_Y2] = 0;
    global[g::returnEvent] = -4;
    global[g::stageType] = 0;
    global[g::stageType_OnEntry] = 0;
    global[g::water_StartValues] = -1;
    global[g::water_StartValues][3] = 0;
    global[g::water_StartValues][2] = 0;
    global[g::water_StartValues][1] = 0;
    global[g::water_StartValues][0] = 0;
    global[g::water_Speed_H] = 0;
    global[g::water_Speed_V] = 0;
    global[g::water_LevelChanges] = 0;
    global[g::water_Colour_Fade] = 0;
    global[g::waterType_Fill] = -1;
    global[g::waterType_Splash] = -1;
    global[g::waterType_Outline] = -1;
    global[g::waterType_Alpha] = -1;
    global[g::water_Return] = 0;
    global[g::weather_BackgroundColour] = 0;
    global[g::weather_BacklightIntensity] = 1;
    global[g::weather_Darkness] = 0;
    global[g::weather_Fog] = 0;
    global[g::weather_Lightning] = 0;
    global[g::weather_Rain] = 0;
    global[g::weather_Snow] = 0;
    global[g::weather_Spotlight] = 0;
    global[g::weather_Wind] = 0;
    global[g::timer_StaggeredCreation] = 0;
    global[g::timer_Wave_2] = 1;
    global[g::timer_Wave_3] = 1;
    global[g::timer_Wave_4] = 1;
    global[g::timer_Wave_5] = 1;
    global[g::timer_DeactivationWave] = 0;
}

// The start-up routines of the other script files, in the order their
// dependencies need: the character widths measure the filled translations.
void Boot::StartupRoutines() {
    Call(set_Layers);
    Call(water_Colour, 0, 0, 0, 0, 0, 1);
    Call(stage_Conditions);
    Call(defineDefaultControls);
    Call(chaosMode_ApplyModifier, 5);
    Call(gameSpeed);
    Call(language_Array);
    Call(store_CharWidths);
}

// The handle of every uniform the drawing code sets, fetched once.
void Boot::ShaderUniforms() {
    global[g::u_Alpha_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 0), "alpha"_s);
    global[g::u_Colour_DayNight] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 2), "col"_s);
    global[g::u_ConSatBrt_DayNight] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 2), "con_sat_brt"_s);
    global[g::u_Alpha_Wave_Distortion_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 11), "alpha"_s);
    global[g::u_Shift_HueShift] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 5), "shift"_s);
    global[g::u_Colour_Fog] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 4), "fog_colour"_s);
    global[g::u_Intensity_Fog] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 4), "intensity"_s);
    global[g::u_Sat_SaturationBrightness] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 10), "uniform_sat"_s);
    global[g::u_Bright_SaturationBrightness] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 10), "uniform_val"_s);
    global[g::u_Intensity_Light] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 6), "intensity"_s);
    global[g::u_Darkness_Light] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 6), "darkness"_s);
    global[g::u_BorderThickness_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 9), "borderThickness"_s);
    global[g::u_Colour_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 9), "colourIn"_s);
    global[g::u_pixelH_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 9), "pixelH"_s);
    global[g::u_pixelW_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 9), "pixelW"_s);
    global[g::u_pixelH_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 14), "pixelH"_s);
    global[g::u_pixelW_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 14), "pixelW"_s);
    global[g::u_pixelsInX_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 14), "pixelsInX"_s);
    global[g::u_time_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 14), "time"_s);
    global[g::u_time_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 13), "time"_s);
    global[g::u_strength_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 13), "strength"_s);
    global[g::u_pixelsInY_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 13), "pixelsInY"_s);
    global[g::u_time_Wave_Distortion_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 11), "time"_s);
    global[g::u_Position_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 12), "uniform_pos"_s);
    global[g::u_Saturation_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 12), "uniform_sat"_s);
    global[g::u_Brightness_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 12), "uniform_val"_s);
    global[g::u_WaveX_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 12), "uniform_waveX"_s);
    global[g::u_WaveY_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, 12), "uniform_waveY"_s);
}

// function msgbox(a0 .. a8): one debug-console line stamped with the run's
// and the room's frame counts.
KWL_ROUTINE(kwl_Script_msgbox, 9) {
    Val sep = "  |  "_s;
    Call(fn::show_debug_message,
         Call(fn::string, "{0} - {1}{2}{3}{4}{5}{6}{7}{8}{9}{10}{11}{12}{13}{14}{15}{16}{17}{18}{19}"_s,
              global[g::frameCount], global[g::frameCount_Room], sep, arg(0, ""_s), sep, arg(1, ""_s), sep,
              arg(2, ""_s), sep, arg(3, ""_s), sep, arg(4, ""_s), sep, arg(5, ""_s), sep, arg(6, ""_s), sep,
              arg(7, ""_s), sep, arg(8, ""_s)));
}

// function stage_Completion(achievements = 1): what finishing one of the
// special rooms records.
KWL_ROUTINE(kwl_Script_stage_Completion, 1) {
    Val achievements = arg(0, 1);
    Val here = self[room];
    if (Eq(here, a::s61)) {
        Val i = Call(convert_ToStageClearIndex, 61);
        global[g::array_StageClears][i] = 1;
        global[g::array_StageClears][i + 1] = 1;
    } else if (Eq(here, 180)) {
        global[g::array_Events][4] += 1;
        if (Eq(global[g::_platform], "PS"_s) && IsTrue(global[g::_enablePS5])) {
            Call(ps5_uds, "end"_s, "MainGame"_s, "completed"_s, -1);
        }
        if (IsTrue(achievements)) Call(achievement_Update, 7, 0);
    } else if (Eq(here, 195)) {
        if (IsTrue(achievements)) Call(achievement_Update, 19, 0);
    } else if (Eq(here, 197)) {
        if (IsTrue(achievements)) Call(achievement_Update, 25, 0);
    }
}

// function set_StageConditions(n, soulLinked = 0, noCoin = 0): one more moon
// coin of stage n; the first call of a stage sets its soul link.
KWL_ROUTINE(kwl_Script_set_StageConditions, 3) {
    Val n = arg(0);
    Val soulLinked = arg(1, 0);
    Val noCoin = arg(2, 0);
    if (Ne(n, self[stage])) {
        self[stage] = n;
        self[moonCoinNumber] = 0;
    }
    n -= 1;
    if (Not(self[moonCoinNumber])) global[g::array_IsSoulLinked][n] = soulLinked;
    if (Not(noCoin)) global[g::array_IsMoonCoin][n][self[moonCoinNumber]] = 0;
    self[moonCoinNumber] += 1;
}

namespace {

// The moon coins and soul link of each stage, in stage order; a stage with
// no entry (0 coins, not linked, not last) is skipped.
struct StageFacts {
    int coins;       // moon coins; 0 with noCoin for the last two stages
    bool soulLinked;
    bool noCoin;     // one call that describes no coin
};
constexpr StageFacts kSkip = {0, false, false};
constexpr StageFacts kStages[60] = {
    {3, false, false}, {3, false, false}, {3, false, false}, {2, false, false}, {3, false, false},  // 1-5
    {2, false, false}, {2, false, false}, kSkip,             {1, true, false},  {2, false, false},  // 6-10
    {2, false, false}, {2, false, false}, {2, false, false}, {3, false, false}, {3, false, false},  // 11-15
    {3, false, false}, {2, false, false}, kSkip,             {1, true, false},  {2, false, false},  // 16-20
    {1, false, false}, {3, false, false}, {3, false, false}, {2, false, false}, {5, false, false},  // 21-25
    {1, true, false},  {2, false, false}, {3, false, false}, {2, false, false}, {2, false, false},  // 26-30
    {2, false, false}, {2, false, false}, {2, false, false}, kSkip,             {1, true, false},   // 31-35
    {3, false, false}, {2, false, false}, {2, false, false}, {2, false, false}, {2, false, false},  // 36-40
    kSkip,             {1, true, false},  kSkip,             {1, false, false}, {1, false, false},  // 41-45
    {1, false, false}, {1, false, false}, {1, false, false}, {1, false, false}, {1, true, false},   // 46-50
    {1, true, false},  {1, true, false},  {1, true, false},  {1, true, false},  {1, true, false},   // 51-55
    {1, true, false},  {1, true, false},  {1, true, false},  {1, true, true},   {1, true, true},    // 56-60
};

}  // namespace

// function stage_Conditions(): the fixed moon coins and soul links of every
// stage, described one coin at a time.
KWL_ROUTINE(kwl_Script_stage_Conditions, 0) {
    self[stage] = 0;
    for (int s = 1; s <= 60; ++s) {
        const StageFacts& facts = kStages[s - 1];
        for (int c = 0; c < facts.coins; ++c) {
            Call(set_StageConditions, s, c == 0 && facts.soulLinked ? 1 : 0, facts.noCoin ? 1 : 0);
        }
    }
}

// function game_Preload(): every slot's preview for the file-select screen.
KWL_ROUTINE(kwl_Script_game_Preload, 0) {
    for (int i = 0; i <= 11; ++i) global[g::preload_SaveFile][i] = Call(game_Load, i, 1);
    Call(randomizer_SetSeed);
}

// function get_CallStack(): the current call stack on the debug console,
// deepest entry first.
KWL_ROUTINE(kwl_Script_get_CallStack, 0) {
    Val stack = Call(fn::debug_get_callstack);
    if (Not(Call(fn::is_array, stack))) stack = Call(fn::array_create, 0);
    for (Val i = Call(fn::array_length, stack) - 1; Ge(i, 1); i -= 1) {
        Call(msgbox, Call(fn::string, "CALLSTACK {0}"_s, i), stack[i]);
    }
}

// function browser_URL(url): a web page in the system's browser.
KWL_ROUTINE(kwl_Script_browser_URL, 1) {
    Val url = arg(0);
    Call(sound_Menu, 366);
    // Only web pages leave the game: an address that names a file, a program
    // or any other scheme is not handed to the system.
    Val scheme = IsString(url) ? Call(fn::string_lower, Call(fn::string_copy, url, 1, 8)) : Val(""_s);
    if (Eq(Call(fn::string_copy, scheme, 1, 7), "http://"_s) || Eq(scheme, "https://"_s)) {
        Call(fn::url_open, url);
    } else {
        Call(fn::show_debug_message, "browser_URL: only http and https addresses are opened"_s);
    }
}

// function events_Unlock(): the story events a warp skips past.
KWL_ROUTINE(kwl_Script_events_Unlock, 0) {
    global[g::array_Events][8] = 2;
    global[g::array_Events][4] = 1;
    global[g::array_Events][5] = 1;
    global[g::array_Events][6] = 1;
    global[g::array_Events][7] = 1;
}

// function minigame_Set(minigameMode): enters or leaves a minigame; a new
// mode starts the room again under it.
KWL_ROUTINE(kwl_Script_minigame_Set, 1) {
    Val minigameMode = arg(0);
    if (Ne(global[g::mode_Minigame], minigameMode)) {
        global[g::mode_Minigame] = minigameMode;
        Call(fn::room_restart);
    }
    global[g::lives_Minigame] = 1;
    if (Eq(minigameMode, 5)) {
        global[g::timer_Minigame] = 1500;
    } else {
        global[g::lives_Minigame] = 4;
    }
}

// function achievement_Update(number, save = 1): reports an achievement to
// the store services and marks it on the scoreboard, saving once.
KWL_ROUTINE(kwl_Script_achievement_Update, 2) {
    Val number = arg(0);
    Val save = arg(1, 1);
    if (IsTrue(global[g::steam_enabled]) && IsTrue(global[g::steam_api])) {
        Call(fn::extension_stubfunc_real, Call(fn::string, number));
    }
    if (IsTrue(global[g::gog_enabled]) && IsTrue(global[g::gog_api])) {
        Call(fn::show_debug_message, "TEST 1"_s);
        if (IsTrue(global[g::gog_achv_init])) {
            Call(fn::show_debug_message, "TEST 2"_s);
            CallExtension("GOG_Stats_SetAchievement", Call(fn::string, number));
            CallExtension("GOG_Stats_StoreStatsAndAchievements");
        }
    }
    Call(achv_unlock, number);
    number -= 1;
    if (Ne(global[g::array_Scoreboard][number], 2)) {
        global[g::array_Scoreboard][number] = 2;
        if (IsTrue(save)) Call(game_Save, undefined, undefined, 1);
    }
}

// function imageSpeed_Scale(speed = 1, pausable = 0)
KWL_ROUTINE(kwl_Script_imageSpeed_Scale, 2) {
    Val speed = arg(0, 1);
    Val pausable = arg(1, 0);
    if (IsTrue(pausable) && IsTrue(global[g::pause_All])) {
        Return(0);
        return;
    }
    Return(global[g::ImageGameSpeedMultiplier] * speed);
}

// function convert_ToStageClearIndex(stageIndex = 1): the first of a stage's
// two stage-clear entries.
KWL_ROUTINE(kwl_Script_convert_ToStageClearIndex, 1) {
    Val stageIndex = arg(0, 1);
    Return((stageIndex - 1) * 2);
}

// function isOverworldRoom(roomIndex = room)
KWL_ROUTINE(kwl_Script_isOverworldRoom, 1) {
    Val roomIndex = arg(0, self[room]);
    for (int overworld : {124, 144, 145, 146, 147, 162, 163, 179}) {
        if (Eq(roomIndex, overworld)) {
            Return(1);
            return;
        }
    }
    Return(0);
}

// ---- routines of this file that other areas own; their least form ----

// function chaosMode_ApplyModifier(count = 0, keep = 0): with a count, the
// active list becomes that many empty slots; the forced modifier takes slot 0.
KWL_ROUTINE(kwl_Script_chaosMode_ApplyModifier, 2) {
    Val count = arg(0, 0);
    if (IsTrue(count)) {
        for (Val c = count - 1; Ge(c, 0); c -= 1) {
            global[g::modifier_Chaos_Active][c][1] = 0;
            global[g::modifier_Chaos_Active][c][0] = 0;
        }
    }
    if (IsTrue(global[g::modifier_Chaos_Forced])) global[g::modifier_Chaos_Active][0][0] = global[g::modifier_Chaos_Forced];
}

// function game_Save(a = 0, b = 1, c = 0): the slot writer comes with the
// save scripts.
KWL_ROUTINE(kwl_Script_game_Save, 3) {}

// function game_Load(slot, preview): 1 when the slot's save file is there,
// 0 when the slot has none.
KWL_ROUTINE(kwl_Script_game_Load, 2) {
    Val slot = arg(0);
    Return(IsTrue(Call(fn::file_exists, Call(fn::string, "Save{0}.save"_s, slot + 1))) ? 1 : 0);
}

// function randomizer_ClearGrid(grid = -1)
KWL_ROUTINE(kwl_Script_randomizer_ClearGrid, 1) {
    Val grid = arg(0, -1);
    if (Eq(grid, -1)) {
        Call(fn::ds_grid_set, global[g::randomizer_Grid][0], 0, 0, -9999);
        Call(fn::ds_grid_set, global[g::randomizer_Grid][1], 0, 0, -9999);
    } else {
        Call(fn::ds_grid_set, global[g::randomizer_Grid][grid], 0, 0, -9999);
    }
}

// function randomizer_DefaultOptions()
KWL_ROUTINE(kwl_Script_randomizer_DefaultOptions, 0) {
    global[g::option_Randomizer_Explorer] = 0;
    global[g::option_Randomizer_Order_Bonuses] = 1;
    global[g::option_Randomizer_Order_Stages] = 1;
    global[g::option_Randomizer_Position_Collectibles] = 1;
    global[g::option_Randomizer_Position_Enemies] = 1;
    global[g::option_Randomizer_Position_Warps] = 1;
    global[g::option_Randomizer_Music] = 1;
}

// function randomizer_SetSeed(seed = 10000)
KWL_ROUTINE(kwl_Script_randomizer_SetSeed, 1) {
    Val seed = arg(0, 10000);
    global[g::fileSeed] = seed;
    Return(seed);
}

// function randomizer_StageArray(): the stage order and its unshuffled copy;
// the order table comes with the randomizer.
KWL_ROUTINE(kwl_Script_randomizer_StageArray, 0) {
    global[g::array_StageID] = Call(fn::array_create, 0);
    global[g::array_StageID_Shuffled] = Call(fn::array_create, 0);
}

// function randomizer_BonusArray()
KWL_ROUTINE(kwl_Script_randomizer_BonusArray, 0) {
    global[g::array_BonusID] = Call(fn::array_create, 0);
    global[g::array_BonusID_Shuffled] = Call(fn::array_create, 0);
}

// function randomizer_ExplorerArray(): the stages, then the bonus rooms, and
// a copy.
KWL_ROUTINE(kwl_Script_randomizer_ExplorerArray, 1) {
    global[g::array_ExplorerID] = Call(fn::array_create, 0);
    global[g::array_ExplorerID_Shuffled] = Call(fn::array_create, 0);
    Val stages = global[g::array_StageID];
    Val bonuses = global[g::array_BonusID];
    Val n = 0;
    for (Val i = 0; Lt(i, Call(fn::array_length, stages)); i += 1) {
        global[g::array_ExplorerID][n] = stages[i];
        global[g::array_ExplorerID_Shuffled][n] = stages[i];
        n += 1;
    }
    for (Val i = 0; Lt(i, Call(fn::array_length, bonuses)); i += 1) {
        global[g::array_ExplorerID][n] = bonuses[i];
        global[g::array_ExplorerID_Shuffled][n] = bonuses[i];
        n += 1;
    }
}

// ---- the file's top-level code ----

namespace {

// The file's routines in the order the file defines them, each published as
// a global method bound to the global object.
struct Binding {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Binding kBindings[] = {
    {g::gameSpeed, kwl_Script_gameSpeed},
    {g::boot, kwl_Script_boot},
    {g::msgbox, kwl_Script_msgbox},
    {g::stage_Completion, kwl_Script_stage_Completion},
    {g::stage_Conditions, kwl_Script_stage_Conditions},
    {g::set_StageConditions, kwl_Script_set_StageConditions},
    {g::game_Save, kwl_Script_game_Save},
    {g::game_Load, kwl_Script_game_Load},
    {g::game_Preload, kwl_Script_game_Preload},
    {g::get_CallStack, kwl_Script_get_CallStack},
    {g::browser_URL, kwl_Script_browser_URL},
    {g::chaosMode_ApplyModifier, kwl_Script_chaosMode_ApplyModifier},
    {g::events_Unlock, kwl_Script_events_Unlock},
    {g::randomizer_ClearGrid, kwl_Script_randomizer_ClearGrid},
    {g::randomizer_DefaultOptions, kwl_Script_randomizer_DefaultOptions},
    {g::randomizer_SetSeed, kwl_Script_randomizer_SetSeed},
    {g::randomizer_StageArray, kwl_Script_randomizer_StageArray},
    {g::randomizer_BonusArray, kwl_Script_randomizer_BonusArray},
    {g::randomizer_ExplorerArray, kwl_Script_randomizer_ExplorerArray},
    {g::minigame_Set, kwl_Script_minigame_Set},
    {g::achievement_Update, kwl_Script_achievement_Update},
    {g::imageSpeed_Scale, kwl_Script_imageSpeed_Scale},
    {g::convert_ToStageClearIndex, kwl_Script_convert_ToStageClearIndex},
    {g::isOverworldRoom, kwl_Script_isOverworldRoom},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_globals, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.routine);
}

// ---- room frames, chaos checks, the screen transition, totals: least forms
// the stage manager relies on ----

// function room_FirstFrame(useFrameCount = false, frames = 1, allowNegative = false):
// the room's (or the game's) frame counter is below frames.
KWL_ROUTINE(kwl_Script_room_FirstFrame, 3) {
    Val counter = global[g::frameCount_Room];
    if (IsTrue(arg(0, false))) counter = global[g::frameCount];
    Val frames = arg(1, 1);
    if (Lt(counter, 0)) {
        Return(IsTrue(arg(2, false)));
        return;
    }
    Return(Lt(counter, frames));
}

// function room_JustStarted(useGlobalCounter = 0, frames = 30, allowNegative = 1).
KWL_ROUTINE(kwl_Script_room_JustStarted, 3) {
    Return(Call(room_FirstFrame, arg(0, 0), arg(1, 30), arg(2, 1)));
}

// function modifier_Check(id): 1 when the chaos modifier is active, else -1.
KWL_ROUTINE(kwl_Script_modifier_Check, 1) {
    Return(-1);
    if (Eq(global[g::modifier_Chaos_Active][0], 0)) return;
    for (auto hud : With(AssetRef(REF_OBJECT, 437))) {
        for (Val n = global[g::option_Chaos_Capacity] - 1; Ge(n, 0); n -= 1) {
            if (Eq(global[g::modifier_Chaos_Active][n], arg(0))) {
                Return(1);
                return;
            }
        }
    }
}

// function screenTransition(closing = 30, opening = 30, pause = 6, ...): a new
// screen transition in place of the one on screen; gives its id.
KWL_ROUTINE(kwl_Script_screenTransition, 16) {
    for (auto old : With(AssetRef(REF_OBJECT, 442))) Call(fn::instance_destroy);
    Val made = Call(fn::instance_create_depth, 0, 0, -10000, AssetRef(REF_OBJECT, 442));
    Of(made)[transitionTime][0] = arg(0, 30);
    Of(made)[transitionTime][1] = arg(1, 30);
    Of(made)[transitionPause] = arg(2, 6);
    Of(made)[transitionSprite][0] = arg(3, AssetRef(REF_SPRITE, 2301));
    Of(made)[transitionSprite][1] = arg(4, AssetRef(REF_SPRITE, 2301));
    Of(made)[transitionFrame][0] = arg(5, 0);
    Of(made)[transitionFrame][1] = arg(6, 0);
    Of(made)[transitionDir][0] = arg(7, 0);
    Of(made)[transitionDir][1] = arg(8, 0);
    Of(made)[isActive] = arg(11, 0);
    Return(made);
}

// function randomizer_Shuffle(warps, collectibles, enemies): re-places the
// room's warps, collectibles and enemies; it comes with the randomizer.
KWL_ROUTINE(kwl_Script_randomizer_Shuffle, 3) {}

// function game_Totals(mode = 0): the caller's totals over the stages, from
// the save arrays.
KWL_ROUTINE(kwl_Script_game_Totals, 1) {
    self[total_Clears] = 0;
    self[total_FullClears] = 0;
    self[total_CloudCoins] = 0;
    self[total_CometCoins] = 0;
    self[total_MoonCoins] = 0;
    self[remaining_MoonCoins] = 0;
}
