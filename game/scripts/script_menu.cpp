// The script file script_menu: the in-game menu's scripts. This file holds
// the menu's life cycle and page model (open, close, clearing and counting a
// page's rows, asking for a rebuild on a chosen row), the menu's outcomes and
// the warps they start, the music restart a boss-stage restart needs, and the
// jukebox page's slots. The page builders are in script_menu_pages.cpp, the
// setting applier, the multiplayer toggle and locks, the screen size and the
// controller button labels in script_menu_settings.cpp.
//
// A page is up to 30 rows held in parallel arrays of the menu instance: the
// label key of row i in option[i] ("" marks the first empty slot) and its
// value in slot i of the one value array that holds something other than -1.
// Every routine here but menu_Open runs with the menu instance as self.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteTransitionFancy;
using game::assets::kSpriteTransitionRetry;
using game::assets::m0;
using game::assets::oCutscene_Boss2;
using game::assets::oCutscene_Boss6;
using game::assets::oMenu;
using game::assets::oMusic;
using game::assets::pPlayer;
using game::assets::rmBoot;
using game::assets::sTitle;

namespace {

// Slots per page; option has one entry more, always "".
constexpr int kTotalOptions = 30;
// Frames the players ignore their actions after the menu closes, and frames
// until the closing menu destroys itself.
constexpr int kCloseCooldown = 10;
constexpr int kCloseFrames = 9;
// The controller-font page: closing it goes back to the base page.
constexpr int kFontPage = 70;
// The menu sits in front of everything on the screen layer.
constexpr int kMenuDepthLift = 350;

// Outcome keys: the label keys of the action rows.
constexpr int kTryAgain = 73;
constexpr int kRestartStage = 101;
constexpr int kRestartBonus = 102;
constexpr int kRestartMinigame = 103;
constexpr int kRestartCheckpoint = 104;
constexpr int kSkipStage = 105;
constexpr int kResetControls = 164;
constexpr int kExitBonus = 260;
constexpr int kExitMinigame = 261;
constexpr int kExitStage = 262;
constexpr int kExitArea = 263;
constexpr int kQuitToTitle = 264;
constexpr int kMultiplayerKey = 211;

// Frames before "try again" warps, the bonus countdown a bonus restart or
// exit leaves, the hit points a restart gives.
constexpr int kTryAgainDelay = 12;
constexpr int kBonusCountdown = 120;
constexpr int kRestartHP = 2;
// The music fade of a leaving outcome, in milliseconds; frames to
// milliseconds at 60 frames per second.
constexpr int kFadeOutMs = 500;
constexpr double kMsPerFrame = 16.666666666666668;
// Transition halves in frames; the direction kinds of the two styles.
constexpr int kWarpFrames = 30;
constexpr int kFancyDirection = 6;
// The sixth boss's scene from which its music no longer carries on.
constexpr int kBoss6MusicScene = 4;

// The jukebox: 40 slots of [row code, layer, track]; slots 0 and 1 carry a
// name key of their own, the others show the stage name of their row code.
struct JukeboxSlot {
    int row, layer, track;
};
constexpr JukeboxSlot kJukebox[] = {
    {98, 0, 1}, {985, 0, 0}, {1, 1, 0},  {2, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 0, 0},  {7, 0, 0},
    {8, 1, 0},  {9, 0, 0},   {10, 0, 0}, {11, 0, 0}, {13, 0, 0}, {14, 0, 0}, {16, 0, 0}, {17, 0, 0},
    {18, 0, 0}, {19, 0, 0},  {20, 1, 0}, {21, 0, 0}, {21, 1, 0}, {22, 0, 0}, {23, 0, 0}, {24, 0, 0},
    {25, 1, 1}, {26, 0, 0},  {27, 0, 0}, {28, 0, 0}, {28, 1, 0}, {30, 0, 0}, {31, 0, 0}, {32, 0, 0},
    {35, 0, 0}, {36, 0, 0},  {37, 0, 0}, {38, 0, 0}, {39, 0, 0}, {40, 0, 0}, {43, 1, 0}, {59, 0, 0},
};
constexpr int kJukeboxSlots = sizeof(kJukebox) / sizeof(kJukebox[0]);
// The name keys of slots 0 and 1.
constexpr int kJukeboxName0 = 561;
constexpr int kJukeboxName1 = 562;
// Value of a locked and of an unlocked slot's colour (grey levels).
constexpr int kJukeboxDark = 10;
constexpr int kJukeboxLit = 255;

}  // namespace

