// The menu scripts on the booted game: opening and closing the menu, the page
// model, every options page's rows, applying a setting (and saving it), the
// two-player toggle and locks, the window's screen size, the menu's outcomes
// and warps, the music restart, the jukebox, the scoreboard and the
// controller button labels.
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

using gametest::DescribeCall;
using gametest::ScriptSwap;

// The screen-size test calls this and the next builtin through the frame to read back the window's
// real size after each scale is applied.
KWL_BUILTIN(window_get_width);
KWL_BUILTIN(window_get_height);

namespace {
// The calls the recorders heard, as name(arguments).
std::vector<std::string> g_log;
// What the restart-target stand-in answers.
constexpr double kSecretRoom = 77;
}  // namespace

// Recorders for the scripts a test keeps out of the way: each notes its call
// and gives -1.
#define MENUTEST_RECORDER(name)                                         \
    KWL_ROUTINE_NAMED(menutest_##name, "menutest_" #name, 0) {          \
        g_log.push_back(DescribeCall(#name, *this));                    \
        Return(-1);                                                     \
    }
// The name logged is the script's own, without the menutest_ prefix, so a test looks for
// "settings_Save()". A script can have a recorder here and still run for real: it is replaced only
// in the tests that make a ScriptSwap for it.
MENUTEST_RECORDER(settings_Save)
MENUTEST_RECORDER(sound_Menu)
MENUTEST_RECORDER(menu_Warp)
MENUTEST_RECORDER(music_Fade)
MENUTEST_RECORDER(music_LeaveRoom)
MENUTEST_RECORDER(music_Pause)
MENUTEST_RECORDER(reset_Persistence)
MENUTEST_RECORDER(reset_StageState)
MENUTEST_RECORDER(player_Checkpoint_Clear)
MENUTEST_RECORDER(game_Save)
MENUTEST_RECORDER(menu_Music_Restart)
MENUTEST_RECORDER(player_Controls)
MENUTEST_RECORDER(input_axis_threshold_set)
MENUTEST_RECORDER(display_reset)
MENUTEST_RECORDER(defineDefaultControls)
MENUTEST_RECORDER(menu_ReturnToTitle)

KWL_ROUTINE_NAMED(menutest_check_SecretRoom, "menutest_check_SecretRoom", 2) {
    // Unlike the recorders made by the macro, this one has to give a usable room. The answer 77 is
    // used for no other target in the outcome test, so a logged menu_Warp(77) shows that the warp
    // took its room from this call.
    g_log.push_back(DescribeCall("check_SecretRoom", *this));
    Return(kSecretRoom);
}

namespace {

// Fixture for the menu scripts. A test usually makes a menu with NewMenu, runs a script on it with
// On, then reads the menu's variables, the globals or g_log. The log is shared by every recorder,
// so a test that counts calls clears it just before the step it measures.
class Menu : public Stage {
protected:
    // Puts the globals the menu reads into a known state before each test. Tests that need another
    // stage type, device or frame count set it afterwards, and may rely on these values otherwise.
    void SetUp() override {
        Stage::SetUp();
        // An ASSERT that fails in Stage::SetUp only returns from that function, so the failure has
        // to be checked here before the globals are touched.
        if (HasFatalFailure()) return;
        g_log.clear();
        // This is the page number a new menu starts on: the opening test expects its menu variable
        // to be 4.
        global[g::stageType] = 4;
        global[g::option_Controls_P1Device] = 0;
        global[g::option_Controls_P2Device] = 0;
        // Past the start-up limit of 5 frames, so applying a setting saves it and a screen scale
        // is used as it is. Tests of start-up behaviour lower this value themselves.
        global[g::frameCount] = 100;
        global[g::frameCount_Room] = 10;
        global[g::room_JustStarted] = 0;
    }
    void TearDown() override {
        g_log.clear();
        Stage::TearDown();
    }
    // Gives back whatever menu_Open returns, which can be a menu that has already destroyed itself
    // when another one is open. Callers that need a live menu check it with Active.
    Val Open(const Val& controller) { return frame->Call(menu_Open, controller); }
    // A menu made by the script, with its page model as a page builder
    // finds it.
    Val NewMenu() {
        // EXPECT is used because a gtest ASSERT can't stand in a function that returns a value. A
        // menu that failed to open is therefore still handed to the test, which goes on.
        Val m = Open(Obj(a::pPlayer));
        EXPECT_TRUE(Active(m));
        return m;
    }
    // Anything that is not a string gives a fixed marker, so a number in a text slot shows up as a
    // failed comparison and is not read as a string pointer.
    std::string Text(const In& v) { return IsString(v) ? Value_GetText(v.ptr()) : "(not a text)"; }
    int Count(int32_t object) { return ToInt(frame->Call(instance_number, Obj(object))); }
    // The label keys of the page the menu holds, up to the first empty slot.
    std::vector<int> Rows(const Val& m) {
        // totalOptionsFilled is worked out by menu_OptionsFilled and is out of date until that
        // runs, so the count is refreshed before the labels are read. Rows behind an empty slot
        // are not returned, and a page with all 30 slots filled comes back empty.
        On(m, menu_OptionsFilled);
        std::vector<int> keys;
        for (int i = 0; i < ToInt(Of(m)[totalOptionsFilled]); ++i) keys.push_back(ToInt(Of(m)[option][i]));
        return keys;
    }
    // A page built on a fresh page model.
    template <class... A>
    std::vector<int> Build(const Val& m, kwl::Script& builder, A&&... args) {
        // Builders write only the slots they use, so without the reset the rows of the page built
        // before would remain behind a shorter one. Extra arguments go on to the builder, as in
        // the controls page built with 1.
        On(m, menu_ResetOptions);
        On(m, builder, std::forward<A>(args)...);
        return Rows(m);
    }
    // Looks for the whole text, arguments included, so "menu_Warp(62)" does not match a warp to
    // another room. It tells neither how often nor in what order calls came; LoggedStarting does
    // the counting.
    bool Logged(const std::string& call) {
        for (const std::string& c : g_log) {
            if (c == call) return true;
        }
        return false;
    }
    int LoggedStarting(const std::string& prefix) {
        int n = 0;
        // rfind with position 0 can match only at the start of the text, so this is a prefix test,
        // and its true or false adds 1 or 0. A prefix also matches longer script names unless it
        // ends with the opening bracket, as "menu_Warp(" does.
        for (const std::string& c : g_log) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// ---- life cycle and page model ----

TEST_F(Menu, OpeningNamesTheControllerAndKeepsOneMenu) {
    // One opening of the menu: the two players' devices, whether a controller is passed, and the
    // object that must end up steering.
    struct Case {
        double p1, p2;
        bool given;
        int32_t expected;  // object index of the controller
    };
    const Case cases[] = {
        {0, 0, true, a::pPlayer},      // both on the keyboard: every player steers
        {1, 0, true, a::kPlayerTwo},   // a gamepad: the named controller
        {0, 1, true, a::kPlayerTwo},
        {1, 1, false, a::oStage},      // not named: the caller's other
    };
    // The case without a controller runs menu_Open from inside this instance, so it has to exist
    // before the loop.
    Manager();
    for (const Case& c : cases) {
        global[g::option_Controls_P1Device] = c.p1;
        global[g::option_Controls_P2Device] = c.p2;
        Val m;
        if (c.given) {
            m = Open(Obj(a::kPlayerTwo));
        } else {
            // Two nested With blocks are needed to make the manager both self and other: the outer
            // one makes it self, and the inner one moves that self into other. With a single
            // block, other would still be the instance the test's frame runs on.
            for (auto each : frame->With(manager)) {
                for (auto inner : frame->With(manager)) m = frame->Call(menu_Open);
            }
        }
        ASSERT_TRUE(Active(m));
        EXPECT_EQ(ToInt(Of(m)[menuController]), c.expected) << c.p1 << c.p2 << c.given;
        EXPECT_EQ(V(m, menuType), 0);
        EXPECT_EQ(V(m, menu), 4);  // the base page is the room's kind
        EXPECT_EQ(V(m, refresh), 1);
        // A second menu destroys itself as it is made.
        Val second = Open(Obj(a::pPlayer));
        // The call returns a reference to the second menu although it is already gone, so the
        // check is that it is not active and that one oMenu remains.
        EXPECT_FALSE(Active(second));
        EXPECT_EQ(Count(a::oMenu), 1);
        // Without this the next case's menu would be a second one and destroy itself.
        frame->Call(fn::instance_destroy, m);
    }
}

// menu_Close has two results, chosen by the page shown: page 70 returns to the base page and keeps
// the menu, while another page starts a countdown that ends with the menu destroyed.
TEST_F(Menu, ClosingTheFontPageGoesBackAndAnyOtherPageCloses) {
    Val p = Player(100, 100, 0);
    Val m = NewMenu();
    Of(m)[menu] = 70;
    // The menu was opened with stage type 4. Changing it to 3 first shows that the way back reads
    // the global at the moment of closing and not the page the menu started on.
    global[g::stageType] = 3;
    On(m, menu_Close);
    EXPECT_TRUE(Active(m));
    EXPECT_EQ(V(m, menu), 3);
    EXPECT_EQ(V(m, refresh), 2);

    // The page is now 3, so this second close is a real one. The cooldown is set to 0 first so
    // that the 10 can only come from the call.
    Of(p)[menu_Cooldown] = 0;
    On(m, menu_Close);
    EXPECT_EQ(V(p, menu_Cooldown), 10);
    EXPECT_EQ(V(m, flushText), 1);
    // Closing is not immediate: the menu lives through 8 steps and is gone after the 9th. This
    // agrees with the 9 the outcome test finds in the menu's alarm 1.
    Step(8);
    EXPECT_TRUE(Active(m));
    Step(1);
    EXPECT_FALSE(Active(m));
}

TEST_F(Menu, ResetClearsEverySlotButLabelZeroAndFilledCountsRows) {
    Val m = NewMenu();
    EXPECT_EQ(V(m, totalOptions), 30);
    // The label array has one slot more than the page has rows, which is why the loop over labels
    // below runs to 30 inclusive while the value arrays are checked up to 29.
    EXPECT_EQ(Length(Of(m)[option]), 31);
    EXPECT_EQ(ToReal(Of(m)[option][0]), 0);  // a new menu's first reset
    for (int i = 0; i < 30; ++i) {
        Of(m)[option][i] = 500 + i;
        Of(m)[percent][i] = 3;
    }
    On(m, menu_ResetOptions);
    EXPECT_EQ(ToReal(Of(m)[option][0]), 500);  // kept until a builder writes slot 0
    for (int i = 1; i <= 30; ++i) EXPECT_TRUE(Eq(Of(m)[option][i], ""_s)) << i;
    // In these eight arrays -1 means that the row has no value of that kind. A builder then fills
    // the one that fits its row, so the drawing kind of a row follows from which array is not -1.
    for (kwl::Var* kind : {&number, &toggle, &percent, &screenSize, &language, &device, &controllerFont, &playerOrder}) {
        for (int i = 0; i < 30; ++i) EXPECT_EQ(ToReal(Of(m)[*kind][i]), -1) << kind->text << i;
    }
    // Labels 0 to 4 are written and slot 5 is still the empty string from the reset, so the count
    // stops at 5.
    for (int i = 0; i < 5; ++i) Of(m)[option][i] = 10 + i;
    EXPECT_EQ(Rows(m).size(), 5u);
    // A page of 30 rows leaves the count as the reset left it.
    On(m, menu_ResetOptions);
    for (int i = 0; i < 30; ++i) Of(m)[option][i] = 10 + i;
    EXPECT_EQ(Rows(m).size(), 0u);

    // The script file's routines are reachable through globals of their names.
    for (kwl::Global* name : {&g::menu_Open, &g::menu_SelectSetting, &g::menu_ChaosChecksum}) {
        EXPECT_TRUE(IsMethod(global[*name])) << name->text;
    }
    // The key is kept in forceSelection and a refresh is asked for; the argument is the row's
    // label key, not its slot number.
    On(m, menu_SelectSetting, 212);
    EXPECT_EQ(V(m, forceSelection), 212);
    EXPECT_EQ(V(m, refresh), 1);
}

// ---- option pages ----

TEST_F(Menu, EveryPageBuildsItsRowsUnderItsConditions) {
    // One menu serves every page in this test, since Build resets the page model each time. The
    // first table checks the full pages, the second the rows that go away under a condition.
    Val m = NewMenu();
    // Sets several globals at once from a list of pointer and value pairs, so the starting
    // conditions can be put back in one statement before each case.
    auto set = [&](std::initializer_list<std::pair<kwl::Global*, double>> values) {
        for (const auto& v : values) global[*v.first] = v.second;
    };
    global[g::_platform] = "PC"_s;
    global[g::targetPlatform] = 0;
    set({{&g::mode_Solo, 0}, {&g::stageType_OnEntry, 1}, {&g::option_Controls_Multiplayer, 1},
         {&g::option_Video_Fullscreen, 0}, {&g::option_Randomizer_Explorer, 0},
         {&g::option_Assist_Checkpoint_Create, 1}, {&g::option_Assist_Heal_Create, 1}});
    struct Case {
        const char* what;
        kwl::Script* builder;
        std::vector<int> keys;
    };
    // Both assist binding rows, 143 and 144, are in this list because both assists are switched on
    // above. The heal-only case further down expects the same list without 143.
    const std::vector<int> bindings = {155, 156, 153, 154, 157, 158, 159, 160, 161, 162, 150,
                                     151, 152, 148, 149, 146, 147, 142, 143, 144};
    const Case all[] = {
        {"options", &menu_Options, {132, 170, 180, 190, 210, 220}},
        {"controls", &menu_Options_Controls, {133, 134, 135, 140, 141, 164}},
        {"keyboard", &menu_Options_Controls_Keyboard, bindings},
        {"debug", &menu_Options_Debug, {4, 5, 6, 7, 9, 8}},
        {"video", &menu_Options_Video, {171, 172, 173, 198, 195, 196, 197}},
        {"audio", &menu_Options_Audio, {181, 182, 183}},
        {"gameplay", &menu_Options_Gameplay, {191, 192, 193, 194, 199, 230}},
        {"multiplayer", &menu_Options_Multiplayer, {211, 212, 213, 214, 215}},
        {"assists", &menu_Options_Assists, {231, 232, 233, 234, 235, 236, 240, 237, 238, 239, 241, 242}},
        {"chaos", &menu_Options_Chaos, {251, 252, 253, 254}},
        {"randomizer", &menu_Options_Randomizer, {110, 111, 112, 113, 114, 116, 115, 118, 91}},
        {"are you sure", &menu_AreYouSure, {81, 80}},
        {"retry", &menu_Retry, {80, 81}},
    };
    for (const Case& c : all) {
        std::vector<int> rows = Build(m, *c.builder);
        EXPECT_EQ(rows, c.keys) << c.what;
        // A page of exactly 30 would pass this but come back from Rows with no rows at all, so a
        // builder should stay below that number.
        EXPECT_LE(rows.size(), 30u);
        // Each row's label is a key the text table answers for.
        for (int i = 0; i < int(rows.size()); ++i) {
            // Slots hold text keys and not the texts themselves. translate must give the same
            // entry as reading the table directly by language and key, so a key missing from the
            // table shows up here.
            Val text = frame->Call(translate, Of(m)[option][i]);
            EXPECT_TRUE(Eq(text, global[g::translation][global[g::option_Language]][rows[i]])) << c.what << rows[i];
        }
    }
    // Reads the menu as the last builder in the list, menu_Retry, left it, so the order of the
    // table matters to this check.
    EXPECT_EQ(V(m, menuHorizontal), 1);
    Build(m, menu_Options_Controls_Controller);
    EXPECT_EQ(V(m, rebind), 1);
    EXPECT_EQ(V(m, bdLength), 999);

    // Rows left out close up.
    struct Less {
        // A page under changed conditions: the globals that differ from the defaults, and the rows
        // that remain. The array behind the initializer_list lives only as long as the table
        // declared below, so a copy of a Less must not outlive that table.
        const char* what;
        std::initializer_list<std::pair<kwl::Global*, double>> globals;
        kwl::Script* builder;
        std::vector<int> keys;
    };
    // In these cases row 210 goes in modes 1 and 2 but stays for -1, 0 and 3, so the condition is
    // not simply whether mode_Solo is set. Row 220 is missing only in the case where
    // stageType_OnEntry is 4.
    const Less fewer[] = {
        {"options in a one-player mode, a stage entered", {{&g::mode_Solo, 1}, {&g::stageType_OnEntry, 4}},
         &menu_Options, {132, 170, 180, 190}},
        // mode_Solo as boot, a new file and an erased one leave it.
        {"options of a new file", {{&g::mode_Solo, -1}}, &menu_Options, {132, 170, 180, 190, 210, 220}},
        {"options in mode 3", {{&g::mode_Solo, 3}}, &menu_Options, {132, 170, 180, 190, 210, 220}},
        {"options in mode 2", {{&g::mode_Solo, 2}}, &menu_Options, {132, 170, 180, 190, 220}},
        {"one player", {{&g::option_Controls_Multiplayer, 0}}, &menu_Options_Multiplayer, {211}},
        {"a two-player minigame", {{&g::option_Controls_Multiplayer, 2}}, &menu_Options_Multiplayer, {211}},
        {"fullscreen", {{&g::option_Video_Fullscreen, 1}}, &menu_Options_Video, {171, 172, 198, 195, 196, 197}},
        {"explorer", {{&g::option_Randomizer_Explorer, 1}}, &menu_Options_Randomizer, {110, 111, 114, 116, 115, 118, 91}},
        {"heal assist only", {{&g::option_Assist_Checkpoint_Create, 0}, {&g::option_Assist_Heal_Create, 1}},
         &menu_Options_Controls_Keyboard,
         {155, 156, 153, 154, 157, 158, 159, 160, 161, 162, 150, 151, 152, 148, 149, 146, 147, 142, 144}},
    };
    // The defaults are put back before each case's own changes are laid over them; otherwise the
    // mode or assist settings of one case would still be in force in the next.
    for (const Less& c : fewer) {
        set({{&g::mode_Solo, 0}, {&g::stageType_OnEntry, 1}, {&g::option_Controls_Multiplayer, 1},
             {&g::option_Video_Fullscreen, 0}, {&g::option_Randomizer_Explorer, 0},
             {&g::option_Assist_Checkpoint_Create, 1}, {&g::option_Assist_Heal_Create, 1}});
        set(c.globals);
        EXPECT_EQ(Build(m, *c.builder), c.keys) << c.what;
    }
    // Away from the desktop the bindings-by-keyboard row goes and the font
    // row keeps its slot empty, ending the page there.
    global[g::_platform] = "Switch"_s;
    global[g::targetPlatform] = 1;
    EXPECT_EQ(Build(m, menu_Options_Controls), (std::vector<int>{134, 140, 141, 164}));
    global[g::_platform] = "PC"_s;
    EXPECT_EQ(Build(m, menu_Options_Controls), (std::vector<int>{133, 134}));
    global[g::targetPlatform] = 0;
    // Passing 1 to the same builder gives a different, shorter page: the font row 135 followed by
    // row 100.
    EXPECT_EQ(Build(m, menu_Options_Controls, 1), (std::vector<int>{135, 100}));
}

TEST_F(Menu, RowsCarryTheirSettingInTheirKindsArray) {
    // The two devices get different values, 1 and 0, so a builder that mixed up the players' rows
    // would be noticed.
    Val m = NewMenu();
    global[g::_platform] = "PC"_s;
    global[g::targetPlatform] = 0;
    global[g::option_Controls_Multiplayer] = 1;
    global[g::option_Controls_Multiplayer_Order] = 1;
    global[g::option_Controls_P1Device] = 1;
    global[g::option_Controls_P2Device] = 0;
    global[g::option_Controls_Multiplayer_TagTeam] = 2;
    Build(m, menu_Options_Multiplayer);
    // Where a row's value must be: its slot on the page, the array for its kind, and the value
    // expected there.
    struct Slot {
        int slot;
        kwl::Var* kind;
        double value;
    };
    // The tag-team switch shows the sign of its setting (the lead player + 1).
    for (const Slot& s : {Slot{0, &toggle, 1}, Slot{1, &playerOrder, 1}, Slot{2, &device, 1}, Slot{3, &device, 0},
                          Slot{4, &toggle, 1}}) {
        EXPECT_EQ(ToReal(Of(m)[*s.kind][s.slot]), s.value) << s.slot;
        // Counts how many of the eight arrays hold something for this slot. A row whose own value
        // is -1 looks the same as one without a value, so the count is bounded from above and not
        // required to be 1.
        int kinds = 0;
        for (kwl::Var* k : {&number, &toggle, &percent, &screenSize, &language, &device, &controllerFont, &playerOrder}) {
            kinds += ToReal(Of(m)[*k][s.slot]) != -1;
        }
        EXPECT_LE(kinds, 1) << s.slot;  // one value array per row
    }
    // So does the multiplayer switch, which minigames set to -2 or 2.
    for (const double setting : {-2.0, 2.0, 0.0}) {
        // The row stores the sign and not the setting: -2 becomes -1, 2 becomes 1 and 0 stays 0.
        global[g::option_Controls_Multiplayer] = setting;
        Build(m, menu_Options_Multiplayer);
        EXPECT_EQ(ToReal(Of(m)[toggle][0]), setting > 0 ? 1 : setting < 0 ? -1 : 0) << setting;
    }
    // All three values are looked for in slot 2, the third row of each page: 173 for video, 135
    // for controls and 253 for chaos. Row 135 is there because the target platform was set to 0
    // above.
    global[g::option_Video_ScreenSize] = 4;
    global[g::option_Controls_ControllerFont] = 2;
    global[g::option_Chaos_Capacity] = 3;
    Build(m, menu_Options_Video);
    EXPECT_EQ(ToReal(Of(m)[screenSize][2]), 4);
    Build(m, menu_Options_Controls);
    EXPECT_EQ(ToReal(Of(m)[controllerFont][2]), 2);
    Build(m, menu_Options_Chaos);
    EXPECT_EQ(ToReal(Of(m)[number][2]), 3);
}

// With a capacity of 3 the slots looked at are 1 to 3, holding 1, 0 and 2. Two of them are not
// zero, so the result is 2; the 9 and the 7 lie outside the range.
TEST_F(Menu, ChaosChecksumCountsOccupiedSlotsFromOne) {
    EXPECT_EQ(ToReal(frame->Call(menu_ChaosChecksum)), 0);  // no chaos HUD
    Val hud = Create(0, 0, a::oGUI_ChaosMode);
    global[g::option_Chaos_Capacity] = 3;
    const double icons[] = {9, 1, 0, 2, 7};  // entries 0 and 4 are not slots
    for (int i = 0; i < 5; ++i) Of(hud)[modifierIcon][i] = icons[i];
    EXPECT_EQ(ToReal(frame->Call(menu_ChaosChecksum)), 2);
}

// ---- applying settings ----

TEST_F(Menu, ApplyingASettingChangesTheRunAndSavesIt) {
    // With the recorder in place, saving is measured by counting log entries, and applying a
    // setting does not run the real save script.
    ScriptSwap save(settings_Save, menutest_settings_Save);
    ScriptSwap threshold(input_axis_threshold_set, menutest_input_axis_threshold_set);
    Val m = NewMenu();
    Val sound = Create(0, 0, a::oSoundManager);
    // The option keeps the step 4, while the sound manager gets it as a fraction of ten, 0.4. The
    // manager instance is created above so that there is something to receive it.
    On(m, menu_ApplySetting, 181, 4);
    EXPECT_EQ(G(g::option_Audio_Master), 4);
    EXPECT_NEAR(V(sound, master), 0.4, 1e-9);
    EXPECT_EQ(LoggedStarting("settings_Save"), 1);

    // Language: the texts come from the new language's column.
    On(m, menu_ApplySetting, 220, 2);
    EXPECT_EQ(G(g::option_Language), 2);
    EXPECT_TRUE(Eq(frame->Call(translate, 0), global[g::translation][2][0]));

    // Stick sensitivity: both sticks of both players.
    g_log.clear();
    // Step 3 becomes the threshold 0.3. Eight calls are expected: two sticks with two axes each,
    // for two players.
    On(m, menu_ApplySetting, 140, 3);
    EXPECT_EQ(G(g::option_Controls_ControllerStickSensitivity), 3);
    EXPECT_TRUE(Logged("input_axis_threshold_set(32785,0.3,1,0)"));
    EXPECT_TRUE(Logged("input_axis_threshold_set(32788,0.3,1,1)"));
    EXPECT_EQ(LoggedStarting("input_axis_threshold_set"), 8);

    // Controller font: the font's labels are written.
    global[g::controllerLabel_FaceDown][3][0] = 0;
    On(m, menu_ApplySetting, 135, 3);
    EXPECT_EQ(G(g::option_Controls_ControllerFont), 3);
    EXPECT_TRUE(Eq(global[g::controllerLabel_FaceDown][3][0], "B"_s));

    // Plain stores, and the side effects on the values.
    struct Store {
        int key;
        kwl::Global* option;
        double value;
    };
    for (const Store& s : {Store{182, &g::option_Audio_Music, 7}, Store{183, &g::option_Audio_Sound, 2},
                           Store{236, &g::option_Assist_Invincibility_Player, 1}, Store{251, &g::option_Chaos_Icons, 0},
                           Store{9, &g::option_Debug_NoPlayer, 1}, Store{118, &g::option_Randomizer_Music, 1}}) {
        On(m, menu_ApplySetting, s.key, s.value);
        EXPECT_EQ(G(*s.option), s.value) << s.key;
    }
    // Only switching the checkpoint assist on clears the stored checkpoint: after a 0 it is still
    // 5, and after a 1 it is 0.
    global[g::player_Checkpoint] = 5;
    On(m, menu_ApplySetting, 237, 0);
    EXPECT_EQ(G(g::player_Checkpoint), 5);
    On(m, menu_ApplySetting, 237, 1);
    EXPECT_EQ(G(g::player_Checkpoint), 0);
    // Before and after the call the two order options hold the opposite of the explorer value: 0
    // with explorer 1, and 1 with explorer 0. The refresh flag is cleared first so that the call
    // itself must raise it, since the page's rows depend on this setting.
    for (double explorer : {1.0, 0.0}) {
        global[g::option_Randomizer_Order_Stages] = 1 - explorer;
        global[g::option_Randomizer_Order_Bonuses] = 1 - explorer;
        Of(m)[refresh] = 0;
        On(m, menu_ApplySetting, 111, explorer);
        EXPECT_EQ(G(g::option_Randomizer_Order_Stages), 1 - explorer);
        EXPECT_EQ(G(g::option_Randomizer_Order_Bonuses), 1 - explorer);
        EXPECT_EQ(V(m, forceSelection), 111);
        EXPECT_EQ(V(m, refresh), 1);
    }
    // The speed setting is stored as a step and also turned into a multiplier: step 0 gives 0.5
    // and replaces what belonged to the 5 set here.
    global[g::option_Assist_GameSpeed] = 5;
    On(m, menu_ApplySetting, 231, 0);
    EXPECT_NEAR(G(g::option_Assist_GameSpeedMultiplier), 0.5, 1e-9);

    // At start-up (frame 5 or less) nothing is written; after it every call
    // writes, a key outside the table too.
    g_log.clear();
    // Both sides of the limit are tried: frame 5 still counts as start-up and saves nothing, while
    // frame 6 saves, even for a key that matches no setting.
    global[g::frameCount] = 5;
    On(m, menu_ApplySetting, 182, 3);
    EXPECT_EQ(LoggedStarting("settings_Save"), 0);
    global[g::frameCount] = 6;
    On(m, menu_ApplySetting, 9999, 3);
    EXPECT_EQ(LoggedStarting("settings_Save"), 1);
}

TEST_F(Menu, GameSpeedAndVerticalSyncResetTheDisplayAroundSpeedFive) {
    ScriptSwap save(settings_Save, menutest_settings_Save);
    Val m = NewMenu();
    // The text surface is cleared before each display reset: the clears
    // count the resets.
    ScriptSwap clear(clear_Surface_Text, menutest_display_reset);
    struct Case {
        double vsync, from, to;
        int resets;
    };
    // A reset needs vertical sync on and a change that enters or leaves speed 5. So 4 to 5 and 5
    // to 6 reset once, while staying at 5, moving from 2 to 3, or having sync off does not.
    for (const Case& c : {Case{1, 4, 5, 1}, Case{1, 5, 6, 1}, Case{1, 5, 5, 0}, Case{0, 4, 5, 0}, Case{1, 2, 3, 0}}) {
        global[g::option_Video_VSync] = c.vsync;
        global[g::option_Assist_GameSpeed] = c.from;
        g_log.clear();
        On(m, menu_ApplySetting, 231, c.to);
        EXPECT_EQ(LoggedStarting("display_reset"), c.resets) << c.from << "->" << c.to;
        EXPECT_EQ(G(g::option_Assist_GameSpeed), c.to);
    }
}

// Keys 211 and 215 both pass the multiplayer lock. A refusal plays a sound and changes no option,
// but the save still runs, because saving comes with every applied setting after start-up.
TEST_F(Menu, TwoPlayerRowIsRefusedWhileLocked) {
    ScriptSwap save(settings_Save, menutest_settings_Save);
    ScriptSwap sound(sound_Menu, menutest_sound_Menu);
    ScriptSwap controls(player_Controls, menutest_player_Controls);
    Val p = Player(100, 100, 0);
    Of(p)[baseState] = 7;  // a state in which no change is allowed
    Of(p)[state_MOUNT_ID] = -4;
    Val m = NewMenu();
    // The controller and player one's device start with values that a successful switch would
    // replace, namely by every player and by 0. Finding them unchanged shows that the refusal came
    // before those steps.
    Of(m)[menuController] = Obj(a::kPlayerTwo);
    global[g::option_Controls_Multiplayer] = 0;
    global[g::option_Controls_P1Device] = 1;
    for (int key : {211, 215}) {
        g_log.clear();
        On(m, menu_ApplySetting, key, 1);
        EXPECT_TRUE(Logged("sound_Menu(367,1)")) << key;
        EXPECT_TRUE(Logged("settings_Save()")) << key;
        EXPECT_EQ(G(g::option_Controls_Multiplayer), 0);
        EXPECT_EQ(G(g::option_Controls_P1Device), 1);
        EXPECT_EQ(ToInt(Of(m)[menuController]), a::kPlayerTwo);
    }
    // Free: stored, every player steers the menu, the controls follow.
    Of(p)[baseState] = 0;
    Of(p)[onGround] = 1;
    Of(p)[substate_THROW_PLAYER] = 0;
    global[g::controls_LastDevice] = 0;
    g_log.clear();
    On(m, menu_ApplySetting, 211, 1);
    EXPECT_EQ(G(g::option_Controls_Multiplayer), 1);
    EXPECT_EQ(G(g::option_Controls_P1Device), 0);
    EXPECT_EQ(ToInt(Of(m)[menuController]), a::pPlayer);
    EXPECT_TRUE(Logged("player_Controls(1,1,0)"));
    EXPECT_EQ(V(m, forceSelection), 211);
    // Tag team remembers which character was in control.
    Of(p)[hasControl] = 0;
    On(m, menu_ApplySetting, 215, 1);
    EXPECT_EQ(G(g::option_Controls_Multiplayer_TagTeam), 2);
}

// ---- two players ----

TEST_F(Menu, TheTwoPlayerLockFollowsTheCharacters) {
    Val one = Player(100, 100, 0);
    Val two = Create(150, 100, a::kPlayerTwo);
    // The four variables of a character that the lock depends on: base state, standing on the
    // ground, being thrown, and its mount, where -4 stands for no mount.
    struct Who {
        double base, ground, thrown, mount;
    };
    struct Case {
        const char* what;
        double stageType, multiplayer, bothAlive;
        Who first, second;
        int locked, orderLocked;
    };
    const Who air{0, 0, 0, -4}, ground{0, 1, 0, -4}, riding{34, 0, 0, 3}, mountState{34, 0, 0, -4},
        busy{26, 1, 0, -4}, thrown{0, 1, 1, -4};
    // Inside a stage, one free character is enough to unlock; outside, even characters in the air
    // are free. A multiplayer value of 2 locks regardless of the characters. The order lock
    // follows the first lock and also closes when not both characters are alive, as the last case
    // shows.
    const Case cases[] = {
        {"outside stages, in the air", 0, 1, 1, air, air, 0, 0},
        {"outside stages, two-player minigame", 0, 2, 1, ground, ground, 1, 1},
        {"a rider and a character on the ground", 4, 1, 1, riding, ground, 0, 0},
        {"mount state without a mount", 4, 1, 1, mountState, busy, 0, 0},
        {"every character busy", 4, 1, 1, busy, busy, 1, 1},
        {"thrown and in the air", 4, 1, 1, thrown, air, 1, 1},
        {"free but one character down", 0, 1, 0, ground, ground, 0, 1},
    };
    for (const Case& c : cases) {
        global[g::stageType] = c.stageType;
        global[g::option_Controls_Multiplayer] = c.multiplayer;
        global[g::gameplay_Player_BothAlive] = c.bothAlive;
        // Pairs each description with its instance, so the same loop can prepare both characters.
        const Who* who[] = {&c.first, &c.second};
        const Val* inst[] = {&one, &two};
        for (int i = 0; i < 2; ++i) {
            Of(*inst[i])[isPlayer] = 1;
            Of(*inst[i])[baseState] = who[i]->base;
            Of(*inst[i])[onGround] = who[i]->ground;
            Of(*inst[i])[substate_THROW_PLAYER] = who[i]->thrown;
            Of(*inst[i])[state_MOUNT_ID] = who[i]->mount;
        }
        EXPECT_EQ(ToReal(frame->Call(menu_LockSetting_Multiplayer)), c.locked) << c.what;
        EXPECT_EQ(ToReal(frame->Call(menu_LockSetting_MultiplayerOrder)), c.orderLocked) << c.what;
    }
}

TEST_F(Menu, SwitchingTwoPlayersOffGivesControlBack) {
    ScriptSwap controls(player_Controls, menutest_player_Controls);
    Val one = Player(100, 100, 0);
    Val two = Create(150, 100, a::kPlayerTwo);
    Of(two)[baseState] = 0;
    // The first character takes control unless it is dead; the second only
    // when its partner is still the companion after that, that is when the
    // partner is dead.
    struct Case {
        bool oneIsDead, twoIsDead;
        double oneControl, twoControl;
    };
    // Both start as companions without control. With nobody dead the first takes control, stops
    // being a companion, and the second stays as it is. With the first dead it remains a
    // companion, so the second takes over. With both dead nobody gets control.
    for (const Case& c : {Case{false, false, 1, 0}, Case{true, false, 0, 1}, Case{true, true, 0, 0}}) {
        for (const Val* inst : {&one, &two}) {
            Of(*inst)[hasControl] = 0;
            Of(*inst)[isPlayer] = 0;
            Of(*inst)[isCompanion] = 1;
            Of(*inst)[state_MOUNT_ID] = -4;
        }
        Of(one)[isDead] = c.oneIsDead;
        Of(two)[isDead] = c.twoIsDead;
        // The second character's turn depends on its partner's state, which it reaches through
        // otherPlayer, so the two have to be linked in both directions.
        Of(two)[otherPlayer] = one;
        Of(one)[otherPlayer] = two;
        // Starts at 1 so that the 0 checked after the call shows that switching two players off
        // also ends tag team.
        global[g::option_Controls_Multiplayer_TagTeam] = 1;
        g_log.clear();
        frame->Call(menu_Multiplayer_Toggle, 0);
        EXPECT_EQ(V(one, hasControl), c.oneControl) << c.oneIsDead << c.twoIsDead;
        EXPECT_EQ(V(one, isCompanion), 1 - c.oneControl);
        EXPECT_EQ(V(two, hasControl), c.twoControl) << c.oneIsDead << c.twoIsDead;
        EXPECT_EQ(V(two, isPlayer), c.twoControl);
        EXPECT_EQ(G(g::option_Controls_Multiplayer_TagTeam), 0);
        EXPECT_TRUE(Logged("player_Controls(0,1,0)"));
    }
    // Switched on, only whether one player plays alone is worked out.
    Of(two)[hasControl] = 0;
    g_log.clear();
    // The second argument reaches player_Controls as its third, which is 0 in the calls above
    // where it is left out. The control flags of the characters are not changed on this path.
    frame->Call(menu_Multiplayer_Toggle, 1, 1);
    EXPECT_EQ(V(two, hasControl), 0);
    EXPECT_TRUE(Logged("player_Controls(1,1,1)"));
}

// ---- screen size ----

TEST_F(Menu, TheWindowTakesItsScale) {
    // Later on, the scale is used as it is.
    struct Case {
        double scale;
        double width, height;
    };
    // One step of scale is 320 by 180, so 2 gives 640 by 360 and 3 gives 960 by 540.
    for (const Case& c : {Case{2, 640, 360}, Case{3, 960, 540}}) {
        frame->Call(menu_ApplyScreenSize, c.scale, 0);
        EXPECT_EQ(ToReal(frame->Call(window_get_width)), c.width) << c.scale;
        EXPECT_EQ(ToReal(frame->Call(window_get_height)), c.height) << c.scale;
    }
    // -1 leaves the window alone.
    frame->Call(menu_ApplyScreenSize, -1, 1);
    EXPECT_EQ(ToReal(frame->Call(window_get_width)), 960);
    // At start-up the scale is fitted inside the display's width: the
    // largest scale up to the one asked for whose width is less than the
    // display's; none fits a display not wider than 320 and the window keeps
    // its size.
    const double displayWidth = ToReal(frame->Call(fn::display_get_width));
    global[g::frameCount] = 0;
    for (double asked : {2.0, 99.0}) {
        // The window is 960 wide when each round starts, and that stays the answer if no scale
        // fits.
        double expected = 960;
        // On a display 1920 wide, asking for 99 gives 1600, because 5 times 320 is below 1920
        // while 6 times equals it. On a wider one the search ends at scale 6, giving 1920. Asking
        // for 2 gives 640 on either.
        for (int f = 1; 320 * f < displayWidth; ++f) {
            expected = 320 * f;
            if (f == asked || f >= 6) break;
        }
        frame->Call(menu_ApplyScreenSize, asked, 0);
        EXPECT_EQ(ToReal(frame->Call(window_get_width)), expected) << asked << " on " << displayWidth;
        // Puts the size back to 960 by 540, since the next round takes that as the width a window
        // keeps when nothing fits.
        frame->Call(fn::window_set_size, 960, 540);
    }
}

// ---- outcomes and warps ----

TEST_F(Menu, OutcomesWarpWhereTheyShould) {
    // Every script an outcome may call is recorded and not run, so the test stays in its room and
    // can read the decision from the log.
    ScriptSwap warp(menu_Warp, menutest_menu_Warp);
    ScriptSwap secret(check_SecretRoom, menutest_check_SecretRoom);
    ScriptSwap fade(music_Fade, menutest_music_Fade);
    ScriptSwap leave(music_LeaveRoom, menutest_music_LeaveRoom);
    ScriptSwap pause(music_Pause, menutest_music_Pause);
    ScriptSwap persistence(reset_Persistence, menutest_reset_Persistence);
    ScriptSwap stage(reset_StageState, menutest_reset_StageState);
    ScriptSwap checkpoint(player_Checkpoint_Clear, menutest_player_Checkpoint_Clear);
    ScriptSwap save(game_Save, menutest_game_Save);
    ScriptSwap restart(menu_Music_Restart, menutest_menu_Music_Restart);
    ScriptSwap title(menu_ReturnToTitle, menutest_menu_ReturnToTitle);
    ScriptSwap settings(settings_Save, menutest_settings_Save);
    ScriptSwap controls(player_Controls, menutest_player_Controls);
    ScriptSwap defaults(defineDefaultControls, menutest_defineDefaultControls);
    // The room the test is in, taken from a player instance and turned into a plain number.
    // Restarting a bonus must warp to it.
    const double here = ToReal(frame->Call(fn::real, Of(Player(10, 10, 0))[room]));
    // Each possible destination gets its own number, 60 to 63, with 77 from the secret-room
    // recorder, so the number in the logged warp tells which source the outcome read.
    global[g::stageNumber] = 3;
    global[g::overworldMode][1] = 60;
    global[g::overworldMode][6] = 61;
    global[g::mothHut] = 62;
    global[g::player_Return_Room] = 63;
    global[g::mode_Randomizer] = 0;
    // An outcome key with the bonus and minigame flags it runs under, the room it must warp to,
    // and further calls that must be in the log. Their order is not checked.
    struct Case {
        const char* what;
        int key;
        double bonus, minigame;
        double target;  // -1: no warp
        std::vector<std::string> also;
    };
    // The same key can lead elsewhere depending on the flags: 101 restarts the stage through the
    // secret-room check, but inside a bonus it goes to the return room 63. The unknown key still
    // asks check_SecretRoom, so that question comes before the key is acted on.
    const Case cases[] = {
        {"restart stage", 101, 0, 0, kSecretRoom, {"player_Checkpoint_Clear(1)", "menu_Music_Restart()"}},
        {"restart stage in a bonus", 101, 1, 0, 63, {"music_LeaveRoom()"}},
        {"restart bonus", 102, 1, 0, here, {}},
        {"restart minigame", 103, 0, 0, kSecretRoom, {"reset_StageState(u)"}},
        {"restart from checkpoint", 104, 0, 0, kSecretRoom, {"reset_StageState(1)"}},
        {"skip stage", 105, 0, 0, 60, {"game_Save(u,u,u)", "music_Pause()"}},
        {"exit bonus", 260, 1, 0, 63, {"music_LeaveRoom()"}},
        {"exit minigame", 261, 0, 1, a::m0, {}},
        {"exit stage", 262, 0, 0, 60, {"music_Pause()"}},
        {"exit area", 263, 0, 0, 60, {}},
        {"quit", 264, 0, 0, -1, {"menu_ReturnToTitle(u)"}},
        {"reset controls", 164, 0, 0, -1, {"defineDefaultControls(1,u)"}},
        {"unknown", 999, 0, 0, -1, {"check_SecretRoom(u,1)"}},
    };
    for (const Case& c : cases) {
        Val m = NewMenu();
        // The flags are set anew for each case because an outcome can change them: leaving a bonus
        // clears isBonus, and quitting clears the multiplayer option, which is why that starts at
        // 1.
        global[g::isBonus] = c.bonus;
        global[g::mode_Minigame] = c.minigame;
        global[g::option_Controls_Multiplayer] = 1;
        g_log.clear();
        On(m, menu_Outcome, c.key);
        const int warps = LoggedStarting("menu_Warp(");
        if (c.target < 0) {
            EXPECT_EQ(warps, 0) << c.what;
        } else {
            char call[64];
            // %g writes a whole number without decimals, which is the form the logged calls have,
            // as in menu_Warp(62).
            snprintf(call, sizeof call, "menu_Warp(%g)", c.target);
            EXPECT_TRUE(Logged(call)) << c.what << " " << (g_log.empty() ? "" : g_log.front());
            EXPECT_EQ(ToReal(Of(m)[names::alarm][1]), 9) << c.what;  // closing
        }
        for (const std::string& call : c.also) EXPECT_TRUE(Logged(call)) << c.what << " " << call;
        if (c.key == 264) EXPECT_EQ(G(g::option_Controls_Multiplayer), 0);
        if (c.key == 260) EXPECT_EQ(G(g::isBonus), 0);
        frame->Call(fn::instance_destroy, m);
    }
    // Exit stage from the moth-hut room goes back to the hut.
    Room_End(false);
    Room_Start(a::m0, false);
    // The calls below must run inside the room just started, so the test's frame is made again
    // from that room's list of active instances.
    frame = std::make_unique<kwl::Frame>("menutest", CurrentRoom->activeHead, CurrentRoom->activeHead);
    Val m = NewMenu();
    global[g::isBonus] = 0;
    global[g::mode_Minigame] = 0;
    g_log.clear();
    On(m, menu_Outcome, 262);
    // The same key gave 60 in the table above. In this room the moth-hut global decides, so the
    // warp goes to 62.
    EXPECT_TRUE(Logged("menu_Warp(62)"));
}

TEST_F(Menu, SkippingAStageRecordsItsClear) {
    ScriptSwap warp(menu_Warp, menutest_menu_Warp);
    ScriptSwap fade(music_Fade, menutest_music_Fade);
    ScriptSwap pause(music_Pause, menutest_music_Pause);
    ScriptSwap stage(reset_StageState, menutest_reset_StageState);
    ScriptSwap checkpoint(player_Checkpoint_Clear, menutest_player_Checkpoint_Clear);
    ScriptSwap save(game_Save, menutest_game_Save);
    global[g::isBonus] = 0;
    global[g::stageNumber] = 3;
    global[g::overworldMode][1] = 60;
    global[g::overworldMode][6] = 61;
    // The normal exit's entry is at this index and the secret exit's right behind it, at i + 1.
    const int i = ToInt(frame->Call(convert_ToStageClearIndex, 3));
    struct Case {
        // The first four values are the state before skipping, and the rest what must be found
        // afterwards, including whether this was the first clear and the room warped to.
        double normal, secret, pacifist, randomizer;
        double normalAfter, secretAfter, first, pacifistAfter, target;
    };
    // A stage not yet cleared gets its normal exit, is marked as a first clear and loses a
    // pacifist 1. One already at 2 keeps both values and is no first clear. With the randomizer
    // and explorer on, both exits are recorded and the warp uses entry 6, room 61, in place of
    // entry 1.
    for (const Case& c : {Case{0, 0, 1, 0, 1, 0, 1, 0, 60}, Case{2, 0, 2, 0, 2, 0, 0, 2, 60},
                          Case{0, 0, 0, 1, 1, 1, 1, 0, 61}}) {
        global[g::array_StageClears][i] = c.normal;
        global[g::array_StageClears][i + 1] = c.secret;
        global[g::array_StageClears_Pacifist][2] = c.pacifist;
        global[g::mode_Randomizer] = c.randomizer;
        global[g::option_Randomizer_Explorer] = c.randomizer;
        global[g::overworldMode][1] = 60;
        Val m = NewMenu();
        g_log.clear();
        On(m, menu_Outcome, 105);
        EXPECT_EQ(ToReal(global[g::array_StageClears][i]), c.normalAfter);
        EXPECT_EQ(ToReal(global[g::array_StageClears][i + 1]), c.secretAfter);
        EXPECT_EQ(ToReal(global[g::overworldMode][3]), c.first);
        EXPECT_EQ(ToReal(global[g::overworldMode][4]), 0);
        EXPECT_EQ(ToReal(global[g::array_StageClears_Pacifist][2]), c.pacifistAfter);
        char call[64];
        snprintf(call, sizeof call, "menu_Warp(%g)", c.target);
        EXPECT_TRUE(Logged(call));
        frame->Call(fn::instance_destroy, m);
    }
}

TEST_F(Menu, AWarpPausesAndHandsItsTargetToTheTransition) {
    Val p = Player(100, 100, 0);
    global[g::player_Return_X] = 12;
    global[g::player_Return_Y] = 34;
    global[g::player_Return_Room] = 5;
    global[g::isBonus] = 1;
    global[g::cutscene_Animation] = 0;
    global[g::cutscene_Cinematic] = 0;
    // inSprite and outSprite are named from the player's view: out belongs to the half that covers
    // the old room, in to the half that uncovers the new one.
    struct Case {
        int32_t room;
        double fancy;
        double inSprite, inDirection, outSprite, outDirection;
    };
    for (const Case& c : {Case{a::sTitle, 1, a::kSpriteTransitionRetry, 0, a::kSpriteTransitionFancy, 6},
                          Case{a::s1, 0, a::kSpriteTransitionFancy, 6, a::kSpriteTransitionRetry, 0}}) {
        Val m = NewMenu();
        // Starts at -1 so that the 1 found below can only come from the warp pausing the game.
        global[g::pause_Toggle] = -1;
        // The two undefined arguments leave the return position to the script, which takes 12 and
        // 34 from the globals set above.
        On(m, menu_Warp, kwl::Frame::AssetRef(REF_ROOM, c.room), undefined, undefined, c.fancy);
        // The same variable name has two uses: on the menu it holds the transition instance, and
        // on that instance it holds the array with the two sprites.
        Val t = Of(m)[transition];
        ASSERT_TRUE(Active(t));
        EXPECT_EQ(ToInt(Of(t)[warp]), c.room);
        EXPECT_EQ(V(t, returnX), 12);
        EXPECT_EQ(V(t, returnY), 34);
        EXPECT_EQ(V(t, bonus), 1);
        EXPECT_EQ(V(t, returnRoom), 5);
        EXPECT_EQ(G(g::pause_Toggle), 1);
        // The first half covers the screen (the menu's way out), the second
        // uncovers it in the new room.
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(t)[transition][0])), c.outSprite);
        EXPECT_EQ(ToReal(Of(t)[transitionDir][0]), c.outDirection);
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(t)[transition][1])), c.inSprite);
        EXPECT_EQ(ToReal(Of(t)[transitionDir][1]), c.inDirection);
        frame->Call(fn::instance_destroy, m);
    }
}

