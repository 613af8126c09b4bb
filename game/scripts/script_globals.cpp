// The script file script_globals: the game's boot script and the run's
// global defaults, game speed, stage conditions and completion, achievements,
// game-mode utilities, the save-slot preview and small debug and browser
// helpers. Its top-level code publishes each routine as a global method.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

using game::assets::kBonusCondition_Default;
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::kShaderAlpha;
using game::assets::kShaderDayNight;
using game::assets::kShaderFog;
using game::assets::kShaderHueShift;
using game::assets::kShaderLight;
using game::assets::kShaderOutline;
using game::assets::kShaderSaturationBrightness;
using game::assets::kShaderWave;
using game::assets::kShaderWaveDistortion;
using game::assets::kShaderWaveDistortionAlpha;
using game::assets::kShaderWaveDistortionIce;
using game::assets::kSoundPromptType;
using game::assets::kSpriteTransitionRetry;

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
    global[g::option_Controls_P1Device] = Sign(global[g::targetPlatform]);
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
        global[g::player_Active][i] = Abs(i - 1);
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
    global[g::player_Other][1] = AssetRef(REF_OBJECT, kPlayerOne);
    global[g::player_Other][0] = AssetRef(REF_OBJECT, kPlayerTwo);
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
    global[g::u_Alpha_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderAlpha), "alpha"_s);
    global[g::u_Colour_DayNight] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderDayNight), "col"_s);
    global[g::u_ConSatBrt_DayNight] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderDayNight), "con_sat_brt"_s);
    global[g::u_Alpha_Wave_Distortion_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionAlpha), "alpha"_s);
    global[g::u_Shift_HueShift] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderHueShift), "shift"_s);
    global[g::u_Colour_Fog] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderFog), "fog_colour"_s);
    global[g::u_Intensity_Fog] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderFog), "intensity"_s);
    global[g::u_Sat_SaturationBrightness] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderSaturationBrightness), "uniform_sat"_s);
    global[g::u_Bright_SaturationBrightness] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderSaturationBrightness), "uniform_val"_s);
    global[g::u_Intensity_Light] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderLight), "intensity"_s);
    global[g::u_Darkness_Light] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderLight), "darkness"_s);
    global[g::u_BorderThickness_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderOutline), "borderThickness"_s);
    global[g::u_Colour_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderOutline), "colourIn"_s);
    global[g::u_pixelH_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderOutline), "pixelH"_s);
    global[g::u_pixelW_Outline] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderOutline), "pixelW"_s);
    global[g::u_pixelH_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWave), "pixelH"_s);
    global[g::u_pixelW_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWave), "pixelW"_s);
    global[g::u_pixelsInX_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWave), "pixelsInX"_s);
    global[g::u_time_Wave] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWave), "time"_s);
    global[g::u_time_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortion), "time"_s);
    global[g::u_strength_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortion), "strength"_s);
    global[g::u_pixelsInY_Wave_Distortion] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortion), "pixelsInY"_s);
    global[g::u_time_Wave_Distortion_Alpha] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionAlpha), "time"_s);
    global[g::u_Position_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionIce), "uniform_pos"_s);
    global[g::u_Saturation_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionIce), "uniform_sat"_s);
    global[g::u_Brightness_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionIce), "uniform_val"_s);
    global[g::u_WaveX_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionIce), "uniform_waveX"_s);
    global[g::u_WaveY_Wave_Distortion_Ice] = Call(fn::shader_get_uniform, AssetRef(REF_SHADER, kShaderWaveDistortionIce), "uniform_waveY"_s);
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
    namespace a = game::assets;
    for (int overworld : {a::w1, a::w3, a::w2, a::w4, a::w5, a::w7, a::w8, a::w6}) {
        if (Eq(roomIndex, overworld)) {
            Return(1);
            return;
        }
    }
    Return(0);
}

// ---- day and night keys ----

namespace {

// One key of the day/night cycle: a colour (0 to 255 each) and the shading
// parameters handed to the day/night shader.
struct DayNightKey {
    double r, g, b, con, sat, brt, popS, popT;
};

// The fixed keys between the object's own key at the start and at the end
// of the cycle. Some rows repeat; the cycle passes through them twice.
constexpr DayNightKey kDayNightKeys[] = {
    {140, 145, 255, 1.7, 1, 0.3, 1.2, 0.77},   {110, 115, 195, 1.6, 1, 0.2, 1.5, 0.77},
    {255, 205, 185, 1.1, 1, 0.05, 0, 0},       {215, 150, 165, 1.5, 1, 0.2, 0.2, 0},
    {145, 135, 195, 1.6, 1, 0.2, 1.5, 0.77},   {10, 80, 220, 1.5, 1, 0.1, 2, 0.75},
    {10, 70, 200, 0.7, 0.6, 0, 2.5, 0.67},     {255, 255, 255, 1, 1, 0, 0, 1},
    {245, 235, 245, 1, 1, 0, 0, 1},            {195, 195, 240, 1.1, 1, 0, 0.25, 0.4},
    {215, 150, 165, 1.5, 1, 0.2, 0.2, 0},      {255, 170, 200, 1.1, 1.2, 0.05, 0.1, 0},
    {230, 207, 255, 1.25, 1, 0.1, 0.25, 1},    {190, 167, 215, 1.1, 1, 0.05, 0, 0},
    {235, 210, 255, 1, 1.1, 0, 0.33, 0.66},    {225, 200, 255, 1.1, 1.2, 0, 0.66, 0.66},
    {200, 175, 255, 1.25, 1.5, 0, 1, 0.66},    {255, 205, 170, 1.35, 1, 0.1, 0.15, 1},
    {200, 230, 255, 0.96, 1.2, -0.05, 0, 0},   {150, 135, 185, 1.5, 1.25, 0.25, 0.15, 0},
    {150, 135, 185, 1.3, 1, 0.25, 0.15, 0},    {200, 200, 240, 1.3, 1.25, 0.12, 0.05, 0},
    {255, 200, 215, 1.35, 1, 0.15, 0, 0},      {165, 155, 215, 1.6, 1, 0.2, 1.5, 0.77},
    {230, 180, 255, 1.08, 1, 0.02, 0, 0},      {255, 200, 215, 1.35, 1, 0.15, 0, 0},
    {230, 207, 255, 1.25, 1, 0.1, 0.25, 1},    {150, 135, 185, 1.5, 1.25, 0.25, 0.15, 0},
    {255, 205, 170, 1.35, 1, 0.1, 0.15, 1},    {200, 200, 240, 1.3, 1.25, 0.12, 0.05, 0},
    {190, 195, 255, 1.2, 1, 0, 1, 0.77},       {220, 220, 220, 1.1, 1, 0, 0, 0},
    {220, 205, 255, 1.1, 1, 0, 0.15, 0},
};
static_assert(sizeof(kDayNightKeys) / sizeof(kDayNightKeys[0]) == 33);

}  // namespace