// function menu_Open(controller = other.object_index): creates the menu and
// names the object whose players steer it; returns the new instance.
KWL_ROUTINE(kwl_Script_menu_Open, 1) {
    Val controller = arg(0);
    if (IsUndefined(controller)) controller = other[object_index];
    Val p1 = global[g::option_Controls_P1Device];
    Val p2 = global[g::option_Controls_P2Device];
    Val menu = Call(fn::instance_create_layer, -9999, -9999, "Screen"_s, AssetRef(REF_OBJECT, oMenu));
    if (IsTrue(Call(fn::instance_exists, menu))) {
        for (auto inst : With(menu)) {
            self[depth] = self[depth] - kMenuDepthLift;
            if (Eq(p1, 0) && Eq(p2, 0)) {
                self[menuController] = AssetRef(REF_OBJECT, pPlayer);
            } else {
                self[menuController] = controller;
            }
        }
    }
    Return(menu);
}

// function menu_Close(): the controller-font page goes back to the base page;
// any other page closes the menu after a short countdown.
KWL_ROUTINE(kwl_Script_menu_Close, 0) {
    Val type = global[g::stageType];
    if (Eq(self[menu], kFontPage)) {
        self[menu] = type;
        self[refresh] = 2;
        return;
    }
    Call(player_CancelRespawn);
    for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) self[menu_Cooldown] = kCloseCooldown;
    self[flushText] = 1;
    self[alarm][1] = kCloseFrames;
}

// function menu_ResetOptions(): clears labels 30 down to 1 and the values of
// slots 29 down to 0; label 0 keeps what it held until a builder writes it.
KWL_ROUTINE(kwl_Script_menu_ResetOptions, 0) {
    self[totalOptions] = kTotalOptions;
    self[totalOptionsFilled] = 0;
    Val i = self[totalOptions];
    const int count = ToInt(self[totalOptions]);
    for (int n = 0; n < count; ++n) {
        self[option][i] = ""_s;
        i -= 1;
        self[number][i] = -1;
        self[toggle][i] = -1;
        self[percent][i] = -1;
        self[screenSize][i] = -1;
        self[language][i] = -1;
        self[device][i] = -1;
        self[controllerFont][i] = -1;
        self[playerOrder][i] = -1;
    }
}

// function menu_OptionsFilled(): the page's row count, the first empty slot.
KWL_ROUTINE(kwl_Script_menu_OptionsFilled, 0) {
    const int count = ToInt(self[totalOptions]);
    for (int i = 0; i < count; ++i) {
        if (Eq(self[option][i], ""_s)) {
            self[totalOptionsFilled] = i;
            return;
        }
    }
}

// function menu_SelectSetting(key): the page is rebuilt with the row of that
// label key under the cursor.
KWL_ROUTINE(kwl_Script_menu_SelectSetting, 1) {
    self[forceSelection] = arg(0);
    self[refresh] = 1;
}

// ---- outcomes and warps ----

namespace {

struct Outcome : kwl::Frame {
    void Run();
    Val target;  // the room a restart goes to