// ---- music restart ----

TEST_F(Menu, ABossRestartRestartsTheMusicUnlessItMustCarryOn) {
    ScriptSwap fade(music_Fade, menutest_music_Fade);
    Val music = frame->Call(fn::instance_find, Obj(a::oMusic), 0);
    ASSERT_TRUE(Active(music));
    struct Case {
        const char* what;
        double stage, paused, boss;
        bool withInactiveDirector, withEarlyBoss6;
        bool restart;
    };
    const Case cases[] = {
        {"not a boss stage", 3, 0, 0, false, false, false},
        {"boss stage, nothing playing", 8, 0, 0, false, false, true},
        {"boss music, nothing in the room", 18, 0, 1, false, false, true},
        {"boss music, the sixth boss early", 41, 0, 1, false, true, false},
        {"paused, the sixth boss early", 43, 1, 0, false, true, false},
    };
    // The music instance is shared by all cases, so its flags and the restart request are written
    // again each time. An unwritten request would still hold the 1 of an earlier case.
    for (const Case& c : cases) {
        global[g::stageNumber] = c.stage;
        Of(music)[music_Paused] = c.paused;
        Of(music)[music_Boss] = c.boss;
        Of(music)[bgm_track][0] = -1;
        Of(music)[music_Restart] = 0;
        Val boss6;
        if (c.withEarlyBoss6) {
            boss6 = Create(0, 0, a::oCutscene_Boss6);
            // Scene 2 counts as early in this cutscene. While it is there the music carries on,
            // whether boss music plays or the music is paused.
            Of(boss6)[scene] = 2;
        }
        g_log.clear();
        frame->Call(menu_Music_Restart);
        EXPECT_EQ(V(music, music_Restart), c.restart ? 1 : 0) << c.what;
        // The fade and the restart request belong together: a case without a restart must not have
        // faded the music either.
        EXPECT_EQ(Logged("music_Fade(0,500,1)"), c.restart) << c.what;
        if (c.withEarlyBoss6) frame->Call(fn::instance_destroy, boss6);
    }
}

