// The menu object on the booted game, driven frame by frame through the
// menu flags of the players that steer it: hold-repeat and wrap-around
// navigation, entering and leaving pages, value changes at their bounds,
// confirm, cancel, pause and the ways out, the option list's layout and its
// drawing (pixels read back), and the rebinding page with a key captured
// from the keyboard.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runner/input/IO_Main.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

using gametest::DescribeCall;
using gametest::ScriptSwap;

namespace {
// The calls the recorders heard, as name(arguments).
std::vector<std::string> g_calls;
}  // namespace

#define MENUOBJECTTEST_RECORDER(name)                                          \
    KWL_ROUTINE_NAMED(menuobjecttest_##name, "menuobjecttest_" #name, 0) {    \
        g_calls.push_back(DescribeCall(#name, *this));                        \
        Return(-1);                                                           \
    }
MENUOBJECTTEST_RECORDER(sound_Menu)
MENUOBJECTTEST_RECORDER(menu_ApplySetting)
MENUOBJECTTEST_RECORDER(menu_Outcome)
MENUOBJECTTEST_RECORDER(settings_Save)
MENUOBJECTTEST_RECORDER(screenTransition)
MENUOBJECTTEST_RECORDER(game_Save)
MENUOBJECTTEST_RECORDER(music_setJukebox)
MENUOBJECTTEST_RECORDER(music_setTrack)
MENUOBJECTTEST_RECORDER(music_FocusLayer)

namespace {
// What the gamepad scan reports, where a test swaps it in.
double g_padCode = 0;
}  // namespace

KWL_ROUTINE_NAMED(menuobjecttest_check_GamePadInputs, "menuobjecttest_check_GamePadInputs", 0) {
    Return(g_padCode);
}

namespace {

// Sounds of the menu.
constexpr int kOpen = 391;
constexpr int kPrevious = 392;
constexpr int kNext = 393;
constexpr int kLeft = 368;
constexpr int kRight = 369;
constexpr int kRefused = 367;
constexpr int kEnter = 366;
constexpr int kBack = 358;
constexpr int kCleared = 360;
constexpr int kStored = 359;

// The menu flags a player carries.
enum Press { kNone = 0, kUp = 1, kDown = 2, kLeftPress = 4, kRightPress = 8, kConfirm = 16, kCancel = 32,
             kPause = 64, kClear = 128 };

constexpr int kKeyX = 88;  // a key on no menu command

class MenuObject : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_calls.clear();
        global[g::stageType] = 4;  // a stage's pause menu
        global[g::mode_Chaos] = 0;
        global[g::isBonus] = 0;
        global[g::isBoss] = 0;
        global[g::mode_Minigame] = 0;
        global[g::player_Checkpoint] = 0;
        global[g::option_Assist_StageSkip] = 0;
        global[g::option_Controls_P1Device] = 0;
        global[g::option_Controls_P2Device] = 0;
        global[g::frameCount] = 100;
        global[g::room_JustStarted] = 0;
        global[g::cutscene_Cinematic] = -1;
        global[g::option_Video_Fullscreen] = 0;
        global[g::option_Gameplay_Flashes] = 0;  // no pulse: colours settle
        global[g::option_Assist_Checkpoint_Create] = 0;
        global[g::option_Assist_Heal_Create] = 0;
        player = Player(100, 100, 0);
        Release();
        swaps.emplace_back(new ScriptSwap(sound_Menu, menuobjecttest_sound_Menu));
        swaps.emplace_back(new ScriptSwap(menu_ApplySetting, menuobjecttest_menu_ApplySetting));
        swaps.emplace_back(new ScriptSwap(menu_Outcome, menuobjecttest_menu_Outcome));
        swaps.emplace_back(new ScriptSwap(settings_Save, menuobjecttest_settings_Save));
        swaps.emplace_back(new ScriptSwap(screenTransition, menuobjecttest_screenTransition));
        swaps.emplace_back(new ScriptSwap(game_Save, menuobjecttest_game_Save));
        swaps.emplace_back(new ScriptSwap(music_setJukebox, menuobjecttest_music_setJukebox));
        swaps.emplace_back(new ScriptSwap(music_setTrack, menuobjecttest_music_setTrack));
        swaps.emplace_back(new ScriptSwap(music_FocusLayer, menuobjecttest_music_FocusLayer));
    }
    void TearDown() override {
        for (int key : keys) IO_OnKeyUp(key, 0);
        IO_Poll();
        swaps.clear();
        g_calls.clear();
        StageDraw::TearDown();
    }

    // The player's menu flags for the next frame.
    void Hold(int press) {
        const struct {
            int bit;
            kwl::Var* flag;
        } flags[] = {{kUp, &act_Menu_Up},     {kDown, &act_Menu_Down}, {kLeftPress, &act_Menu_Left},
                     {kRightPress, &act_Menu_Right}, {kConfirm, &act_Confirm}, {kCancel, &act_Cancel},
                     {kPause, &act_Pause}, {kClear, &act_ClearBinding}};
        for (const auto& f : flags) Of(player)[*f.flag] = (press & f.bit) ? 1 : 0;
        Of(player)[act_Confirm_Hold] = (press & kConfirm) ? 1 : 0;
    }
    void Release() { Hold(kNone); }
    // One frame with the press held through it.
    void Frame(int press = kNone) {
        Hold(press);
        global[g::frameCount_Room] = 100;
        Step();
    }
    // One press: a direction is seen on its first frame and steps on the
    // second; confirm, cancel, pause and clear act on their first frame.
    // Then released.
    void Tap(int press) {
        Frame(press);
        Frame(press & (kUp | kDown | kLeftPress | kRightPress));
        Frame();
    }
    std::string Calls() {
        std::string all;
        for (const std::string& c : g_calls) all += " " + c;
        return all;
    }
    double Alarm(const Val& m, int n) { return ToReal(Of(m)[names::alarm][n]); }
    std::string Text(const Val& v) { return IsString(v) ? Value_GetText(v.get()) : "(not a text)"; }
    // A stage menu opened and built, past the frames that take no repeats.
    Val Open() {
        Val m = frame->Call(menu_Open, Obj(a::pPlayer));
        EXPECT_TRUE(Active(m));
        for (int i = 0; i < 3; ++i) Frame();
        g_calls.clear();
        return m;
    }
    int Selected(const Val& m) { return int(V(m, selectedOption)); }
    std::vector<int> Rows(const Val& m) {
        std::vector<int> rows;
        for (int i = 0; i < 30; ++i) {
            Val k = Of(m)[option][i];
            if (IsString(k)) break;
            rows.push_back(ToInt(k));
        }
        return rows;
    }
    int Sounds(int sound) {
        int n = 0;
        for (const std::string& c : g_calls) n += c.rfind("sound_Menu(" + std::to_string(sound), 0) == 0;
        return n;
    }
    bool Heard(const std::string& call) {
        for (const std::string& c : g_calls) {
            if (c == call) return true;
        }
        return false;
    }
    // One row of a value kind at the top of the page, selected.
    void OneRow(const Val& m, int key, kwl::Var& kind, double value) {
        On(m, menu_ResetOptions);
        Of(m)[option][0] = key;
        Of(m)[*&kind][0] = value;
        Of(m)[selectedOption] = 0;
        On(m, menu_OptionsFilled);
    }

    Val player;
    std::vector<int> keys;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- navigation ----

TEST_F(MenuObject, OpeningBuildsTheStagePageAndPlaysItsSound) {
    Val m = frame->Call(menu_Open, Obj(a::pPlayer));
    EXPECT_TRUE(IsTrue(global[g::pause_All]) || IsTrue(global[g::pause_Player]));
    Frame();
    EXPECT_EQ(Rows(m), (std::vector<int>{100, 101, 131, 262, 264}));
    EXPECT_EQ(Sounds(kOpen), 1);
    EXPECT_EQ(V(m, centerMenu), 1);
    EXPECT_EQ(V(m, xx), 160);
    Frame();
    EXPECT_EQ(Sounds(kOpen), 1);  // once only

    // On the title screen the menu opens silently with the title's rows.
    frame->Call(fn::instance_destroy, m);
    g_calls.clear();
    global[g::stageType] = 0;
    global[g::_platform] = "PC"_s;
    Val title = frame->Call(menu_Open, Obj(a::pPlayer));
    Frame();
    EXPECT_EQ(Rows(title), (std::vector<int>{91, 131, 93, 94}));
    EXPECT_EQ(Sounds(kOpen), 0);
}

TEST_F(MenuObject, AHeldDirectionRepeatsAfterAPauseAndTheListWraps) {
    Val m = Open();
    // Held from frame 0: steps on frames 1, 25, 31, 37.
    std::vector<int> steps;
    int last = Selected(m);
    for (int f = 0; f < 40; ++f) {
        Frame(kDown);
        if (Selected(m) != last) steps.push_back(f);
        last = Selected(m);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 25, 31, 37}));
    EXPECT_EQ(Selected(m), 4);  // row 264, the last: the four steps went 0 -> 4
    Frame();
    // Next from the last row wraps to the first, previous from the first to
    // the last filled row (not slot 29).
    g_calls.clear();
    Tap(kDown);
    EXPECT_EQ(Selected(m), 0);
    EXPECT_EQ(Sounds(kNext), 1);
    Tap(kUp);
    EXPECT_EQ(Selected(m), 4);
    EXPECT_EQ(Sounds(kPrevious), 1);
    // Both directions at once move nothing; a vertical press discards a
    // horizontal one.
    Tap(kUp | kDown);
    EXPECT_EQ(Selected(m), 4);
    Tap(kUp | kLeftPress);
    EXPECT_EQ(Selected(m), 3);
    // A direction changing from down to up restarts the hold.
    Frame(kDown);
    Frame(kDown);
    EXPECT_EQ(Selected(m), 4);
    Frame(kUp);
    EXPECT_EQ(Selected(m), 4);
    Frame(kUp);
    EXPECT_EQ(Selected(m), 3);
    // A held press is consumed: the player's flag is cleared each frame.
    EXPECT_EQ(V(player, act_Menu_Up), 0);
}