    void HideBossBar() {
        for (auto boss : With(AssetRef(REF_OBJECT, oCutscene_Boss6))) self[healthBarOff] = 1;
    }
    void FadeOut() { Call(music_Fade, 0, kFadeOutMs, 1); }
    void LeaveBonus() {
        if (Not(global[g::isBonus])) return;
        Call(reset_PlayerReturn);
        Call(music_LeaveRoom);
    }
    void ResetConditions() {
        Call(reset_Pacifist);
        Call(reset_Broke);
        Call(reset_StageState, undefined);
    }
    void WarpAndClose(const Val& destination) {
        Call(menu_Warp, destination);
        Call(menu_Close);
    }
    // The shared start of the restarts: boss bar away, music decided, the
    // room's persistence reset, the bonus left or its countdown dropped.
    void RestartStart() {
        HideBossBar();
        Call(menu_Music_Restart);
        Call(reset_Persistence);
        if (IsTrue(global[g::isBonus])) {
            LeaveBonus();
        } else {
            global[g::isBonus_Countdown] = 0;
        }
        global[g::player_HP] = kRestartHP;
    }
    void Restart() {
        RestartStart();
        global[g::timer_Reset] = 1;
        global[g::achievement_JumpFlag] = 0;
        ResetConditions();
        WarpAndClose(target);
    }
    void SkipStage();
    void ExitStage();
};

void Outcome::SkipStage() {
    HideBossBar();
    FadeOut();
    Call(clear_Pacifist, 1);
    Call(clear_Broke, 1);
    Val i = Call(convert_ToStageClearIndex, global[g::stageNumber]);
    global[g::overworldMode][3] = Eq(global[g::array_StageClears][i], 0);
    global[g::overworldMode][4] = 0;
    if (Lt(global[g::array_StageClears][i], 2)) global[g::array_StageClears][i] = 1;
    Val j = global[g::stageNumber] - 1;
    if (Lt(global[g::array_StageClears_Pacifist][j], 2)) global[g::array_StageClears_Pacifist][j] = global[g::isPacifist];
    if (Lt(global[g::array_StageClears_Broke][j], 2)) global[g::array_StageClears_Broke][j] = global[g::isBroke];
    const bool shuffled =
        IsTrue(global[g::option_Randomizer_Explorer]) || IsTrue(global[g::option_Randomizer_Order_Stages]);
    if (IsTrue(global[g::mode_Randomizer]) && shuffled) {
        global[g::overworldMode][1] = global[g::overworldMode][6];
        Val secret = i + 1;
        if (Lt(global[g::array_StageClears][secret], 2)) global[g::array_StageClears][secret] = 1;
    }
    Call(stage_Completion, 0);
    Call(game_Save, undefined, undefined, undefined);
    if (IsTrue(global[g::isBonus])) {
        Call(reset_PlayerReturn);
        Call(music_LeaveRoom);
    } else {
        global[g::isBonus_Countdown] = 0;
        Call(music_Pause);
    }
    ResetConditions();
    Call(player_Checkpoint_Clear, 1);
    WarpAndClose(global[g::overworldMode][1]);
}

void Outcome::ExitStage() {
    HideBossBar();
    FadeOut();
    if (IsTrue(global[g::isBonus])) {
        Call(reset_PlayerReturn);
        Call(music_LeaveRoom);
    } else {
        Call(music_Pause);
    }
    global[g::isBonus_Countdown] = 0;
    ResetConditions();
    Val destination = global[g::overworldMode][1];
    global[g::overworldMode][4] = 0;
    if (Eq(global[g::mode_Minigame], 0)) {
        if (Eq(self[room], AssetRef(REF_ROOM, m0))) destination = global[g::mothHut];
    } else {
        destination = AssetRef(REF_ROOM, m0);
    }
    WarpAndClose(destination);
}

void Outcome::Run() {
    Val key = arg(0);
    if (IsTrue(global[g::isBonus])) {
        target = global[g::player_Return_Room];
    } else {
        target = Call(check_SecretRoom, undefined, 1);
    }
    if (Eq(key, kTryAgain)) {
        self[alarm][2] = kTryAgainDelay;
    } else if (Eq(key, kRestartStage)) {
        Call(player_Checkpoint_Clear, 1);
        Restart();
    } else if (Eq(key, kRestartMinigame)) {
        Restart();
    } else if (Eq(key, kRestartBonus)) {
        global[g::isBonus_Countdown] = kBonusCountdown;
        WarpAndClose(self[room]);
    } else if (Eq(key, kRestartCheckpoint)) {
        RestartStart();
        Call(reset_StageState, 1);
        WarpAndClose(target);
    } else if (Eq(key, kSkipStage)) {
        SkipStage();
    } else if (Eq(key, kExitBonus)) {
        FadeOut();
        global[g::isBonus_Countdown] = kBonusCountdown;
        global[g::isBonus] = 0;
        Call(music_LeaveRoom);
        WarpAndClose(target);
    } else if (Eq(key, kExitMinigame) || Eq(key, kExitStage)) {
        ExitStage();
    } else if (Eq(key, kExitArea)) {
        HideBossBar();
        FadeOut();
        LeaveBonus();
        global[g::isBonus_Countdown] = 0;
        ResetConditions();
        global[g::overworldMode][4] = 0;
        WarpAndClose(global[g::overworldMode][1]);
    } else if (Eq(key, kQuitToTitle)) {
        HideBossBar();
        if (Gt(global[g::stageType], 1)) FadeOut();
        global[g::overworldMode][4] = 0;
        global[g::isBonus_Countdown] = 0;
        Call(menu_ReturnToTitle, undefined);
        Call(menu_Close);
        Call(menu_ApplySetting, kMultiplayerKey, 0);
    } else if (Eq(key, kResetControls)) {
        Call(defineDefaultControls, 1, undefined);
        // The settings file takes the defaults at once, as it takes every
        // key bound on the binding pages: left to the next slot save, the
        // reset would be undone by a start before one, bringing back the
        // keys the player had just reset.
        Call(settings_Save);
    }
}

}  // namespace