// ---- jukebox and scoreboard ----

TEST_F(Menu, TheJukeboxListsFortySlotsLitOnceCollected) {
    for (int i = 0; i < 40; ++i) global[g::array_Jukebox][i] = 0;
    // Only slot 20 is collected, so exactly one of the forty entries has to be lit. This must be
    // set before the menu is made, since the checks read the list as the new menu has it.
    global[g::array_Jukebox][20] = 2;
    Val m = NewMenu();
    ASSERT_EQ(Length(Of(m)[jukeboxText]), 40);
    // What a slot plays, in the order of the three entries stored for it: row, layer and track.
    struct Slot {
        int slot, row, layer, track;
    };
    // The slot number is not the row: slot 0 uses 98 and slot 1 uses 985. Slots 19 and 20 share
    // row 21 and differ only in the layer.
    for (const Slot& s : {Slot{0, 98, 0, 1}, Slot{1, 985, 0, 0}, Slot{19, 21, 0, 0}, Slot{20, 21, 1, 0},
                          Slot{24, 25, 1, 1}, Slot{39, 59, 0, 0}}) {
        EXPECT_EQ(ToReal(Of(m)[jukeboxTrack][s.slot][0]), s.row) << s.slot;
        EXPECT_EQ(ToReal(Of(m)[jukeboxTrack][s.slot][1]), s.layer) << s.slot;
        EXPECT_EQ(ToReal(Of(m)[jukeboxTrack][s.slot][2]), s.track) << s.slot;
    }
    const double lit = ToReal(frame->Call(fn::make_colour_hsv, 0, 0, 255));
    const double dark = ToReal(frame->Call(fn::make_colour_hsv, 0, 0, 10));
    // The second entry of each text is its colour, a grey of full brightness 255 for a collected
    // slot and nearly black 10 for the others.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ToReal(Of(m)[jukeboxText][i][1]), i == 20 ? lit : dark) << i;
    EXPECT_TRUE(Eq(Of(m)[jukeboxText][0][0], frame->Call(translate, 561)));
    EXPECT_TRUE(Eq(Of(m)[jukeboxText][1][0], frame->Call(translate, 562)));
    EXPECT_TRUE(Eq(Of(m)[jukeboxText][20][0], frame->Call(stage_Name, 21, false)));
    EXPECT_TRUE(Eq(Of(m)[jukeboxText][5][0], frame->Call(stage_Name, 5, true)));
    // The string shown is taken from the list by the selected slot, so the value has to be set
    // before the script runs.
    Of(m)[jukeboxValue] = 20;
    On(m, menu_Jukebox_String);
    EXPECT_TRUE(Eq(Of(m)[jukeboxString], Of(m)[jukeboxText][20][0]));
}