// function scr_SetDayNight(): the key table of the day/night object, from
// its own key round the fixed keys and back; neutral while the day/night
// time is 0.
KWL_ROUTINE(kwl_Script_scr_SetDayNight, 0) {
    Val time = global[g::dayNight_Time];
    self[color] = -1;
    self[color][0][0] = undefined;
    if (Eq(time, 0)) {
        self[colour_r] = 255;
        self[colour_g] = 255;
        self[colour_b] = 255;
        self[con] = 1;
        self[sat] = 1;
        self[brt] = 0;
        self[popS] = 0;
        self[popT] = 1;
    }
    Call(scr_add_key_time, self[colour_r], self[colour_g], self[colour_b], self[con], self[sat], self[brt], self[popS], self[popT]);
    for (const DayNightKey& k : kDayNightKeys) Call(scr_add_key_time, k.r, k.g, k.b, k.con, k.sat, k.brt, k.popS, k.popT);
    Call(scr_add_key_time, self[colour_r], self[colour_g], self[colour_b], self[con], self[sat], self[brt], self[popS], self[popT]);
    self[number_of_key_times] = Call(fn::array_height_2d, self[color]) - 1;
}

// function scr_add_key_time(r, g, b, con, sat, brt, popS, popT): one more
// row of the key table; the first row replaces the emptied table's marker.
KWL_ROUTINE(kwl_Script_scr_add_key_time, 8) {
    Val i = 0;
    if (Not(Call(fn::is_undefined, self[color][0][0]))) i = Call(fn::array_height_2d, self[color]);
    Val rgb = Call(fn::array_create, 3);
    rgb[0] = arg(0) / 255;
    rgb[1] = arg(1) / 255;
    rgb[2] = arg(2) / 255;
    self[color][i] = rgb;
    Val shading = Call(fn::array_create, 5);
    for (int k = 0; k < 5; ++k) shading[k] = arg(3 + k);
    self[con_sat_brt][i] = shading;
}

// ---- screen transitions ----

// function screenTransition(timeIn = 30, timeOut = 30, pause = 6, spriteIn,
// spriteOut, frameIn = 0, frameOut = 0, dirIn = 0, dirOut = 0, moveIn = 0,
// moveOut = 0, phase = 0, alphaFade = 0, target = pPlayer, fadeMusic = -1,
// alphaOut = 1): replaces any running transition with a new one and returns
// it; the caller sets the warp on it.
KWL_ROUTINE(kwl_Script_screenTransition, 16) {
    Val timeIn = arg(0, 30);
    Val timeOut = arg(1, 30);
    Val pause = arg(2, 6);
    Val spriteIn = arg(3, AssetRef(REF_SPRITE, kSpriteTransitionRetry));
    Val spriteOut = arg(4, AssetRef(REF_SPRITE, kSpriteTransitionRetry));
    Val frameIn = arg(5, 0);
    Val frameOut = arg(6, 0);
    Val dirIn = arg(7, 0);
    Val dirOut = arg(8, 0);
    Val moveIn = arg(9, 0);
    Val moveOut = arg(10, 0);
    Val phase = arg(11, 0);
    Val alphaFade = arg(12, 0);
    Val target = arg(13, AssetRef(REF_OBJECT, a::pPlayer));
    Val fade = arg(14, -1);
    Val alphaOut = arg(15, 1);
    if (IsTrue(Call(fn::instance_exists, a::oGUI_ScreenTransition))) {
        for (auto old : With(a::oGUI_ScreenTransition)) Call(object_Destroy, undefined, 1);
    }
    Val created = Call(fn::instance_create_layer, -9999, -9999, "Screen"_s, a::oGUI_ScreenTransition);
    for (auto t : With(created)) {
        self[depth] -= 300;
        self[isActive] = phase;
        self[fadeMusic] = fade;
        self[transition][0] = spriteIn;
        self[transitionAlpha][0] = Ne(dirIn, 0);
        self[transitionDir][0] = dirIn;
        self[transitionFrame][0] = frameIn;
        self[transitionMove][0] = moveIn;
        self[transitionTime][0] = timeIn - 2;
        self[transitionAlphaFade][0] = alphaFade;
        self[transitionPause] = pause;
        self[transition][1] = spriteOut;
        self[transitionAlpha][1] = alphaOut;
        self[transitionDir][1] = dirOut;
        self[transitionFrame][1] = frameOut;
        self[transitionMove][1] = moveOut;
        self[transitionTime][1] = timeOut - 2;
        self[transitionAlphaFade][1] = alphaFade;
        // The bonus-mask kinds ease faster unless the hasty option keeps the
        // object's own ease.
        if ((Eq(dirIn, 4) || Eq(dirIn, 5)) && Not(global[g::option_Gameplay_Hasty])) {
            self[transitionWarpEase][0] = 0.125;
            self[transitionWarpEase][1] = 0.125;
        }
        for (auto player : With(target)) {
            if (IsTrue(self[isPlayer])) {
                Of(other)[transitionTarget] = self[object_index];
                break;
            }
        }
    }
    Return(created);
}