// function menu_Outcome(key): carries out the confirmed action row.
KWL_ROUTINE_FRAME(kwl_Script_menu_Outcome, Outcome, 1);

// function menu_Warp(target, outTime = 30, inTime = 30, fancyOut = true):
// pauses the game and starts the screen transition that warps to target.
KWL_ROUTINE(kwl_Script_menu_Warp, 4) {
    Val target = arg(0);
    Val outTime = arg(1, kWarpFrames);
    Val inTime = arg(2, kWarpFrames);
    Val fancyOut = arg(3, 1);
    Call(pauseSet, 1, 0);
    Val inDirection = kFancyDirection;
    Val inSprite = AssetRef(REF_SPRITE, kSpriteTransitionFancy);
    if (Eq(target, AssetRef(REF_ROOM, sTitle))) {
        inDirection = 0;
        inSprite = AssetRef(REF_SPRITE, kSpriteTransitionRetry);
    }
    Val outSprite;
    Val outDirection;
    if (IsTrue(fancyOut)) {
        outSprite = AssetRef(REF_SPRITE, kSpriteTransitionFancy);
        outDirection = kFancyDirection;
    }
    // The transition's first half covers the screen (our outgoing half), its
    // second uncovers it in the new room.
    self[transition] = Call(screenTransition, outTime, inTime, undefined, outSprite, inSprite, undefined, undefined,
                            outDirection, inDirection, undefined, undefined, undefined, undefined, undefined, undefined,
                            undefined);
    for (auto t : With(self[transition])) {
        self[warp] = target;
        self[returnX] = global[g::player_Return_X];
        self[returnY] = global[g::player_Return_Y];
        self[bonus] = global[g::isBonus];
        self[returnRoom] = global[g::player_Return_Room];
    }
}

// function menu_ReturnToTitle(delay = 0): fades the music and goes back to
// the overworld after a goal, else tears down the run's randomizer lists and
// goes to the title room.
KWL_ROUTINE(kwl_Script_menu_ReturnToTitle, 1) {
    Val delay = arg(0, 0);
    Call(music_Fade, 0, kFadeOutMs + Call(fn::floor, delay * kMsPerFrame), 1);
    if (IsTrue(global[g::overworld_Return])) {
        global[g::overworld_Return] = 0;
        Call(menu_Warp, global[g::overworldMode][1], kWarpFrames + delay, undefined, Not(delay));
        return;
    }
    if (IsTrue(global[g::isBonus])) {
        Call(reset_PlayerReturn);
        Call(music_LeaveRoom);
    }
    global[g::isPacifist] = 2;
    global[g::isBroke] = 2;
    global[g::player_Return_StageType] = 0;
    Call(fn::ds_list_destroy, global[g::randomizer_List_Bonuses]);
    Call(fn::ds_list_destroy, global[g::randomizer_List_Stages]);
    Call(fn::ds_list_destroy, global[g::randomizer_List_Music]);
    Call(fn::ds_grid_destroy, global[g::randomizer_Grid][0]);
    Call(fn::ds_grid_destroy, global[g::randomizer_Grid][1]);
    if (Eq(global[g::_platform], "XBOX"_s)) {
        Call(fn::game_restart);
        return;
    }
    Call(menu_Warp, AssetRef(REF_ROOM, rmBoot), kWarpFrames + delay, undefined, Not(delay));
}

// function menu_Music_Restart(): on a boss stage, asks the music controller
// to start its track again after the restart unless the boss music must
// carry on.
KWL_ROUTINE(kwl_Script_menu_Music_Restart, 0) {
    if (Not(Call(isBossStage, global[g::stageNumber]))) return;
    for (auto music : With(AssetRef(REF_OBJECT, oMusic))) {
        bool restart = true;
        if (IsTrue(self[music_Paused]) || IsTrue(self[music_Boss])) {
            if (IsTrue(Call(fn::audio_is_playing, self[bgm_track][0]))) {
                for (auto director : With(AssetRef(REF_OBJECT, oCutscene_Boss2))) {
                    if (Not(self[isActive])) restart = false;
                }
            }
            for (auto boss : With(AssetRef(REF_OBJECT, oCutscene_Boss6))) {
                if (Lt(self[scene], kBoss6MusicScene)) restart = false;
            }
        } else {
            restart = Not(Call(fn::audio_is_playing, self[bgm_track][0]));
        }
        if (restart) {
            self[music_Restart] = 1;
            Call(music_Fade, 0, kFadeOutMs, 1);
        }
    }
}

