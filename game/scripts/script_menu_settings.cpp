// The script file script_menu, its settings half: the one routine through
// which a changed setting takes effect (and is saved), the two-player toggle
// and the locks of the two-player and player-order rows, the window's screen
// size, and the button labels of the controller fonts.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::kSoundRefusal;
using game::assets::oCamera;
using game::assets::oGUI_ChaosMode;
using game::assets::oSoundManager;
using game::assets::oStage;
using game::assets::pPlayer;

namespace {

// ---- the setting applier's table ----

// What a key's case does beyond storing its value.
enum class Effect {
    Store,         // plain store
    Master,        // store, then the sound manager's master gain
    Font,          // store, then the font's button labels
    Stick,         // store, then both sticks' dead zones
    Rumble,        // store, then a test rumble
    Fullscreen,    // the fullscreen steps
    VSync,         // store, then a display reset
    ScreenSize,    // size the window, then store
    Multiplayer,   // the two-player steps
    Order,         // store, then the players change places
    Device,        // store, then the devices are re-assigned
    TagTeam,       // the tag-team steps
    GameSpeed,     // the game-speed steps
    NoCheckpoint,  // store; on, the current checkpoint goes
    Capacity,      // no store: the chaos capacity applies itself
    Frequency,     // store, then the chaos display refreshes
    Seed,          // no store: the randomizer seed sets itself
    Explorer,      // store, then the two orders follow it
};

struct SettingCase {
    int key;
    const kwl::Global* global;  // the option global; null where the callee stores
    Effect effect;
};

// The 54 keys in lookup order; a key is found by its first entry.
const SettingCase kSettings[] = {
    {181, &g::option_Audio_Master, Effect::Master},
    {182, &g::option_Audio_Music, Effect::Store},
    {183, &g::option_Audio_Sound, Effect::Store},
    {135, &g::option_Controls_ControllerFont, Effect::Font},
    {140, &g::option_Controls_ControllerStickSensitivity, Effect::Stick},
    {141, &g::option_Controls_ControllerRumble, Effect::Rumble},
    {220, &g::option_Language, Effect::Store},
    {171, &g::option_Video_Fullscreen, Effect::Fullscreen},
    {172, &g::option_Video_VSync, Effect::VSync},
    {173, &g::option_Video_ScreenSize, Effect::ScreenSize},
    {193, &g::option_Gameplay_Hasty, Effect::Store},
    {194, &g::option_Gameplay_AutoRetry, Effect::Store},
    {191, &g::option_Gameplay_Speedrun_Game, Effect::Store},
    {192, &g::option_Gameplay_Speedrun_Stage, Effect::Store},
    {199, &g::option_Gameplay_Screenshake, Effect::Store},
    {195, &g::option_Gameplay_Weather, Effect::Store},
    {196, &g::option_Gameplay_Shaders, Effect::Store},
    {197, &g::option_Gameplay_Particles, Effect::Store},
    {198, &g::option_Gameplay_Flashes, Effect::Store},
    {211, &g::option_Controls_Multiplayer, Effect::Multiplayer},
    {212, &g::option_Controls_Multiplayer_Order, Effect::Order},
    {213, &g::option_Controls_P1Device, Effect::Device},
    {214, &g::option_Controls_P2Device, Effect::Device},
    {215, &g::option_Controls_Multiplayer_TagTeam, Effect::TagTeam},
    {231, &g::option_Assist_GameSpeed, Effect::GameSpeed},
    {232, &g::option_Assist_Checkpoint_Create, Effect::Store},
    {233, &g::option_Assist_Heal_Create, Effect::Store},
    {234, &g::option_Assist_StageSkip, Effect::Store},
    {235, &g::option_Assist_Infinite_Jump, Effect::Store},
    {236, &g::option_Assist_Invincibility_Player, Effect::Store},
    {237, &g::option_Assist_Checkpoint_Remove, Effect::NoCheckpoint},
    {238, &g::option_Assist_Heal_Remove, Effect::Store},
    {239, &g::option_Assist_Retry_Remove, Effect::Store},
    {240, &g::option_Assist_SoulLink, Effect::Store},
    {241, &g::option_Assist_Death_Collectible, Effect::Store},
    {242, &g::option_Assist_Death_Enemy, Effect::Store},
    {251, &g::option_Chaos_Icons, Effect::Store},
    {252, &g::option_Chaos_Alerts, Effect::Store},
    {253, nullptr, Effect::Capacity},
    {254, &g::option_Chaos_Frequency, Effect::Frequency},
    {110, nullptr, Effect::Seed},
    {111, &g::option_Randomizer_Explorer, Effect::Explorer},
    {112, &g::option_Randomizer_Order_Stages, Effect::Store},
    {113, &g::option_Randomizer_Order_Bonuses, Effect::Store},
    {114, &g::option_Randomizer_Position_Enemies, Effect::Store},
    {116, &g::option_Randomizer_Position_Collectibles, Effect::Store},
    {115, &g::option_Randomizer_Position_Warps, Effect::Store},
    {118, &g::option_Randomizer_Music, Effect::Store},
    {4, &g::option_Debug_Camera, Effect::Store},
    {5, &g::option_Debug_Collision, Effect::Store},
    {6, &g::option_Debug_FPS, Effect::Store},
    {7, &g::option_Debug_Hitboxes, Effect::Store},
    {8, &g::option_Debug_Presentation, Effect::Store},
    {9, &g::option_Debug_NoPlayer, Effect::Store},
};

// While the frame counter is at most this, settings are being applied at
// start-up and nothing is written back.
constexpr int kStartupFrames = 5;
// The stick axes whose dead zone the sensitivity sets: left horizontal,
// left vertical, right horizontal, right vertical.
constexpr int kStickAxes[] = {32785, 32786, 32787, 32788};
// The test rumble: both motors, for 0.2 seconds.
constexpr double kRumbleSeconds = 0.2;
// The largest window scale; the game speed with vertical sync; the speeds
// around it that reset the display when sync is on.
constexpr int kFullscreenScale = 6;
constexpr int kSyncedSpeed = 5;
constexpr int kSyncSpeedLow = 4;
constexpr int kSyncSpeedHigh = 6;

struct ApplySetting : kwl::Frame {
    void Run();
    void Refuse() { Call(sound_Menu, AssetRef(REF_SOUND, kSoundRefusal), 1); }
    void DisplayReset(bool synced) {
        Call(clear_Surface_Text, 0);
        Call(fn::display_reset, global[g::option_Video_Antialiasing], global[g::option_Video_VSync] * (synced ? 1 : 0));
    }
    void Fullscreen(const Val& value, const Val& centre);
    void Multiplayer(const Val& value);
    void TagTeam(Val value);
    void GameSpeed(const Val& value);
};

void ApplySetting::Fullscreen(const Val& value, const Val& centre) {
    global[g::option_Video_Fullscreen] = value;
    for (auto stage : With(AssetRef(REF_OBJECT, oStage))) {
        self[last_FullScreen] = value;
        if (Gt(global[g::frameCount_Room], 0)) self[last_ScreenSize] = 0;
    }
    Call(fn::window_enable_borderless_fullscreen, value);
    if (Ne(value, Call(fn::window_get_fullscreen))) Call(fn::window_set_fullscreen, value);
    Val scale = IsTrue(value) ? Val(kFullscreenScale) : Val(global[g::option_Video_ScreenSize]);
    Call(menu_ApplyScreenSize, scale, centre);
    Call(menu_SelectSetting, 171);
}

void ApplySetting::Multiplayer(const Val& value) {
    if (IsTrue(Call(menu_LockSetting_Multiplayer))) {
        Refuse();
        return;
    }
    self[menuController] = AssetRef(REF_OBJECT, pPlayer);
    global[g::option_Controls_Multiplayer] = value;
    for (auto camera : With(AssetRef(REF_OBJECT, oCamera))) {
        if (IsTrue(self[isMagnetised])) continue;
        // With no first player there is no position to copy: the camera keeps
        // its snap point.
        if (Not(Call(fn::instance_exists, AssetRef(REF_OBJECT, kPlayerOne)))) continue;
        self[snapX] = Of(AssetRef(REF_OBJECT, kPlayerOne))[x];
        self[snapY] = Of(AssetRef(REF_OBJECT, kPlayerOne))[y];
    }
    if (IsTrue(Of(Call(input_global_))[on_steam_deck_])) {
        global[g::option_Controls_P1Device] = 1;
        global[g::option_Controls_P2Device] = 0;
    } else {
        global[g::option_Controls_P1Device] = global[g::controls_LastDevice];
    }
    Call(menu_Multiplayer_Toggle, value, undefined);
    Call(menu_SelectSetting, 211);
}

void ApplySetting::TagTeam(Val value) {
    if (IsTrue(Call(menu_LockSetting_Multiplayer))) {
        Refuse();
        return;
    }
    self[menuController] = AssetRef(REF_OBJECT, pPlayer);
    if (IsTrue(value)) value = IsTrue(Of(AssetRef(REF_OBJECT, kPlayerOne))[hasControl]) ? 1 : 2;
    global[g::option_Controls_Multiplayer_TagTeam] = value;
}

void ApplySetting::GameSpeed(const Val& value) {
    const bool nearSync = Ge(value, kSyncSpeedLow) && Le(value, kSyncSpeedHigh);
    if (nearSync && Ne(value, global[g::option_Assist_GameSpeed]) && IsTrue(global[g::option_Video_VSync])) {
        DisplayReset(Eq(value, kSyncedSpeed));
    }
    global[g::option_Assist_GameSpeed] = value;
    global[g::option_Assist_GameSpeedMultiplier] = (value + 5) * 0.1;
}

void ApplySetting::Run() {
    Val key = arg(0);
    Val value = arg(1);
    Val centre = arg(2, 0);
    const SettingCase* found = nullptr;
    for (const SettingCase& c : kSettings) {
        if (Eq(key, c.key)) {
            found = &c;
            break;
        }
    }
    if (found != nullptr) {
        const kwl::Global* option = found->global;
        switch (found->effect) {
        case Effect::Store:
            global[*option] = value;
            break;
        case Effect::Master:
            global[*option] = value;
            for (auto manager : With(AssetRef(REF_OBJECT, oSoundManager))) {
                self[master] = global[g::option_Audio_Master] * 0.1;
            }
            break;
        case Effect::Font:
            global[*option] = value;
            Call(menu_ControllerFontLabels, value);
            break;
        case Effect::Stick: {
            global[*option] = value;
            Val threshold = value * 0.1;
            for (int player = 0; player < 2; ++player) {
                for (int axis : kStickAxes) Call(input_axis_threshold_set, axis, threshold, 1, player);
            }
            break;
        }
        case Effect::Rumble:
            global[*option] = value;
            if (Ne(global[g::frameCount_Room], 0)) {
                for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) {
                    Call(gamepad_Vibrate, 1, 1, kRumbleSeconds, undefined);
                }
            }
            break;
        case Effect::Fullscreen:
            Fullscreen(value, centre);
            break;
        case Effect::VSync:
            global[*option] = value;
            DisplayReset(Eq(global[g::option_Assist_GameSpeed], kSyncedSpeed));
            break;
        case Effect::ScreenSize:
            Call(menu_ApplyScreenSize, value, centre);
            global[*option] = value;
            break;
        case Effect::Multiplayer:
            Multiplayer(value);
            break;
        case Effect::Order:
            global[*option] = value;
            for (auto first : With(AssetRef(REF_OBJECT, kPlayerOne))) {
                Call(player_TagTeam);
                Call(player_ChangePlaces);
                Call(player_ChangeStates);
                Call(collision_PositionCorrection);
            }
            break;
        case Effect::Device:
            global[*option] = value;
            Call(player_Controllers);
            break;
        case Effect::TagTeam:
            TagTeam(value);
            break;
        case Effect::GameSpeed:
            GameSpeed(value);
            break;
        case Effect::NoCheckpoint:
            global[*option] = value;
            if (IsTrue(value)) global[g::player_Checkpoint] = 0;
            break;
        case Effect::Capacity:
            Call(chaosMode_ApplyModifier, value);
            break;
        case Effect::Frequency:
            global[*option] = value;
            for (auto chaos : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) self[refreshTimer] = 1;
            break;
        case Effect::Seed:
            Call(randomizer_SetSeed, value);
            break;
        case Effect::Explorer: {
            global[*option] = value;
            Val order = IsTrue(value) ? 0 : 1;
            global[g::option_Randomizer_Order_Stages] = order;
            global[g::option_Randomizer_Order_Bonuses] = order;
            Call(menu_SelectSetting, key);
            break;
        }
        }
    }
    if (Gt(global[g::frameCount], kStartupFrames)) Call(settings_Save);
}

}  // namespace