namespace {

// The drawing origin of every kind: the middle of the 320 x 180 view.
constexpr double kOriginX = 160;
constexpr double kOriginY = 90;
// How far the slides travel: the view's width and height and a margin.
constexpr double kSlideH = 340;
constexpr double kSlideV = 200;

using game::assets::w1;
using game::assets::w2;
using game::assets::w3;
using game::assets::w4;
using game::assets::w5;
using game::assets::w6;
using game::assets::w7;
using game::assets::w8;

// The marker a warp between two overworld rooms places the player at.
struct OverworldMarker {
    int warp;  // the room warped to
    int from;  // the room left
    int marker;
};
constexpr OverworldMarker kOverworldMarkers[] = {
    {w1, w2, 132543}, {w1, w5, 132435}, {w1, w6, 132434}, {w1, w8, 132544},
    {w2, w1, 135742}, {w2, w3, 135743},
    {w3, w2, 135575}, {w3, w4, 135574}, {w3, w7, 135569},
    {w4, w3, 135890}, {w4, w5, 135891},
    {w5, w1, 136126}, {w5, w4, 136119},
    {w6, w1, 143619}, {w6, w7, 143620},
    {w7, w3, 139188}, {w7, w6, 139168}, {w7, w8, 139169},
    {w8, w1, 139288}, {w8, w7, 139274},
};

}  // namespace

// function screenTransition_tInit_In(): prepares the covering half.
KWL_ROUTINE(kwl_Script_screenTransition_tInit_In, 0) {
    Val h = self[isActive];
    Val kind = self[transitionDir][h];
    if (Eq(kind, 0)) {
        self[tBonusMask] = 0;
        self[tShapeMask] = 0;
        self[drawOffset] = 0;
        self[drawOffset_X] = kOriginX;
        self[drawOffset_Y] = kOriginY;
    } else if (Eq(kind, 1)) {
        self[drawOffset] = 1;
        self[drawOffset_X] = kOriginX;
        self[drawOffset_Y] = kOriginY;
        self[tDistance] = kSlideH;
        self[progressX] -= self[transitionMove][h] * kSlideH;
    } else if (Eq(kind, 2)) {
        self[drawOffset] = 1;
        self[drawOffset_X] = kOriginX;
        self[drawOffset_Y] = kOriginY;
        self[tDistance] = kSlideV;
        self[progressY] -= self[transitionMove][h] * kSlideV;
    } else if (Eq(kind, 6)) {
        self[tBonusMask] = 0;
        self[tShapeMask] = 6;
        self[drawOffset] = 0;
        self[image_xscale] = self[tShapeMax];
        self[image_yscale] = self[tShapeMax];
    } else if (Eq(kind, 3) || Eq(kind, 4) || Eq(kind, 5) || Eq(kind, 7)) {
        if (Eq(kind, 4) || Eq(kind, 5)) {
            self[tBonusMask] = kind;
            for (auto prompt : With(a::oGUI_ButtonPrompt)) {
                self[promptType] = AssetRef(REF_SOUND, kSoundPromptType);
                self[promptTimer] = 60;
            }
        }
        self[tShapeMask] = 0;
        self[drawOffset] = 0;
        self[image_xscale] = 0.8;
        self[image_yscale] = 0.8;
    }
    if (Eq(self[transitionAlphaFade][h], 0)) {
        self[drawAlpha] = self[transitionAlpha][h];
    } else {
        self[drawAlpha] = 0;
    }
    self[drawIndex] = self[transitionFrame][h];
    self[drawSprite] = self[transition][h];
    self[tTimeRemaining] = self[transitionTime][h];
    Val t = Clamp(self[tTimeRemaining] - 1, 1, 9999);
    // The cover reaches the opacity the hold shows: the uncovering half's.
    self[tAlphaPerFrame] = self[transitionAlpha][1] / t;
    self[tDistancePerFrame] = self[tDistance] / t;
    self[tInit] = 1;
}