TEST_F(MenuObject, ALockOutSwallowsInputForItsFrames) {
    Val m = Open();
    Of(m)[menuInputLockout] = 10;
    for (int f = 0; f < 10; ++f) {
        Frame(kDown);
        Release();
        Frame();
    }
    EXPECT_EQ(Selected(m), 0);
    EXPECT_EQ(V(m, menuInputLockout), 0);
    Tap(kDown);
    EXPECT_EQ(Selected(m), 1);
}

TEST_F(MenuObject, ASubPageIsEnteredAndLeftWithItsRowSelected) {
    Val m = Open();
    Tap(kDown);
    Tap(kDown);
    ASSERT_EQ(ToInt(Of(m)[option][Selected(m)]), 131);
    Frame(kConfirm);
    EXPECT_EQ(V(m, menuDepth), 1);
    EXPECT_EQ(Sounds(kEnter), 1);
    // The page is built on the next frame, which takes no confirm or cancel
    // after a confirm.
    Frame(kCancel);
    EXPECT_EQ(V(m, menuDepth), 1);
    EXPECT_EQ(V(m, currentSelection), 131);
    EXPECT_EQ(Rows(m).front(), 132);  // the options page
    EXPECT_EQ(V(m, centerMenu), 0);
    EXPECT_EQ(V(m, xx), 62);
    Frame(kCancel);
    EXPECT_EQ(V(m, menuDepth), 0);
    EXPECT_EQ(Sounds(kBack), 1);
    Frame();
    EXPECT_EQ(Rows(m).front(), 100);
    EXPECT_EQ(ToInt(Of(m)[option][Selected(m)]), 131);
    EXPECT_EQ(Text(Of(m)[selectionHistory]), "");

    // A history entry that names no page falls back to the root page.
    Of(m)[selectionHistory] = "9876"_s;
    Of(m)[menuDepth] = 1;
    Of(m)[refresh] = 1;
    Frame();
    EXPECT_EQ(V(m, menuDepth), 0);
    Frame();
    EXPECT_EQ(Rows(m).front(), 100);
}