// function menu_ApplySetting(key, value, centre = 0): stores a changed
// setting, carries out what it changes at once, and saves the settings.
KWL_ROUTINE_FRAME(kwl_Script_menu_ApplySetting, ApplySetting, 3);

// ---- two players ----

// function menu_Multiplayer_Toggle(on, skipControllers = 0): brings the
// characters and the second player's controls into one- or two-player play.
KWL_ROUTINE(kwl_Script_menu_Multiplayer_Toggle, 2) {
    Val on = arg(0);
    Val skipControllers = arg(1, 0);
    if (IsTrue(on)) {
        global[g::gameplay_Player_Solo] = Call(player_Solo);
    } else {
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
        // The first character, then the second: the second takes control back
        // only when its partner was following it.
        for (int pass = 0; pass < 2; ++pass) {
            const bool second = pass == 1;
            for (auto character : With(AssetRef(REF_OBJECT, second ? kPlayerTwo : kPlayerOne))) {
                if (Ne(self[state_MOUNT_ID], -4) && Not(global[g::room_JustStarted])) Call(player_Dismount);
                if (IsTrue(self[isDead])) continue;
                if (second && Not(Of(self[otherPlayer])[isCompanion])) continue;
                self[hasControl] = 1;
                self[isPlayer] = 1;
                self[isCompanion] = 0;
            }
        }
    }
    Call(player_Controls, on, 1, skipControllers);
}