// function screenTransition_tInit_Out(warpOnly = 0): makes the pending warp
// once, then (unless only the warp was asked for) prepares the uncovering
// half.
KWL_ROUTINE(kwl_Script_screenTransition_tInit_Out, 1) {
    Val warpOnly = arg(0, 0);
    if (Gt(self[warp], -1) && Not(self[warpCount])) {
        self[warpCount] += 1;
        if (Eq(self[warp], a::m0) || Eq(self[warp], a::sTitle)) Call(reset_Minigame);
        // The marker its caller named (the ruined hut's exit names the one
        // play resumes at) stays when the table has none for this pair:
        // cleared, the arrival would fall back to a start the map lacks and
        // leave the token off the map.
        const Val named = self[owMarker];
        self[owMarker] = -4;
        if (IsTrue(Call(isOverworldRoom, self[warp]))) {
            Call(music_Pause);
            for (const OverworldMarker& m : kOverworldMarkers) {
                if (Eq(self[warp], m.warp) && Eq(self[room], m.from)) self[owMarker] = m.marker;
            }
            if (Eq(self[owMarker], -4)) self[owMarker] = named;
        }
        Call(music_FocusLayer, 0, 0);
        Call(WarpTo, self[warp], self[returnX], self[returnY], self[bonus], self[returnRoom], undefined);
        self[warp] = -1;
    }
    if (IsTrue(warpOnly)) {
        Return(warpOnly);
        return;
    }
    if (Gt(self[fadeMusic], -1)) Call(music_Fade, self[fadeMusic], 0, 1, undefined);
    Val h = self[isActive];
    Val kind = self[transitionDir][h];
    if (Eq(kind, 0)) {
        self[tBonusMask] = 0;
        self[tShapeMask] = 0;
        self[drawOffset] = 0;
        self[drawOffset_X] = kOriginX;
        self[drawOffset_Y] = kOriginY;
        self[image_xscale] = 1;
        self[image_yscale] = 1;
    } else if (Eq(kind, 1) || Eq(kind, 2)) {
        self[tShapeMask] = 0;
        self[drawOffset] = 1;
        self[drawOffset_X] = kOriginX;
        self[drawOffset_Y] = kOriginY;
        self[tDistance] = Eq(kind, 1) ? kSlideH : kSlideV;
        self[image_xscale] = 1;
        self[image_yscale] = 1;
    } else if (Eq(kind, 3) || Eq(kind, 4) || Eq(kind, 5) || Eq(kind, 7)) {
        self[tBonusMask] = 0;
        self[tShapeMask] = 0;
        self[image_xscale] = self[tWarpMax];
        self[image_yscale] = self[tWarpMax];
    } else if (Eq(kind, 6)) {
        self[tBonusMask] = 0;
        self[tShapeMask] = 6;
        self[image_xscale] = 0.5;
        self[image_yscale] = 0.5;
    }
    self[progressX] = 0;
    self[progressY] = 0;
    self[drawAlpha] = self[transitionAlpha][h];
    self[drawIndex] = self[transitionFrame][h];
    self[drawSprite] = self[transition][h];
    self[tTimeRemaining] = self[transitionTime][h];
    self[tAlphaPerFrame] = self[transitionAlpha][h] / self[tTimeRemaining];
    self[tDistancePerFrame] = self[tDistance] / self[tTimeRemaining];
}

// ---- screen shake ----

// function screenShake(amount, axis): axis -1 both offsets, 1 the
// horizontal, 2 the vertical; scaled by the player's shake setting (tenths).
KWL_ROUTINE(kwl_Script_screenShake, 2) {
    Val amount = arg(0);
    Val axis = arg(1);
    Val scaled = amount * (global[g::option_Gameplay_Screenshake] * 0.1);
    if (Eq(axis, -1)) {
        global[g::screenShake_H] = scaled;
        global[g::screenShake_V] = scaled;
    }
    if (Eq(axis, 1)) global[g::screenShake_H] = scaled;
    if (Eq(axis, 2)) global[g::screenShake_V] = scaled;
}

// function screenshake_Impact(shakeH = -speed_H, shakeV = -speed_V)
KWL_ROUTINE(kwl_Script_screenshake_Impact, 2) {
    Val shakeH = arg(0);
    Val shakeV = arg(1);
    if (IsUndefined(shakeH)) shakeH = -self[speed_H];
    if (IsUndefined(shakeV)) shakeV = -self[speed_V];
    Call(screenShake, shakeH, 1);
    Call(screenShake, shakeV, 2);
}

// ---- timers and bonus rooms ----

namespace {

// The slots creation work is spread over: one per frame, 13 frames.
constexpr int kStaggerSlots = 13;

}  // namespace

// function timer_StaggerCreation(slot = the last slot + 1): the next slot,
// 1 to 13, round and round.
KWL_ROUTINE(kwl_Script_timer_StaggerCreation, 1) {
    Val slot = arg(0);
    if (IsUndefined(slot)) slot = global[g::timer_StaggeredCreation] + 1;
    if (Gt(slot, kStaggerSlots)) slot = 1;
    global[g::timer_StaggeredCreation] = slot;
    Return(slot);
}

// function delta_Milliseconds(): the last frame's length in milliseconds.
KWL_ROUTINE(kwl_Script_delta_Milliseconds, 0) {
    Return(self[delta_time] * 0.001);
}

// function get_Zeroes(value, digits = 2): value padded with leading zeros
// to two digits, or to three when digits is 3.
KWL_ROUTINE(kwl_Script_get_Zeroes, 2) {
    Val value = arg(0);
    Val digits = arg(1, 2);
    Val format = "{0}"_s;
    if (Eq(digits, 3)) {
        if (Lt(value, 10)) {
            format = "00{0}"_s;
        } else if (Lt(value, 100)) {
            format = "0{0}"_s;
        }
    } else if (Lt(value, 10)) {
        format = "0{0}"_s;
    }
    Return(Call(fn::string, format, value));
}

// function clear_Timer(targetRoom): entering one of the rooms that start a
// part of the run restarts the part timer, unless a checkpoint holds it.
KWL_ROUTINE(kwl_Script_clear_Timer, 1) {
    Val targetRoom = arg(0);
    if (IsTrue(global[g::player_Checkpoint])) return;
    for (int r : {a::s9, a::s18, a::s19, a::s26, a::s35, a::s42}) {
        if (Eq(targetRoom, r)) global[g::timer_Part] = 0;
    }
}