// ---- values ----

TEST_F(MenuObject, ValuesChangeWithinTheirBounds) {
    struct Case {
        int key;
        kwl::Var* kind;
        double value;
        int press;
        double expected;
        const char* apply;  // the call heard, or "" for none
        int sound;          // the sound heard with play 1, or 0
    };
    const Case cases[] = {
        {253, &number, 5, kRightPress, 5, "", 0},                       // chaos capacity at its top
        {253, &number, 1, kLeftPress, 1, "", 0},
        {254, &number, 8, kRightPress, 9, "menu_ApplySetting(254,9,u)", kRight},
        {110, &number, 0, kLeftPress, 9999, "menu_ApplySetting(110,9999,u)", 0},  // the seed wraps
        {500, &number, 3, kRightPress, 3, "", 0},                       // other numbers never change
        {140, &percent, 1, kLeftPress, 1, "menu_ApplySetting(140,1,u)", 0},  // sensitivity stays above 0
        {181, &percent, 10, kRightPress, 10, "", 0},
        {181, &percent, 4, kLeftPress, 3, "menu_ApplySetting(181,3,u)", kLeft},
        {173, &screenSize, 1, kLeftPress, 1, "", 0},
        {173, &screenSize, 2, kRightPress, 3, "menu_ApplySetting(173,3,1)", kRight},
        {220, &language, 17, kRightPress, 17, "", 0},
        {220, &language, 3, kRightPress, 4, "menu_ApplySetting(220,4,u)", kRight},
        {135, &device, 1, kRightPress, 1, "", 0},                       // devices take 0 and 1 only
        {135, &controllerFont, 3, kRightPress, 3, "", 0},
    };
    Val m = Open();
    for (const Case& c : cases) {
        OneRow(m, c.key, *c.kind, c.value);
        g_calls.clear();
        Tap(c.press);
        EXPECT_EQ(ToReal(Of(m)[*c.kind][0]), c.expected) << c.key << " " << c.value;
        if (c.apply[0] != '\0') {
            EXPECT_TRUE(Heard(c.apply)) << c.apply;
        } else {
            EXPECT_EQ(g_calls.size(), 1u) << c.key;  // only the silent closing sound
        }
        const int closing = c.press == kLeftPress ? kLeft : kRight;
        EXPECT_EQ(Heard("sound_Menu(" + std::to_string(closing) + ",1)"), c.sound != 0) << c.key << Calls();
    }
}