namespace {
// Base states in which a character never frees the two-player row, and the
// one in which it frees it when not riding.
bool LockingState(const kwl::Val& s) { return Eq(s, 4) || Eq(s, 7) || Eq(s, 8) || Eq(s, 26); }
constexpr int kMountedState = 34;
constexpr int kNoMount = -4;
}  // namespace

// function menu_LockSetting_Multiplayer(): 1 while the two-players row may
// not change: in a stage, until one character stands where it may; always
// during a two-player minigame.
KWL_ROUTINE(kwl_Script_menu_LockSetting_Multiplayer, 0) {
    int locked = 1;
    if (Le(global[g::stageType], 0)) {
        locked = 0;
    } else {
        for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) {
            if (IsTrue(self[isPlayer])) {
                Val s = self[baseState];
                if (LockingState(s)) {
                } else if (Eq(s, kMountedState)) {
                    if (Eq(self[state_MOUNT_ID], kNoMount)) locked = 0;
                } else if (IsTrue(self[onGround]) && Not(self[substate_THROW_PLAYER]) &&
                           Eq(self[state_MOUNT_ID], kNoMount)) {
                    locked = 0;
                }
            }
            if (locked == 0) break;
        }
    }
    if (Gt(global[g::option_Controls_Multiplayer], 1)) locked = 1;
    Return(locked);
}