// ---- the jukebox page ----

// function menu_Jukebox(): the 40 slots' tracks, names and colours; a slot
// is lit (and may be played) once its record is collected.
KWL_ROUTINE(kwl_Script_menu_Jukebox, 0) {
    Val i = self[jukeboxMaxRows] * self[jukeboxColumns] - 1;
    self[jukeboxText] = -1;
    for (int slot = kJukeboxSlots - 1; slot >= 0; --slot) {
        const JukeboxSlot& s = kJukebox[slot];
        Val track = Call(fn::array_create, 3);
        track[0] = s.row;
        track[1] = s.layer;
        track[2] = s.track;
        self[jukeboxTrack][i] = track;
        if (slot >= 2) {
            self[jukeboxText][i][0] = Call(stage_Name, s.row, Eq(global[g::array_Jukebox][i], 0));
        } else {
            self[jukeboxText][i][0] = Call(translate, slot == 1 ? kJukeboxName1 : kJukeboxName0);
        }
        if (slot > 0) i -= 1;
    }
    const int count = ToInt(Call(fn::array_length, self[jukeboxText]));
    for (int n = 0; n < count; ++n) {
        const int grey = Eq(global[g::array_Jukebox][n], 0) ? kJukeboxDark : kJukeboxLit;
        self[jukeboxText][n][1] = Call(fn::make_colour_hsv, 0, 0, grey);
    }
    Call(menu_Jukebox_String);
}

// function menu_Jukebox_String(): the name of the slot under the cursor.
KWL_ROUTINE(kwl_Script_menu_Jukebox_String, 0) {
    self[jukeboxString] = self[jukeboxText][self[jukeboxValue]][0];
}

// ---- the scoreboard page ----

namespace {
// The grid: six rows of six cells; the minigames fill cells 0 to 4, cell 5
// is a spacer, the achievements fill cells 6 to 35.
constexpr int kMinigames = 5;
constexpr int kSpacerCell = 5;
// Text keys: minigame k's text, the stand-ins of a minigame not yet found or
// not yet played, the spacer's and a locked achievement's text, and the
// first achievement's text.
constexpr int kMinigameText = 343;
constexpr int kMinigameFound = 340;
constexpr int kMinigameHidden = 342;
constexpr int kScoreboardLocked = 360;
constexpr int kAchievementText = 361;
// Achievement keys run down the grid's columns: five per column.
constexpr int kAchievementsPerColumn = 5;
constexpr int kAchievementColumns = 6;
// Tint values (grey levels) of a done, a half-done and a locked cell.
constexpr int kTintDone = 255;
constexpr int kTintHalf = 75;
constexpr int kTintLocked = 10;
// A minigame's state from which it shows its own text, and the state of a
// first bonus won, which earns its line an exclamation mark.
constexpr int kMinigamePlayed = 3;
constexpr int kMinigameFoundState = 2;
constexpr int kMinigameBonus = 4;
}  // namespace

// function menu_Scoreboard(): the cell table: each cell's text and tint from
// the minigame records and the achievement statuses.
KWL_ROUTINE(kwl_Script_menu_Scoreboard, 0) {
    Val i = self[scorecardRows] * self[scorecardColumns] - 1;
    self[scorecardText] = -1;
    // Cells 35 down to 6: the last grid row's keys first, column by column
    // from the right.
    for (int row = kAchievementsPerColumn - 1; row >= 0; --row) {
        for (int column = kAchievementColumns - 1; column >= 0; --column) {
            self[scorecardText][i][0] = Call(translate, kAchievementText + kAchievementsPerColumn * column + row);
            i -= 1;
        }
    }
    self[scorecardText][i][0] = Call(translate, kScoreboardLocked);
    i -= 1;
    for (int k = kMinigames - 1; k >= 0; --k) {
        Val score = Call(fn::string, "{0}"_s, global[g::array_Minigame][k][1]);
        self[scorecardText][i][0] = Call(fn::string_replace, Call(translate, kMinigameText + k), "XXX"_s, score);
        i -= 1;
    }
    const int cells = ToInt(Call(fn::array_length, self[scorecardText]));
    int j = 0;
    for (int c = 0; c < cells; ++c) {
        int tint = -1;
        if (c < kMinigames) {
            Val s = global[g::array_Minigame][c][0];
            if (Ge(s, kMinigamePlayed)) {
                tint = kTintDone;
            } else if (Lt(s, kMinigameFoundState)) {
                self[scorecardText][c][0] = Call(translate, kMinigameHidden);
                tint = kTintLocked;
            } else {
                self[scorecardText][c][0] = Call(translate, kMinigameFound);
                tint = kTintHalf;
            }
            j -= 1;
        } else if (c == kSpacerCell) {
            j -= 1;
        } else {
            Val status = global[g::array_Scoreboard][j];
            if (Eq(status, 2)) {
                tint = kTintDone;
            } else if (Eq(status, 1)) {
                tint = kTintHalf;
            } else if (Eq(status, 0)) {
                self[scorecardText][c][0] = Call(translate, kScoreboardLocked);
                tint = kTintLocked;
            }
        }
        if (tint >= 0) self[scorecardText][c][1] = Call(fn::make_colour_hsv, 0, 0, tint);
        j += 1;
    }
    Call(menu_Scoreboard_String);
}