TEST_F(Menu, TheScoreboardShowsScoresAndAchievements) {
    // Texts of our own for the keys the page shows, in the current language.
    Val lang = global[g::option_Language];
    // Known texts replace the table's, with XXX where a score goes and || where a line ends, so
    // the results can be written out exactly. Minigame k uses key 343 + k, so these are 343 here
    // and 346 for minigame 3.
    global[g::translation][lang][343] = "RACE || BEST XXX AND XXX"_s;
    global[g::translation][lang][361] = "FIRST || DONE"_s;
    global[g::translation][lang][366] = "SECOND"_s;
    // One state for each minigame. The checks show 0 giving the dark text 342, 2 giving text 340
    // at brightness 75, and 5 giving the minigame's own text at full brightness with its score
    // filled in.
    const double states[] = {0, 2, 3, 5, 4};
    for (int k = 0; k < 5; ++k) {
        global[g::array_Minigame][k][0] = states[k];
        global[g::array_Minigame][k][1] = 0;
    }
    global[g::array_Minigame][3][1] = 42;
    for (int j = 0; j < 35; ++j) global[g::array_Scoreboard][j] = 0;
    // Achievement entries begin at cell 6, after five minigames and the spacer. Value 2 shows the
    // text at 255, 1 shows it at 75, and 0 shows text 360 at 10.
    global[g::array_Scoreboard][0] = 2;
    global[g::array_Scoreboard][1] = 1;
    global[g::translation][lang][346] = "JUMP || XXX"_s;
    Val m = NewMenu();
    ASSERT_EQ(Length(Of(m)[scorecardText]), 36);
    auto text = [&](int c) { return Val(Of(m)[scorecardText][c][0]); };
    auto tint = [&](int c) { return ToReal(Of(m)[scorecardText][c][1]); };
    auto hsv = [&](int v) { return ToReal(frame->Call(fn::make_colour_hsv, 0, 0, v)); };
    EXPECT_TRUE(Eq(text(0), frame->Call(translate, 342)));
    EXPECT_EQ(tint(0), hsv(10));
    EXPECT_TRUE(Eq(text(1), frame->Call(translate, 340)));
    EXPECT_EQ(tint(1), hsv(75));
    EXPECT_TRUE(Eq(text(3), "JUMP || 42"_s));
    EXPECT_EQ(tint(3), hsv(255));
    EXPECT_EQ(Length(Of(m)[scorecardText][5]), 1);  // the spacer has no tint
    EXPECT_TRUE(Eq(text(6), "FIRST || DONE"_s));
    EXPECT_EQ(tint(6), hsv(255));
    EXPECT_TRUE(Eq(text(7), "SECOND"_s));
    EXPECT_EQ(tint(7), hsv(75));
    EXPECT_TRUE(Eq(text(8), frame->Call(translate, 360)));
    EXPECT_EQ(tint(8), hsv(10));

    // The description lines: pieces and an empty one; "!" after a bonus.
    struct Lines {
        int cell;
        std::vector<const char*> lines;
    };
    global[g::array_Minigame][2][0] = 3;
    // The cells are built by this script, so a changed state or text shows only after it has run
    // again.
    On(m, menu_Scoreboard);
    EXPECT_TRUE(Eq(text(2), frame->Call(fn::string_replace, frame->Call(translate, 345), "XXX"_s, "0"_s)));
    global[g::array_Minigame][0][0] = 3;
    On(m, menu_Scoreboard);
    EXPECT_TRUE(Eq(text(0), "RACE || BEST 0 AND XXX"_s));  // only the first placeholder
    // The text is cut at the separators and an empty line is added, so "FIRST || DONE" becomes
    // three lines. Minigame 3 in state 5 gets an exclamation mark on its first line, while
    // minigame 4 in state 4 does not.
    for (const Lines& l : {Lines{6, {"FIRST", "DONE", ""}}, Lines{7, {"SECOND", ""}}, Lines{3, {"JUMP!", "42", ""}},
                           Lines{4, {"JUMP", "0", ""}}}) {
        if (l.cell == 4) global[g::translation][lang][347] = "JUMP || XXX"_s;
        On(m, menu_Scoreboard);
        Of(m)[scorecardValue] = l.cell;
        On(m, menu_Scoreboard_String);
        // A length mismatch ends the test here, since the loop below would otherwise read entries
        // that may not exist.
        ASSERT_EQ(Length(Of(m)[scorecardString]), l.lines.size()) << l.cell;
        for (int i = 0; i < int(l.lines.size()); ++i) {
            EXPECT_EQ(Text(Of(m)[scorecardString][i]), l.lines[i]) << l.cell << "/" << i;
        }
    }
}