TEST_F(MenuObject, TheSeedStepsFasterTheLongerItIsHeld) {
    Val m = Open();
    OneRow(m, 110, number, 0);
    // Steps 1-20 go by 1, 21-41 by 10, 42-62 by 100, then by 250 (1000
    // clamped); on the seed row repeats come every 3 frames.
    std::vector<double> deltas;
    double last = 0;
    for (int f = 0; f < 220 && deltas.size() < 64; ++f) {
        Frame(kRightPress);
        double now = ToReal(Of(m)[number][0]);
        if (now != last) deltas.push_back(std::fmod(now - last + 10000, 10000));
        last = now;
    }
    ASSERT_EQ(deltas.size(), 64u);
    EXPECT_EQ(deltas[19], 1);
    EXPECT_EQ(deltas[20], 10);
    EXPECT_EQ(deltas[41], 100);
    EXPECT_EQ(deltas[62], 250);
    // A release resets the step.
    Frame();
    Tap(kRightPress);
    EXPECT_EQ(std::fmod(ToReal(Of(m)[number][0]) - last + 10000, 10000), 1);
}

TEST_F(MenuObject, ASwitchFlipsOnConfirm) {
    Val m = Open();
    OneRow(m, 172, toggle, 1);
    Frame(kConfirm);
    EXPECT_EQ(ToReal(Of(m)[toggle][0]), 0);
    EXPECT_TRUE(Heard("menu_ApplySetting(172,0,u)"));
    EXPECT_TRUE(Heard("sound_Menu(363,1)"));
    // The vertical-sync switch holds its squish back for a frame.
    EXPECT_NEAR(V(m, selectionSquishX), 1.4, 1e-9);
    Frame();
    EXPECT_NEAR(V(m, selectionSquishX), 1.2, 1e-9);
    Frame();
    Tap(kConfirm);
    EXPECT_EQ(ToReal(Of(m)[toggle][0]), 1);
    EXPECT_TRUE(Heard("sound_Menu(362,1)"));
}

// ---- confirm, cancel and the ways out ----

TEST_F(MenuObject, ResumeClosesTheMenuAndConfirmWinsOverCancel) {
    Val m = Open();
    ASSERT_EQ(ToInt(Of(m)[option][0]), 100);
    Frame(kConfirm | kCancel);  // row 100: a confirm that ends as a cancel
    EXPECT_EQ(Sounds(kEnter), 1);
    EXPECT_EQ(Sounds(kBack), 0);
    EXPECT_EQ(Alarm(m, 1), 8);  // set to 9; the alarm pass of the frame counted one
    // Closing: no input, and 9 frames after the press the menu is gone.
    for (int f = 0; f < 7; ++f) Frame(kDown);
    EXPECT_TRUE(Active(m));
    EXPECT_EQ(Selected(m), 0);
    Frame();
    EXPECT_FALSE(Active(m));
}

TEST_F(MenuObject, PauseClosesAStageMenuFromAnyDepthButGoesBackOnTheTitle) {
    Val m = Open();
    Tap(kDown);
    Tap(kDown);
    Frame(kConfirm);
    Frame();
    Frame();
    ASSERT_EQ(V(m, menuDepth), 1);
    Frame(kPause);
    EXPECT_EQ(V(m, menuDepth), 0);
    EXPECT_GT(Alarm(m, 1), 0);
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_FALSE(Active(m));

    global[g::stageType] = 0;
    Val title = Open();
    Tap(kDown);
    Frame(kConfirm);  // row 131
    Frame();
    Frame();
    ASSERT_EQ(V(title, menuDepth), 1);
    Frame(kPause);
    EXPECT_EQ(V(title, menuDepth), 0);
    for (int f = 0; f < 3; ++f) Frame();
    // Cancel on the title's root page: silent and without effect.
    g_calls.clear();
    Frame(kCancel);
    EXPECT_TRUE(Active(title));
    EXPECT_EQ(Alarm(title, 1), -1);
    EXPECT_EQ(Sounds(kBack), 0);
}

TEST_F(MenuObject, QuitStopsInputAndEndsTheGameAfterASecond) {
    global[g::stageType] = 0;
    global[g::_platform] = "PC"_s;
    Val m = Open();
    Tap(kUp);
    ASSERT_EQ(ToInt(Of(m)[option][Selected(m)]), 94);
    Frame(kConfirm);
    EXPECT_EQ(Alarm(m, 0), 59);  // set to 60; the alarm pass of the frame counted one
    EXPECT_EQ(V(m, isExiting), 1);
    EXPECT_TRUE(Heard("screenTransition(u,u,9999,u,u,u,u,u,u,u,u,u,u,u,u,u)"));
    Tap(kDown);
    EXPECT_EQ(Selected(m), 3);
    EXPECT_TRUE(Active(m));
}