// function menu_LockSetting_MultiplayerOrder(): 1 while the player-order row
// may not change.
KWL_ROUTINE(kwl_Script_menu_LockSetting_MultiplayerOrder, 0) {
    if (Not(Call(menu_LockSetting_Multiplayer)) && IsTrue(global[g::gameplay_Player_BothAlive])) {
        Return(0);
        return;
    }
    Return(1);
}

// ---- screen size ----

namespace {
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 180;
constexpr int kLargestScale = 6;
// Before this frame the scale is fitted to the display (start-up).
constexpr int kFitFrames = 5;
}  // namespace

// function menu_ApplyScreenSize(scale, centre = 1): the window at a whole
// scale of 320 x 180 (-1 leaves it alone); the application surface always
// six times that.
KWL_ROUTINE(kwl_Script_menu_ApplyScreenSize, 2) {
    Val scale = arg(0);
    Val centre = arg(1, 1);
    Val width = 0;
    Val height = 0;
    Val displayWidth = Call(fn::display_get_width);
    Val displayHeight = Call(fn::display_get_height);
    if (Ne(scale, -1)) {
        if (Lt(global[g::frameCount], kFitFrames)) {
            // The requested scale when its width fits inside the display,
            // else the largest that does.
            for (int factor = 1; Lt(kBaseWidth * factor, displayWidth); ++factor) {
                width = kBaseWidth * factor;
                height = kBaseHeight * factor;
                if (Eq(scale, factor) || factor >= kLargestScale) break;
            }
        } else {
            width = scale * kBaseWidth;
            height = scale * kBaseHeight;
        }
        Call(fn::window_set_size, width, height);
        if (IsTrue(centre)) {
            Call(fn::window_set_position, (displayWidth - width) * 0.5, (displayHeight - height) * 0.5);
        }
    }
    Call(fn::surface_resize, self[application_surface], kBaseWidth * kLargestScale, kBaseHeight * kLargestScale);
}