// function menu_Scoreboard_String(): the selected cell's text as its
// description lines (always at least two).
KWL_ROUTINE(kwl_Script_menu_Scoreboard_String, 0) {
    Val cell = self[scorecardValue];
    Val text = Call(fn::string, "{0} || "_s, self[scorecardText][cell][0]);
    self[scorecardString] = Call(fn::string_split, text, " || "_s, false);
    if (Lt(cell, kMinigames) && Gt(global[g::array_Minigame][cell][0], kMinigameBonus)) {
        self[scorecardString][0] = self[scorecardString][0] + "!"_s;
    }
}

// ---- the file's top-level code ----

// Each menu routine callable through a global of its name, in the file's
// order.
namespace {

struct Binding {
    const kwl::Global& name;
    const kwl::Script& script;
};
const Binding kBindings[] = {
    {g::menu_Open, menu_Open}, {g::menu_Close, menu_Close},
    {g::menu_ResetOptions, menu_ResetOptions}, {g::menu_OptionsFilled, menu_OptionsFilled},
    {g::menu_Options, menu_Options}, {g::menu_Options_Controls, menu_Options_Controls},
    {g::menu_Options_Controls_Font, menu_Options_Controls_Font}, {g::menu_Options_Controls_Keyboard, menu_Options_Controls_Keyboard},
    {g::menu_Options_Controls_Controller, menu_Options_Controls_Controller}, {g::menu_Options_Controls_Rebind, menu_Options_Controls_Rebind},
    {g::menu_Options_Debug, menu_Options_Debug}, {g::menu_Options_Video, menu_Options_Video},
    {g::menu_Options_Audio, menu_Options_Audio}, {g::menu_Options_Gameplay, menu_Options_Gameplay},
    {g::menu_Options_Multiplayer, menu_Options_Multiplayer}, {g::menu_Options_Assists, menu_Options_Assists},
    {g::menu_Options_Chaos, menu_Options_Chaos}, {g::menu_Options_Randomizer, menu_Options_Randomizer},
    {g::menu_AreYouSure, menu_AreYouSure}, {g::menu_Retry, menu_Retry},
    {g::menu_SelectSetting, menu_SelectSetting}, {g::menu_ApplySetting, menu_ApplySetting},
    {g::menu_Multiplayer_Toggle, menu_Multiplayer_Toggle}, {g::menu_LockSetting_Multiplayer, menu_LockSetting_Multiplayer},
    {g::menu_LockSetting_MultiplayerOrder, menu_LockSetting_MultiplayerOrder}, {g::menu_ApplyScreenSize, menu_ApplyScreenSize},
    {g::menu_Music_Restart, menu_Music_Restart}, {g::menu_Outcome, menu_Outcome},
    {g::menu_Warp, menu_Warp}, {g::menu_ControllerFontLabels, menu_ControllerFontLabels},
    {g::menu_ReturnToTitle, menu_ReturnToTitle}, {g::menu_ActionFigures, menu_ActionFigures},
    {g::menu_Jukebox, menu_Jukebox}, {g::menu_Scoreboard, menu_Scoreboard},
    {g::menu_Jukebox_String, menu_Jukebox_String}, {g::menu_Scoreboard_String, menu_Scoreboard_String},
    {g::menu_ChaosChecksum, menu_ChaosChecksum},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_menu, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