// ---- action figures ----

TEST_F(Menu, TheFiguresOpenWithTheirHutsStagesAndSecret) {
    struct Progress {
        const char* what;
        double hutPaid;     // coins paid into every hut (each asks 10)
        double stageClear;  // the normal-exit entry of every boss stage
        double secret;
        int locked;         // figures locked
    };
    // Paid huts open 9 + 8 + 8 + 5 + 4 = 34 figures, leaving 30 locked. With the secret as well 29
    // remain, the sum 8 + 7 + 6 + 4 + 4 for the boss stages. Paying 11 of 10 counts as paid, and a
    // clear of 0.5 opens nothing.
    const Progress all[] = {
        {"nothing", 0, 0, 0, 64},
        {"everything", 10, 1, 1, 0},
        {"overpaid huts only", 11, 0, 0, 64 - 9 - 8 - 8 - 5 - 4},
        {"half a clear counts as none", 10, 0.5, 1, 8 + 7 + 6 + 4 + 4},
    };
    for (const Progress& p : all) {
        for (int w = 0; w < 5; ++w) {
            global[g::array_MothHut][w][0] = p.hutPaid;
            global[g::array_MothHut][w][1] = 10;
        }
        for (int stage : {8, 18, 25, 34, 41}) {
            global[g::array_StageClears][frame->Call(convert_ToStageClearIndex, stage)] = p.stageClear;
        }
        global[g::array_Events][3] = p.secret;
        // The figure table is filled when the menu is made, so the progress has to be in place
        // first and each case needs a new menu.
        Val m = NewMenu();
        ASSERT_EQ(Length(Of(m)[actionfiguresInfo]), 64);
        int locked = 0;
        // Slot 3 normally holds the figure's first pose; -1 in its place marks the figure as
        // locked.
        for (int i = 0; i < 64; ++i) locked += ToReal(Of(m)[actionfiguresInfo][i][3]) == -1;
        EXPECT_EQ(locked, p.locked) << p.what;
        EXPECT_EQ(V(m, actionfiguresStarSpeed), 12.5);
        frame->Call(fn::instance_destroy, m);
    }
    // Figures past the grid rows follow their hut and the secret.
    for (int w = 0; w < 5; ++w) global[g::array_MothHut][w][0] = 10;
    // Hut 2 is one coin short and the secret is off. Figures 58 to 62 follow huts 0 to 4, so 60 is
    // locked among open neighbours, and 63 is locked with the secret.
    global[g::array_MothHut][2][0] = 9;
    global[g::array_Events][3] = 0;
    Val m = NewMenu();
    for (int i : {58, 59, 61, 62}) EXPECT_NE(ToReal(Of(m)[actionfiguresInfo][i][3]), -1) << i;
    for (int i : {30, 36, 60, 63}) EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][i][3]), -1) << i;

    // A locked entry keeps every other slot of the figure table.
    struct Entry {
        int i;
        double price, key;
        int32_t pose2, pose3;
        double x, front, box;
    };
    for (const Entry& e : {Entry{0, 25, 309, -1, -1, 0, 1, 3}, Entry{12, 500, 328, 1397, 1386, -5, 1, 4},
                           Entry{52, 225, 291, -1, 1015, 0, 1, 11}, Entry{63, 500, 287, 1325, 1326, 0, 1, 2}}) {
        EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][e.i][0]), e.price) << e.i;
        EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][e.i][1]), e.key) << e.i;
        EXPECT_TRUE(Eq(Of(m)[actionfiguresInfo][e.i][2], frame->Call(translate, e.key))) << e.i;
        // The poses are turned into plain numbers first, so a sprite reference and the -1 of a
        // missing pose can be compared in the same way.
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(m)[actionfiguresInfo][e.i][4])), e.pose2) << e.i;
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(m)[actionfiguresInfo][e.i][5])), e.pose3) << e.i;
        EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][e.i][6]), e.x) << e.i;
        EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][e.i][8]), e.front) << e.i;
        EXPECT_EQ(ToReal(Of(m)[actionfiguresInfo][e.i][9]), e.box) << e.i;
    }
    // Three offsets follow the height of the figure's first pose.
    // (read from the pose itself: a locked entry's slot 3 no longer holds it).
    const double h13 = ToReal(frame->Call(fn::sprite_get_height, Spr(a::kSpriteFigure13Pose1)));
    // For a pose 100 high this would be -85 - 15 = -100, and for figure 41 below -25. The values
    // are products of fractions, so they are compared with gtest's tolerance for doubles.
    EXPECT_DOUBLE_EQ(ToReal(Of(m)[actionfiguresInfo][13][7]), -0.85 * h13 - 15);
    const double h41 = ToReal(frame->Call(fn::sprite_get_height, Spr(a::kSpriteFigure41Pose1)));
    EXPECT_DOUBLE_EQ(ToReal(Of(m)[actionfiguresInfo][41][7]), -0.25 * h41);
    EXPECT_EQ(ToReal(Of(m)[coordShift][2][4][3]), 0);
}