// ---- controller button labels ----

namespace {

// One label global: its gamepad input code, and for the labels shared by
// every font, its base frame.
struct LabelCode {
    const kwl::Global* global;
    int code;
};
const LabelCode kLabelCodes[] = {
    {&g::controllerLabel_Start, 32778},      {&g::controllerLabel_Select, 32777},
    {&g::controllerLabel_DPadLeft, 32783},   {&g::controllerLabel_DPadDown, 32782},
    {&g::controllerLabel_DPadUp, 32781},     {&g::controllerLabel_DPadRight, 32784},
    {&g::controllerLabel_L3, 32779},         {&g::controllerLabel_LStickLeft, 32785},
    {&g::controllerLabel_LStickDown, 32786}, {&g::controllerLabel_LStickUp, 32786},
    {&g::controllerLabel_LStickRight, 32785}, {&g::controllerLabel_FaceLeft, 32771},
    {&g::controllerLabel_FaceDown, 32769},   {&g::controllerLabel_FaceUp, 32772},
    {&g::controllerLabel_FaceRight, 32770},  {&g::controllerLabel_R3, 32780},
    {&g::controllerLabel_RStickLeft, 32787}, {&g::controllerLabel_RStickDown, 32788},
    {&g::controllerLabel_RStickUp, 32788},   {&g::controllerLabel_RStickRight, 32787},
    {&g::controllerLabel_LBumper, 32773},    {&g::controllerLabel_RBumper, 32774},
    {&g::controllerLabel_LShoulder, 32775},  {&g::controllerLabel_RShoulder, 32776},
};

// The labels alike in every font: an empty text on a frame of their own.
struct SharedLabel {
    const kwl::Global* global;
    int frame;
};
const SharedLabel kShared[] = {
    {&g::controllerLabel_DPadLeft, 0},    {&g::controllerLabel_DPadDown, 2},  {&g::controllerLabel_DPadUp, 4},
    {&g::controllerLabel_DPadRight, 6},   {&g::controllerLabel_L3, 8},        {&g::controllerLabel_LStickLeft, 0},
    {&g::controllerLabel_LStickDown, 4},  {&g::controllerLabel_LStickUp, 6},  {&g::controllerLabel_LStickRight, 2},
    {&g::controllerLabel_R3, 18},         {&g::controllerLabel_RStickLeft, 10}, {&g::controllerLabel_RStickDown, 14},
    {&g::controllerLabel_RStickUp, 16},   {&g::controllerLabel_RStickRight, 12},
};

// The labels that differ by font: a text, or a symbol frame when text is
// null, and the base frame.
struct FontLabel {
    const kwl::Str* text;
    int symbol;
    int frame;
};
// Start, select, face left, down, up, right, bumpers, triggers.
const kwl::Global* const kFontGlobals[] = {
    &g::controllerLabel_Start,    &g::controllerLabel_Select,    &g::controllerLabel_FaceLeft,
    &g::controllerLabel_FaceDown, &g::controllerLabel_FaceUp,    &g::controllerLabel_FaceRight,
    &g::controllerLabel_LBumper,  &g::controllerLabel_RBumper,   &g::controllerLabel_LShoulder,
    &g::controllerLabel_RShoulder,
};
constexpr int kFontLabels = sizeof(kFontGlobals) / sizeof(kFontGlobals[0]);
const FontLabel kFonts[3][kFontLabels] = {
    // 1: lettered A, B, X, Y; LB, RB, LT, RT.
    {{nullptr, 16, 0}, {nullptr, 22, 0}, {&"X"_s, 0, 2}, {&"A"_s, 0, 4}, {&"Y"_s, 0, 6}, {&"B"_s, 0, 8},
     {&"LB"_s, 0, 0}, {&"RB"_s, 0, 2}, {&"LT"_s, 0, 4}, {&"RT"_s, 0, 6}},
    // 2: face symbols; L1, R1, L2, R2.
    {{nullptr, 44, 0}, {nullptr, 46, 0}, {nullptr, 8, 0}, {nullptr, 10, 0}, {nullptr, 12, 0}, {nullptr, 14, 0},
     {&"L1"_s, 0, 0}, {&"R1"_s, 0, 2}, {&"L2"_s, 0, 4}, {&"R2"_s, 0, 6}},
    // 3: lettered B, A, Y, X; L, R, ZL, ZR.
    {{nullptr, 20, 0}, {nullptr, 26, 0}, {&"Y"_s, 0, 0}, {&"B"_s, 0, 0}, {&"X"_s, 0, 0}, {&"A"_s, 0, 0},
     {&"L"_s, 0, 0}, {&"R"_s, 0, 2}, {&"ZL"_s, 0, 4}, {&"ZR"_s, 0, 6}},
};

struct ControllerFontLabels : kwl::Frame {
    void Run() {
        Val font = arg(0);
        for (const LabelCode& l : kLabelCodes) global[*l.global][font][2] = l.code;
        for (const SharedLabel& l : kShared) {
            global[*l.global][font][1] = l.frame;
            global[*l.global][font][0] = ""_s;
        }
        for (int f = 1; f <= 3; ++f) {
            if (!Eq(font, f)) continue;
            for (int i = 0; i < kFontLabels; ++i) {
                const FontLabel& l = kFonts[f - 1][i];
                global[*kFontGlobals[i]][font][1] = l.frame;
                if (l.text != nullptr) {
                    global[*kFontGlobals[i]][font][0] = *l.text;
                } else {
                    global[*kFontGlobals[i]][font][0] = l.symbol;
                }
            }
            break;
        }
    }
};

}  // namespace

// function menu_ControllerFontLabels(font): writes one font's row of the 24
// button-label globals.
KWL_ROUTINE_FRAME(kwl_Script_menu_ControllerFontLabels, ControllerFontLabels, 1);