TEST_F(MenuObject, TheRetryDialogAnswersOnceAndWaitsForItsBanner) {
    Val m = frame->Call(menu_Open, Obj(a::pPlayer));
    Of(m)[menuType] = 1;
    Of(m)[menu] = 73;
    Of(m)[currentSelection] = 73;
    Frame();
    EXPECT_EQ(Rows(m), (std::vector<int>{80, 81}));
    EXPECT_EQ(V(m, menuHorizontal), 1);
    for (int i = 0; i < 3; ++i) Frame();
    // Row 80 answers: the outcome of page 73, once.
    Frame(kConfirm);
    EXPECT_TRUE(Heard("menu_Outcome(73)"));
    EXPECT_EQ(V(m, isExiting), 1);
    Frame();
    g_calls.clear();
    Frame(kConfirm);
    EXPECT_FALSE(Heard("menu_Outcome(73)"));
    // The dialog's rows show once the banner has grown to 0.9.
    EXPECT_GE(V(m, timeBannerYScale), 0.9);
}

// ---- the jukebox ----

TEST_F(MenuObject, TheJukeboxCursorWrapsAndPlaysOnlyUnlockedSongs) {
    for (int i = 0; i < 40; ++i) global[g::array_Jukebox][i] = i == 5 ? 1 : 0;
    Val m = frame->Call(menu_Open, Obj(a::pPlayer));
    Of(m)[menuType] = 3;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(V(m, jukeboxValue), 0);
    struct Case {
        int from, press, to;
    };
    const Case moves[] = {{0, kLeftPress, 9}, {39, kRightPress, 30}, {35, kDown, 5}, {4, kUp, 34},
                          {12, kRightPress, 13}, {12, kDown, 22}, {12, kLeftPress | kRightPress, 12}};
    for (const Case& c : moves) {
        Of(m)[jukeboxValue] = c.from;
        Tap(c.press);
        EXPECT_EQ(V(m, jukeboxValue), c.to) << c.from << " " << c.press;
    }
    // A locked song is refused; an unlocked one plays.
    Of(m)[jukeboxValue] = 4;
    g_calls.clear();
    Tap(kConfirm);
    EXPECT_EQ(Sounds(kRefused), 1);
    EXPECT_FALSE(Heard("music_setTrack(1,0)"));
    Tap(kRightPress);
    ASSERT_EQ(V(m, jukeboxValue), 5);
    EXPECT_EQ(Text(Of(m)[jukeboxString]), Text(Of(m)[jukeboxText][5][0]));
    g_calls.clear();
    Tap(kConfirm);
    EXPECT_EQ(V(m, jukeboxSelected), 5);
    EXPECT_TRUE(Heard("music_setJukebox(" + std::to_string(ToInt(Of(m)[jukeboxTrack][5][0])) + "," +
                      std::to_string(ToInt(Of(m)[jukeboxTrack][5][1])) + ",5)"))
        << Calls();
    EXPECT_TRUE(Heard("music_setTrack(1,0)"));
    EXPECT_EQ(Sounds(kEnter), 1);
    // Leaving the jukebox saves the slot.
    Frame(kCancel);
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_FALSE(Active(m));
    EXPECT_TRUE(Heard("game_Save(u,u,u)")) << Calls();
}

// ---- the scoreboard ----

TEST_F(MenuObject, TheScoreboardCursorCrossesTheUnevenRowsAndTogglesMarks) {
    for (int i = 0; i < 30; ++i) global[g::array_Scoreboard][i] = 0;
    global[g::array_Scoreboard][4] = 2;  // card 10: earned
    Val m = frame->Call(menu_Open, Obj(a::pPlayer));
    Of(m)[menuType] = 5;
    for (int i = 0; i < 3; ++i) Frame();
    struct Case {
        int from, press, to;
    };
    const Case moves[] = {{0, kLeftPress, 4},  {4, kRightPress, 0}, {6, kLeftPress, 11}, {35, kRightPress, 30},
                          {2, kDown, 8},       {4, kDown, 11},      {11, kUp, 4},        {10, kUp, 4},
                          {33, kDown, 3},      {35, kDown, 4},      {1, kUp, 31},        {4, kUp, 35},
                          {20, kRightPress, 21}, {20, kUp, 14}};
    for (const Case& c : moves) {
        Of(m)[scorecardValue] = c.from;
        Tap(c.press);
        EXPECT_EQ(V(m, scorecardValue), c.to) << c.from << " " << c.press;
        EXPECT_TRUE(Eq(Of(m)[sprite_index], Spr(c.to < 5 ? a::kSpriteScoreboardCursorMinigame
                                                          : a::kSpriteScoreboardCursor)))
            << c.to;
    }
    // A free stage card toggles; a minigame card, a fixed card and an earned
    // card are refused.
    struct Toggle {
        int card;
        double after;
        int sound;
    };
    const Toggle toggles[] = {{9, 1, kRight}, {9, 0, kLeft}, {3, -1, kRefused}, {6, 0, kRefused}, {10, 2, kRefused}};
    for (const Toggle& t : toggles) {
        Of(m)[scorecardValue] = t.card;
        g_calls.clear();
        Tap(kConfirm);
        if (t.card >= 6) EXPECT_EQ(ToReal(global[g::array_Scoreboard][t.card - 6]), t.after) << t.card;
        EXPECT_TRUE(Heard("sound_Menu(" + std::to_string(t.sound) + ",1)")) << t.card << Calls();
    }
}