// function bonus_ConditionMet(): 1 when the bonus room's condition holds:
// every collectible taken (object 21), every enemy beaten (object 22), or
// none to meet (objects 23 and 24, and no condition at all).
KWL_ROUTINE(kwl_Script_bonus_ConditionMet, 0) {
    Val condition = global[g::Bonus_Condition];
    if (Not(condition)) condition = AssetRef(REF_OBJECT, kBonusCondition_Default);
    if (Eq(condition, 21) && Not(global[g::Bonus_Collectibles])) {
        Return(1);
    } else if (Eq(condition, 22) && Not(global[g::Bonus_Enemies])) {
        Return(1);
    } else if (Eq(condition, 23) || Eq(condition, 24)) {
        Return(1);
    } else {
        Return(0);
    }
}

// ---- debug and number utilities ----

// function speedTest(report = 1): with report, starts self's stopwatch or
// writes its reading and stops it; without, returns the reading as text and
// starts again.
KWL_ROUTINE(kwl_Script_speedTest, 1) {
    Val report = arg(0, 1);
    if (IsTrue(report)) {
        if (IsTrue(Call(fn::variable_instance_exists, self[id], "testTime"_s)) && IsTrue(self[testTime])) {
            Val elapsed = (Call(fn::get_timer) - self[testTime]) * 0.001;
            Val line = Call(fn::string, "{0} - {1} :: EXECUTION TIME = {2} MILLISECONDS"_s, self[id],
                            Call(fn::object_get_name, self[object_index]), elapsed);
            Call(msgbox, line, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
            self[testTime] = -1;
        } else {
            self[testTime] = Call(fn::get_timer);
        }
        return;
    }
    report = Call(fn::string, "{0}"_s, (Call(fn::get_timer) - self[testTime]) * 0.001);
    self[testTime] = Call(fn::get_timer);
    Return(report);
}

// function objectCount(target): how many instances a with over it visits.
KWL_ROUTINE(kwl_Script_objectCount, 1) {
    Val count = 0;
    for (auto inst : With(arg(0))) count += 1;
    Return(count);
}

// function isEven(n), isOdd(n): 1 or 0, by the remainder of n / 2 within the
// comparison epsilon.
KWL_ROUTINE(kwl_Script_isEven, 1) {
    Return(Eq(arg(0) % 2, 0) ? 1 : 0);
}
KWL_ROUTINE(kwl_Script_isOdd, 1) {
    Return(Ne(arg(0) % 2, 0) ? 1 : 0);
}

// ---- timer texts ----

// function timer_Format(time, source = -1, slot = 0): adds time (ms) to the
// slot's total, or with a source loads a stored time snapped to whole frames
// first; splits the total into padded hours, minutes, seconds and
// milliseconds texts for drawing. Returns the time added.
KWL_ROUTINE(kwl_Script_timer_Format, 3) {
    Val time = arg(0);
    Val source = arg(1, -1);
    Val slot = arg(2, 0);
    if (Gt(source, -1)) {
        if (Eq(source, 0)) {
            time = global[g::timer_Full];
        } else if (Eq(source, 1)) {
            time = global[g::timer_Part];
        } else if (Eq(source, 2)) {
            time = global[g::preload_GameTime][self[file]];
        } else {
            time = global[g::array_SpeedrunTimes][global[g::HUD_StageNumber] - 1];
        }
        for (int i = 0; i < 4; ++i) self[timerArray][slot][i] = 0;
        // Whole frames of a 60 frames-per-second clock (0.06 frames a ms).
        time = Call(fn::round, time * 0.06) / 0.06;
    }
    self[timerArray][slot][3] += time;
    Val total = self[timerArray][slot][3];
    Val s = Call(fn::floor, total * 0.001);
    Val seconds = Call(fn::floor, s % 60);
    Val minutes = Call(fn::floor, (s % 3600) * (1.0 / 60.0));
    Val hours = Call(fn::floor, s / 3600);
    Val ms = Abs(Call(fn::frac, total * 0.001) * 1000);
    self[sHours][slot][0] = Call(get_Zeroes, hours, 2);
    self[sMins][slot][0] = Call(get_Zeroes, minutes, 2);
    self[sSecs][slot][0] = Call(get_Zeroes, seconds, 2);
    self[sFsecs][slot][0] = Call(get_Zeroes, Call(fn::floor, ms), 3);
    Val width = global[g::fontParameters][1][1] * 2;
    self[sHours][slot][1] = width;
    self[sMins][slot][1] = width;
    self[sSecs][slot][1] = width;
    self[timerArray][slot][0] = hours;
    self[timerArray][slot][1] = minutes;
    self[timerArray][slot][2] = seconds;
    Return(time);
}

// ---- room start tests ----

// function room_FirstFrame(useRunCounter = 0, frames = 1, allowNegative = 0):
// whether the room's (or the run's) frame counter is still below frames; a
// negative counter counts only when allowed.
KWL_ROUTINE(kwl_Script_room_FirstFrame, 3) {
    Val useRunCounter = arg(0, 0);
    Val frames = arg(1, 1);
    Val allowNegative = arg(2, 0);
    Val counter = global[g::frameCount_Room];
    if (IsTrue(useRunCounter)) counter = global[g::frameCount];
    if (!Ge(counter, 0) && Not(allowNegative)) {
        Return(false);
        return;
    }
    Return(Lt(counter, frames));
}

// function room_JustStarted(useRunCounter = 0, frames = 30, allowNegative = 1)
KWL_ROUTINE(kwl_Script_room_JustStarted, 3) {
    Return(Call(room_FirstFrame, arg(0, 0), arg(1, 30), arg(2, 1)));
}

// ---- chaos mode ----

namespace {

// The random roll's groups other than 30: the roll that names the group and
// the range of modifier ids it draws from.
struct ModifierGroup {
    int group;
    int first, last;
};
constexpr ModifierGroup kModifierGroups[] = {
    {1, 11, 16}, {4, 21, 22}, {5, 31, 32}, {6, 41, 42}, {7, 51, 55}, {10, 61, 63},
};
// Group 30: its ids may be active together, only the same id is refused.
constexpr int kOpenGroup = 30;
constexpr int kOpenFirst = 71;
constexpr int kOpenLast = 92;
// Refused candidates after which only group 30 is tried.
constexpr int kGroupedAttempts = 5;

}  // namespace

// function modifier_Check(id): 1 while the modifier is in one of the slots
// in use, else -1; nothing is active while slot 0 is empty or no chaos HUD
// exists.
KWL_ROUTINE(kwl_Script_modifier_Check, 1) {
    Val modifier = arg(0);
    if (Eq(global[g::modifier_Chaos_Active][0][0], 0)) {
        Return(-1);
        return;
    }
    // The slots are searched from the last; the count carries over from one
    // HUD instance to the next.
    Val i = global[g::option_Chaos_Capacity];
    for (auto hud : With(a::oGUI_ChaosMode)) {
        for (int n = ToInt(i); n > 0; --n) {
            i -= 1;
            if (Eq(global[g::modifier_Chaos_Active][i][0], modifier)) {
                Return(1);
                return;
            }
        }
    }
    Return(-1);
}

// function chaosMode_CheckModifier(id, group = -1): 1 when the modifier may
// enter: with group -1 its id is in no slot, else its group is in none.
KWL_ROUTINE(kwl_Script_chaosMode_CheckModifier, 2) {
    Val modifier = arg(0);
    Val group = arg(1, -1);
    Val i = global[g::option_Chaos_Capacity];
    for (int n = ToInt(i); n > 0; --n) {
        i -= 1;
        if (Eq(group, -1)) {
            if (Eq(global[g::modifier_Chaos_Active][i][0], modifier)) {
                Return(0);
                return;
            }
        } else if (Eq(global[g::modifier_Chaos_Active][i][1], group)) {
            Return(0);
            return;
        }
    }
    Return(1);
}

// function chaosMode_ShiftModifier(id, group): every slot moves one place
// back, the last drops off, and the modifier enters slot 0.
KWL_ROUTINE(kwl_Script_chaosMode_ShiftModifier, 2) {
    Val modifier = arg(0);
    Val group = arg(1);
    Val i = global[g::option_Chaos_Capacity];
    for (int n = ToInt(i); n > 0; --n) {
        i -= 1;
        if (Gt(i, 0)) {
            global[g::modifier_Chaos_Active][i][0] = global[g::modifier_Chaos_Active][i - 1][0];
            global[g::modifier_Chaos_Active][i][1] = global[g::modifier_Chaos_Active][i - 1][1];
        } else {
            global[g::modifier_Chaos_Active][0][0] = modifier;
            global[g::modifier_Chaos_Active][0][1] = group;
        }
    }
    Return(1);
}

// function chaosMode_Test()
KWL_ROUTINE(kwl_Script_chaosMode_Test, 0) {}

namespace {

// The frame of chaosMode_ApplyModifier: clearing or resizing the list,
// choosing a new modifier, and refreshing the HUD.
struct ApplyModifier : kwl::Frame {
    Val count;
    Val keep;
    void Run();
    void Resize();
    void Clear();
    void Choose();
    bool AnyOpenModifierFree();
    void RefreshHud();
};

}  // namespace

// function chaosMode_ApplyModifier(count = 0, keep = 0): a count clears that
// many slots (resizes the list to it from the menu's begin step); without
// one a new modifier enters unless keep; then the forced modifier takes slot
// 0 and every chaos HUD refreshes its icons.
KWL_ROUTINE_FRAME(kwl_Script_chaosMode_ApplyModifier, ApplyModifier, 2);

void ApplyModifier::Run() {
    count = arg(0, 0);
    keep = arg(1, 0);
    if (IsTrue(count)) {
        if (Ge(self[event_number], 1) && Eq(self[object_index], a::oMenu)) {
            Resize();
        } else {
            Clear();
        }
    } else if (Not(keep)) {
        Choose();
    }
    if (IsTrue(global[g::modifier_Chaos_Forced])) global[g::modifier_Chaos_Active][0][0] = global[g::modifier_Chaos_Forced];
    RefreshHud();
}

// The capacity changes: slots keep their place, new ones are empty, those
// past the new capacity go; every HUD's icons become zeros.
void ApplyModifier::Resize() {
    Val kept = Call(fn::array_create, 0);
    for (Val c = count - 1; Ge(c, 0); c -= 1) {
        kept[c][0] = 0;
        kept[c][1] = 0;
        if (Lt(c, global[g::option_Chaos_Capacity])) {
            kept[c][0] = global[g::modifier_Chaos_Active][c][0];
            kept[c][1] = global[g::modifier_Chaos_Active][c][1];
        }
    }
    global[g::option_Chaos_Capacity] = count;
    global[g::modifier_Chaos_Active] = -1;
    for (Val c = count - 1; Ge(c, 0); c -= 1) {
        global[g::modifier_Chaos_Active][c][0] = kept[c][0];
        global[g::modifier_Chaos_Active][c][1] = kept[c][1];
    }
    for (auto hud : With(a::oGUI_ChaosMode)) {
        self[modifierIcon] = -1;
        for (Val j = count + 1; Ge(j, 0); j -= 1) self[modifierIcon][j] = 0;
    }
}

void ApplyModifier::Clear() {
    for (Val c = count - 1; Ge(c, 0); c -= 1) {
        global[g::modifier_Chaos_Active][c][1] = 0;
        global[g::modifier_Chaos_Active][c][0] = 0;
    }
}

// Rolls a group (1 and 7 three times as likely as 4, 5, 6 and 10, group 30
// twenty times), then an id of it, until one may enter; after six refusals
// only group 30 is tried.
void ApplyModifier::Choose() {
    Val attempts = 0;
    Val done = 0;
    while (Eq(done, 0)) {
        // A capacity of 22 or more (only from an edited settings file) can
        // hold every group-30 id: then nothing can enter, and the choice
        // ends without a new modifier instead of rolling for ever.
        if (Eq(attempts, kGroupedAttempts + 1) && !AnyOpenModifierFree()) {
            Call(fn::show_debug_message, "chaosMode_ApplyModifier: every slot is taken, no new modifier"_s);
            return;
        }
        Val roll = IRandomRange(1, 30);
        if (Gt(attempts, kGroupedAttempts)) roll = kOpenGroup;
        if (Eq(roll, 3) || Eq(roll, 2)) roll = 1;
        if (Eq(roll, 9) || Eq(roll, 8)) roll = 7;
        Val candidate = 0;
        Val accepted = 0;
        bool grouped = false;
        for (const ModifierGroup& group : kModifierGroups) {
            if (Eq(roll, group.group)) {
                candidate = IRandomRange(group.first, group.last);
                accepted = Call(chaosMode_CheckModifier, candidate, group.group);
                grouped = true;
                break;
            }
        }
        if (!grouped) {
            roll = kOpenGroup;
            candidate = IRandomRange(kOpenFirst, kOpenLast);
            accepted = Call(chaosMode_CheckModifier, candidate);
        }
        if (IsTrue(accepted)) done = Call(chaosMode_ShiftModifier, candidate, roll);
        attempts += 1;
    }
}

bool ApplyModifier::AnyOpenModifierFree() {
    for (int candidate = kOpenFirst; candidate <= kOpenLast; ++candidate) {
        if (IsTrue(Call(chaosMode_CheckModifier, candidate))) return true;
    }
    return false;
}

// Each HUD shows the slots in use, and keeps the two ids last shown past
// them (after a rotation: the one that has just dropped off).
void ApplyModifier::RefreshHud() {
    for (auto hud : With(a::oGUI_ChaosMode)) {
        Val n = global[g::option_Chaos_Capacity];
        self[modifierIcon][n + 1] = self[modifierIcon][n];
        self[modifierIcon][n] = self[modifierIcon][n - 1];
        for (Val j = n - 1; Ge(j, 0); j -= 1) self[modifierIcon][j] = global[g::modifier_Chaos_Active][j][0];
        if (IsTrue(keep)) {
            self[isActive] = 2;
        } else {
            self[isActive] = self[spriteOffset];
        }
    }
}

namespace {

// How far, and how hard, a magnet pulls and a repeller pushes.
constexpr double kMagnetBelow = 180;  // the target at most this far below
constexpr double kMagnetSide = 320;
constexpr double kMagnetPullH = 0.004;
constexpr double kMagnetPullV = 0.006;
constexpr double kRepelBelow = 60;
constexpr double kRepelSide = 90;
constexpr double kRepelPushH = 0.006;
constexpr double kRepelPushV = 0.008;
constexpr double kMaxSpeedH = 1.522;
constexpr double kMaxSpeedV = 1.08;
// A player position that marks the player as missing.
constexpr double kNoPlayer = 9999;

}  // namespace

// function chaosMode_Magnetism(x1, y1, x2, y2): pulls self towards (or
// pushes it from) the nearer-left of the two players, building up a clamped
// velocity; out of range the velocity drops to 0.
KWL_ROUTINE(kwl_Script_chaosMode_Magnetism, 4) {
    Val x1 = arg(0);
    Val y1 = arg(1);
    Val x2 = arg(2);
    Val y2 = arg(3);
    Val tx = x1;
    Val ty = y1;
    if (Eq(x1, kNoPlayer)) {
        tx = x2;
        ty = y2;
    } else if (Ne(x2, kNoPlayer) && !Gt(x2, x1)) {
        tx = x2;
        ty = y2;
    }
    if (IsTrue(self[chaos_Magnet])) {
        if (Lt(ty - self[y], kMagnetBelow) && Lt(Abs(tx - self[x]), kMagnetSide)) {
            self[mH] = Clamp(self[mH] + (tx - self[x]) * kMagnetPullH, -kMaxSpeedH, kMaxSpeedH);
            self[mV] = Clamp(self[mV] + (ty - self[y]) * kMagnetPullV, -kMaxSpeedV, kMaxSpeedV);
        } else {
            self[mH] = 0;
            self[mV] = 0;
        }
    } else if (IsTrue(self[chaos_Repel])) {
        if (Lt(ty - self[y], kRepelBelow) && Lt(Abs(tx - self[x]), kRepelSide)) {
            self[mH] = Clamp(self[mH] - (tx - self[x]) * kRepelPushH, -kMaxSpeedH, kMaxSpeedH);
            self[mV] = Clamp(self[mV] - (ty - self[y]) * kRepelPushV, -kMaxSpeedV, kMaxSpeedV);
        } else {
            self[mH] = 0;
            self[mV] = 0;
        }
    }
    self[x] += self[mH];
    self[y] += self[mV];
}

// function chaosMode_ScalePlayer(scale, horizontal = 1): the player-only
// stretch of one axis, unless the whole view is scaled on that axis.
KWL_ROUTINE(kwl_Script_chaosMode_ScalePlayer, 2) {
    Val scale = arg(0);
    Val horizontal = arg(1, 1);
    if (IsTrue(horizontal)) {
        if (Eq(global[g::modifier_Chaos_SIZE_X], 1)) scale *= global[g::modifier_Chaos_SIZE_PLAYER_X];
    } else if (Eq(global[g::modifier_Chaos_SIZE_Y], 1)) {
        scale *= global[g::modifier_Chaos_SIZE_PLAYER_Y];
    }
    Return(scale);
}

// The randomizer's run state and order tables live in game/randomizer.
RValue* kwl_Script_randomizer_ClearGrid(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_DefaultOptions(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_SetSeed(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_GetOverworld(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_StageArray(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_BonusArray(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_ExplorerArray(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_Shuffle(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_SetGrid(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_SetCoordinates(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_Position(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_GroundCheck(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_randomizer_DistanceCheck(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

// The settings file's reader and writer and the controller font live in
// script_settings.cpp.
RValue* kwl_Script_settings_Save(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_getConsoleButtonFont(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_settings_Load(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

// The save slots' writer, reader, checks and totals live in
// script_globals_save.cpp.
RValue* kwl_Script_game_New(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_game_Erase(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_game_Save(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_validateSaveData(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_game_Load(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_game_Totals(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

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
    {g::scr_SetDayNight, kwl_Script_scr_SetDayNight},
    {g::scr_add_key_time, kwl_Script_scr_add_key_time},
    {g::screenTransition, kwl_Script_screenTransition},
    {g::screenTransition_tInit_In, kwl_Script_screenTransition_tInit_In},
    {g::screenTransition_tInit_Out, kwl_Script_screenTransition_tInit_Out},
    {g::msgbox, kwl_Script_msgbox},
    {g::speedTest, kwl_Script_speedTest},
    {g::objectCount, kwl_Script_objectCount},
    {g::isEven, kwl_Script_isEven},
    {g::isOdd, kwl_Script_isOdd},
    {g::screenShake, kwl_Script_screenShake},
    {g::screenshake_Impact, kwl_Script_screenshake_Impact},
    {g::bonus_ConditionMet, kwl_Script_bonus_ConditionMet},
    {g::delta_Milliseconds, kwl_Script_delta_Milliseconds},
    {g::timer_StaggerCreation, kwl_Script_timer_StaggerCreation},
    {g::get_Zeroes, kwl_Script_get_Zeroes},
    {g::clear_Timer, kwl_Script_clear_Timer},
    {g::timer_Format, kwl_Script_timer_Format},
    {g::stage_Completion, kwl_Script_stage_Completion},
    {g::stage_Conditions, kwl_Script_stage_Conditions},
    {g::set_StageConditions, kwl_Script_set_StageConditions},
    {g::settings_Save, kwl_Script_settings_Save},
    {g::getConsoleButtonFont, kwl_Script_getConsoleButtonFont},
    {g::settings_Load, kwl_Script_settings_Load},
    {g::game_New, kwl_Script_game_New},
    {g::game_Erase, kwl_Script_game_Erase},
    {g::game_Save, kwl_Script_game_Save},
    {g::validateSaveData, kwl_Script_validateSaveData},
    {g::game_Load, kwl_Script_game_Load},
    {g::game_Totals, kwl_Script_game_Totals},
    {g::room_FirstFrame, kwl_Script_room_FirstFrame},
    {g::room_JustStarted, kwl_Script_room_JustStarted},
    {g::game_Preload, kwl_Script_game_Preload},
    {g::get_CallStack, kwl_Script_get_CallStack},
    {g::browser_URL, kwl_Script_browser_URL},
    {g::modifier_Check, kwl_Script_modifier_Check},
    {g::chaosMode_ApplyModifier, kwl_Script_chaosMode_ApplyModifier},
    {g::chaosMode_CheckModifier, kwl_Script_chaosMode_CheckModifier},
    {g::chaosMode_ShiftModifier, kwl_Script_chaosMode_ShiftModifier},
    {g::chaosMode_Test, kwl_Script_chaosMode_Test},
    {g::chaosMode_Magnetism, kwl_Script_chaosMode_Magnetism},
    {g::chaosMode_ScalePlayer, kwl_Script_chaosMode_ScalePlayer},
    {g::events_Unlock, kwl_Script_events_Unlock},
    {g::randomizer_ClearGrid, kwl_Script_randomizer_ClearGrid},
    {g::randomizer_DefaultOptions, kwl_Script_randomizer_DefaultOptions},
    {g::randomizer_SetSeed, kwl_Script_randomizer_SetSeed},
    {g::randomizer_GetOverworld, kwl_Script_randomizer_GetOverworld},
    {g::randomizer_StageArray, kwl_Script_randomizer_StageArray},
    {g::randomizer_BonusArray, kwl_Script_randomizer_BonusArray},
    {g::randomizer_ExplorerArray, kwl_Script_randomizer_ExplorerArray},
    {g::randomizer_Shuffle, kwl_Script_randomizer_Shuffle},
    {g::randomizer_SetGrid, kwl_Script_randomizer_SetGrid},
    {g::randomizer_SetCoordinates, kwl_Script_randomizer_SetCoordinates},
    {g::randomizer_Position, kwl_Script_randomizer_Position},
    {g::randomizer_GroundCheck, kwl_Script_randomizer_GroundCheck},
    {g::randomizer_DistanceCheck, kwl_Script_randomizer_DistanceCheck},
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