// ---- controller button labels ----

TEST_F(Menu, EachFontWritesItsButtonLabels) {
    // The expected row of one button in one font. A label is either a word or a symbol number, and
    // the text flag says which of the two fields is compared.
    struct Label {
        kwl::Global* label;
        int font;
        bool text;
        const char* word;
        double symbol, frame, code;
    };
    // An empty word is a real label here: the stick entries have no text and are told apart by
    // their frame alone, such as 18 for R3 in font 3.
    const Label labels[] = {
        {&g::controllerLabel_Start, 1, false, "", 16, 0, 32778},
        {&g::controllerLabel_FaceDown, 1, true, "A", 0, 4, 32769},
        {&g::controllerLabel_FaceRight, 1, true, "B", 0, 8, 32770},
        {&g::controllerLabel_RShoulder, 1, true, "RT", 0, 6, 32776},
        {&g::controllerLabel_Select, 2, false, "", 46, 0, 32777},
        {&g::controllerLabel_FaceUp, 2, false, "", 12, 0, 32772},
        {&g::controllerLabel_LBumper, 2, true, "L1", 0, 0, 32773},
        {&g::controllerLabel_FaceDown, 3, true, "B", 0, 0, 32769},
        {&g::controllerLabel_LShoulder, 3, true, "ZL", 0, 4, 32775},
        {&g::controllerLabel_R3, 3, true, "", 0, 18, 32780},
        {&g::controllerLabel_LStickUp, 2, true, "", 0, 6, 32786},
        {&g::controllerLabel_RStickRight, 1, true, "", 0, 12, 32787},
    };
    // Font 0 is written last, so the checks below also show that it leaves the rows of fonts 1 to
    // 3 as they were.
    for (int font = 3; font >= 0; --font) frame->Call(menu_ControllerFontLabels, font);
    for (const Label& l : labels) {
        // A row has three entries: the word or symbol, the frame, and the button's code.
        Val row = global[*l.label][l.font];
        EXPECT_EQ(Length(row), 3) << l.label->text;
        EXPECT_EQ(ToReal(row[2]), l.code) << l.label->text;
        EXPECT_EQ(ToReal(row[1]), l.frame) << l.label->text << l.font;
        if (l.text) {
            EXPECT_EQ(Text(row[0]), l.word) << l.label->text << l.font;
        } else {
            EXPECT_EQ(ToReal(row[0]), l.symbol) << l.label->text << l.font;
        }
    }
    EXPECT_TRUE(Eq(global[g::controllerLabel_FaceDown][1][0], "A"_s));
    EXPECT_TRUE(Eq(global[g::controllerLabel_LShoulder][3][0], "ZL"_s));
    EXPECT_TRUE(Eq(global[g::controllerLabel_LBumper][2][0], "L1"_s));
    // Font 0 (automatic) gets the codes and the shared labels only: the
    // others keep what the row held, here the zero the row was made with.
    global[g::controllerLabel_Start] = 0;
    global[g::controllerLabel_DPadUp] = 0;
    frame->Call(menu_ControllerFontLabels, 0);
    EXPECT_EQ(ToReal(global[g::controllerLabel_Start][0][2]), 32778);
    EXPECT_EQ(ToReal(global[g::controllerLabel_Start][0][0]), 0);
    EXPECT_EQ(ToReal(global[g::controllerLabel_Start][0][1]), 0);
    EXPECT_TRUE(Eq(global[g::controllerLabel_DPadUp][0][0], ""_s));
    EXPECT_EQ(ToReal(global[g::controllerLabel_DPadUp][0][1]), 4);
}

}  // namespace