// ---- layout and drawing ----

TEST_F(MenuObject, TheListScrollsAroundItsMiddleRow) {
    struct Case {
        int rows, selected, shift;
        bool bar;
    };
    const Case cases[] = {{7, 6, 0, false}, {8, 7, 1, true}, {10, 5, 2, true},
                          {10, 8, 3, true}, {10, 9, 3, true}, {10, 3, 0, true}};
    Val m = Open();
    Of(m)[menuDepth] = 1;
    Of(m)[menuDepth_Last] = 1;
    for (const Case& c : cases) {
        On(m, menu_ResetOptions);
        for (int i = 0; i < c.rows; ++i) Of(m)[option][i] = 500 + i;
        On(m, menu_OptionsFilled);
        Of(m)[selectedOption] = c.selected;
        for (auto each : frame->With(m)) frame->Call(fn::event_perform, 3, 2);
        EXPECT_EQ(V(m, optionShift), c.shift) << c.rows << " " << c.selected;
        EXPECT_EQ(IsTrue(Of(m)[scrollbar]), c.bar) << c.rows;
    }
    // Nine rows, the last selected: the thumb is brought back inside the
    // track.
    On(m, menu_ResetOptions);
    for (int i = 0; i < 9; ++i) Of(m)[option][i] = 500 + i;
    On(m, menu_OptionsFilled);
    Of(m)[selectedOption] = 8;
    for (auto each : frame->With(m)) frame->Call(fn::event_perform, 3, 2);
    EXPECT_EQ(V(m, scrollBarHeight), 11);
    EXPECT_EQ(V(m, scrollBarProgress), 87);
}

TEST_F(MenuObject, TheStageStatisticsLineUpFromTheRight) {
    struct Case {
        int stage, moons, shards;
        int first;                  // the sun coin or the medal
        std::vector<int> moonX;
        int cometX;                 // -1: shards, or none on a boss stage
        std::vector<int> shardX;
        int cloudX, clearX;
    };
    const Case cases[] = {
        {10, 3, 4, 312, {288, 300, 312}, -1, {241, 250, 259, 268, 277}, 228, 213},
        {10, 3, 5, 312, {288, 300, 312}, 276, {}, 261, 246},
        {8, 3, 0, 309, {285, 297, 309}, -1, {}, 273, 258},  // a boss stage: no comet icons
        {59, 0, 5, 312, {}, 300, {}, 285, 270},              // the sun coin's stage
    };
    Val m = Open();
    for (const Case& c : cases) {
        const int st = c.stage - 1;
        global[g::stageNumber] = c.stage;
        for (int i = 0; i < 5; ++i) {
            global[g::array_IsMoonCoin][st][i] = i < c.moons ? 1 : -1;
            global[g::array_MoonCoins][st][i] = 2;
            global[g::array_CometShards][st][i] = i < c.shards ? 2 : 0;
        }
        global[g::array_CometCoins][st] = 0;
        global[g::array_CloudCoins][st] = 2;
        for (auto each : frame->With(m)) frame->Call(fn::event_perform, 3, 2);
        auto x = [&](int group, int i) { return ToInt(Of(m)[coordShift][group][i][1]); };
        EXPECT_EQ(V(m, drawStageStats), 1) << c.stage;
        EXPECT_EQ(x(8, 0), c.first) << c.stage;
        EXPECT_EQ(ToInt(Of(m)[coordShift][3][0][0]), c.moons) << c.stage;
        for (size_t i = 0; i < c.moonX.size(); ++i) EXPECT_EQ(x(4, int(i)), c.moonX[i]) << c.stage << " moon " << i;
        if (c.cometX >= 0) {
            EXPECT_EQ(V(m, drawCometCoins), 6) << c.stage;
            EXPECT_EQ(x(5, 0), c.cometX) << c.stage;
        }
        for (size_t i = 0; i < c.shardX.size(); ++i) EXPECT_EQ(x(5, int(i)), c.shardX[i]) << c.stage << " shard " << i;
        if (c.stage == 8) EXPECT_EQ(V(m, drawCometCoins), 9999);
        EXPECT_EQ(x(6, 0), c.cloudX) << c.stage;
        EXPECT_EQ(x(7, 0), c.clearX) << c.stage;
    }
}

TEST_F(MenuObject, TheOptionListDrawsItsValueSpritesAndTheBackdrop) {
    Val m = Open();
    Of(m)[menuDepth] = 1;
    Of(m)[menuDepth_Last] = 1;
    Of(m)[centerMenu] = 0;
    Of(m)[xx] = 62;
    On(m, menu_ResetOptions);
    Of(m)[option][0] = 172;
    Of(m)[toggle][0] = 1;
    Of(m)[percent][0] = 5;  // a toggle and a percent: only the toggle shows
    Of(m)[option][1] = 181;
    Of(m)[percent][1] = 4;
    On(m, menu_OptionsFilled);
    Of(m)[selectedOption] = 1;
    // Whole frames, as the game runs them: the begin step empties the text
    // queues, so only this page's texts are drawn (a bare end step would pile
    // up every frame's texts, the pause page's rows across the value column
    // among them).
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_TRUE(IsTrue(Of(m)[draw]));
    Val toggleEntry = Of(m)[drawToggle][0];
    Val percentEntry = Of(m)[drawPercent][1];
    ASSERT_TRUE(IsTrue(frame->Call(fn::is_array, toggleEntry)));
    ASSERT_TRUE(IsTrue(frame->Call(fn::is_array, percentEntry)));
    EXPECT_EQ(ToReal(toggleEntry[2]), 3);   // an unselected switch: frame value + 2
    EXPECT_EQ(ToReal(percentEntry[2]), 4);  // the selected percent: its value
    const int32_t s = DrawnOn(m, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0);
    // A pixel of each sprite's fill (the stand-in images mark their frame
    // elsewhere).
    const int tx = ToInt(toggleEntry[0]) + 8;
    const int ty = ToInt(toggleEntry[1]) + 3;
    EXPECT_NEAR(Red(s, tx, ty), FillRed(a::kSpriteMenuToggle), 0.02);
    EXPECT_NEAR(Red(s, ToInt(percentEntry[0]) + 8, ToInt(percentEntry[1]) + 3), FillRed(a::kSpriteMenuPercent), 0.02);
    EXPECT_NE(FillRed(a::kSpriteMenuToggle), FillRed(a::kSpriteMenuPercent));
    // The backdrop at the centre, at the page's fade (0.9 in a stage).
    EXPECT_NEAR(V(m, screenFade), 0.9, 1e-5);
    EXPECT_NEAR(Red(s, 168, 98), FillRed(a::kSpriteMenuBackdrop) * 0.9, 0.03);
    // Closing: only the backdrop, fading.
    Of(m)[names::alarm][1] = 5;
    for (auto each : frame->With(m)) frame->Call(fn::event_perform, 3, 2);
    EXPECT_FALSE(IsTrue(Of(m)[draw]));
    const int32_t closing = DrawnOn(m, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_NEAR(Red(closing, tx, ty), 0, 0.02);
    EXPECT_NEAR(Red(closing, 168, 98), FillRed(a::kSpriteMenuBackdrop) * 0.8, 0.03);
    Of(m)[names::alarm][1] = -1;
}

// ---- the rebinding page ----

class RebindPage : public MenuObject {
protected:
    // The input object's begin step runs: it carries out the capture.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.standIns.erase("kwl_Object_oInputs_Step_1");
        return options;
    }
    // The keyboard as the runner's input layer reads it.
    void SetUp() override {
        MenuObject::SetUp();
        if (HasFatalFailure()) return;
        IO_Init(nullptr, false, false);
        IO_Poll();
    }
    void TearDown() override {
        for (int key : keys) IO_OnKeyUp(key, 0);
        keys.clear();
        IO_Poll();
        IO_Shutdown();
        MenuObject::TearDown();
    }
    Val OpenKeyboardPage() { return OpenPage("133"_s); }
    Val OpenPage(const kwl::Str& page) {
        Val m = frame->Call(menu_Open, Obj(a::pPlayer));
        Of(m)[selectionHistory] = page;
        Of(m)[menuDepth] = 1;
        Of(m)[menuDepth_Last] = 1;
        for (int i = 0; i < 4; ++i) Frame();
        g_calls.clear();
        return m;
    }
    void Key(int key) {
        IO_OnKeyDown(key, 0, false);
        keys.push_back(key);
        IO_Poll();
    }
    void KeyUp(int key) {
        IO_OnKeyUp(key, 0);
        IO_Poll();
    }
    // Selects the row with the key.
    void SelectRow(const Val& m, int key) {
        for (int n = 0; n < 30 && ToInt(Of(m)[option][Selected(m)]) != key; ++n) Tap(kDown);
        ASSERT_EQ(ToInt(Of(m)[option][Selected(m)]), key);
    }
    // Starts a capture on the selected row and gives it the key once the
    // input object listens.
    void Capture(const Val& m, int key) {
        Frame(kConfirm);
        ASSERT_EQ(V(m, rebindActive), 1);
        for (int f = 0; f < 6; ++f) Frame();
        Key(key);
        Frame();
        KeyUp(key);
        for (int f = 0; f < 12; ++f) Frame();
    }
};

TEST_F(RebindPage, TheColumnFollowsLeftAndRightAndClearEmptiesOnlyTheSecond) {
    Val m = OpenKeyboardPage();
    ASSERT_EQ(V(m, rebind), 0);
    EXPECT_EQ(Rows(m).size(), 18u);
    EXPECT_EQ(V(m, rebindSlot), 0);
    Tap(kLeftPress);
    EXPECT_TRUE(g_calls.empty());  // already on the first column
    Tap(kRightPress);
    EXPECT_EQ(V(m, rebindSlot), 1);
    EXPECT_EQ(Sounds(kNext), 1);
    SelectRow(m, 157);  // Jump; the column is kept
    EXPECT_EQ(V(m, rebindSlot), 1);
    global[g::binding_Jump][1] = 77;
    g_calls.clear();
    Tap(kClear);
    EXPECT_EQ(ToReal(global[g::binding_Jump][1]), -1);
    EXPECT_EQ(Sounds(kCleared), 1);
    EXPECT_EQ(Sounds(kStored), 1);
    EXPECT_TRUE(Heard("settings_Save()"));
    Tap(kLeftPress);
    global[g::binding_Jump][0] = 66;
    g_calls.clear();
    Tap(kClear);
    EXPECT_EQ(ToReal(global[g::binding_Jump][0]), 66);
    EXPECT_EQ(Sounds(kRefused), 1);
    // The pointer marks the column; cancel leaves the page.
    Frame();
    Val pointer = Of(m)[drawPointer][Selected(m)];
    ASSERT_TRUE(IsTrue(frame->Call(fn::is_array, pointer)));
    EXPECT_EQ(ToReal(pointer[2]), 1);
    Tap(kCancel);
    EXPECT_EQ(V(m, rebind), -1);
}

TEST_F(RebindPage, ACapturedKeyIsStoredUnlessItClashesWithItsGroup) {
    Val m = OpenKeyboardPage();
    const double cancelKey = ToReal(global[g::binding_Cancel][0]);
    ASSERT_GT(cancelKey, 0);
    // Confirm takes the key bound to Cancel: refused.
    SelectRow(m, 151);
    const double confirmKey = ToReal(global[g::binding_Confirm][0]);
    g_calls.clear();
    Capture(m, int(cancelKey));
    EXPECT_EQ(ToReal(global[g::binding_Confirm][0]), confirmKey);
    EXPECT_EQ(Sounds(kRefused), 1);
    EXPECT_FALSE(Heard("settings_Save()"));
    EXPECT_EQ(V(m, rebindActive), 0);
    EXPECT_EQ(ToInt(Of(m)[option][Selected(m)]), 151);  // the row stays selected after the rebuild
    // Jump takes the same key: stored, and the settings are written.
    SelectRow(m, 157);
    g_calls.clear();
    Capture(m, int(cancelKey));
    EXPECT_EQ(ToReal(global[g::binding_Jump][0]), cancelKey);
    EXPECT_EQ(Sounds(kStored), 1);
    EXPECT_TRUE(Heard("settings_Save()"));
    // Another key for Jump, one on no command.
    g_calls.clear();
    Capture(m, kKeyX);
    EXPECT_EQ(ToReal(global[g::binding_Jump][0]), kKeyX);
}

TEST_F(RebindPage, TheControllerPageStoresTheButtonTheScanReports) {
    ScriptSwap scan(check_GamePadInputs, menuobjecttest_check_GamePadInputs);
    g_padCode = 0;
    Val m = OpenPage("134"_s);
    ASSERT_EQ(V(m, rebind), 1);
    SelectRow(m, 157);
    Tap(kRightPress);  // the second column: slot 3
    const double button = ToReal(global[g::binding_Confirm][2]);
    ASSERT_GT(button, 0);
    Frame(kConfirm);
    for (int f = 0; f < 8; ++f) Frame();
    EXPECT_GT(V(m, drawInput), 0);  // the prompt shows while nothing is pressed
    g_padCode = button;
    Frame();
    g_padCode = 0;
    for (int f = 0; f < 12; ++f) Frame();
    EXPECT_EQ(ToReal(global[g::binding_Jump][3]), button);
    EXPECT_EQ(V(m, rebindActive), 0);
    EXPECT_EQ(V(m, rebindSlot), 1);
}

}  // namespace
