// The front end's first objects: the boot splash started as the game starts
// (the boot, the controllers, the platform kinds, the logo scene, the skip
// and the hand-over to the title), and the global input object's begin step
// (the players' flags, the moth hut's exits and the menu's rebinding
// capture).
#include <memory>
#include <string>
#include <vector>

#include "tests/game/BootedGame.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace {

// What the recorders saw, and what they answer.
std::vector<std::string>* g_frontCalls = nullptr;
bool g_frontSkip = false;
double g_frontRebind = 0;

void Heard(const std::string& call) { g_frontCalls->push_back(call); }

}  // namespace

KWL_ROUTINE_NAMED(frontendtest_InputGlobal, "frontendtest_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}
KWL_ROUTINE_NAMED(frontendtest_ApplySetting, "frontendtest_ApplySetting", 3) {}
KWL_ROUTINE_NAMED(frontendtest_PortLoad, "frontendtest_PortLoad", 0) { Heard("portLoad"); }
KWL_ROUTINE_NAMED(frontendtest_SettingsLoad, "frontendtest_SettingsLoad", 1) {
    Heard("settings_Load " + std::to_string(ToInt(arg(0))));
    global[g::settingsLoaded] = 1;
}
KWL_ROUTINE_NAMED(frontendtest_SoundMenu, "frontendtest_SoundMenu", 5) {
    Heard("sound " + std::to_string(ToInt(Call(fn::real, arg(0)))));
}
KWL_ROUTINE_NAMED(frontendtest_CanNoLonger, "frontendtest_CanNoLonger", 0) {}
KWL_ROUTINE_NAMED(frontendtest_HoldToSkip, "frontendtest_HoldToSkip", 0) { Return(g_frontSkip ? 1 : 0); }
KWL_ROUTINE_NAMED(frontendtest_InputsPlayer, "frontendtest_InputsPlayer", 3) {
    Heard("inputs_Player " + std::to_string(ToInt(self[player])));
}
KWL_ROUTINE_NAMED(frontendtest_InputsClear, "frontendtest_InputsClear", 0) {
    Heard("inputs_Clear " + std::to_string(ToInt(self[player])));
}
KWL_ROUTINE_NAMED(frontendtest_InputsMenuClear, "frontendtest_InputsMenuClear", 0) {
    Heard("inputs_Menu_Clear " + std::to_string(ToInt(self[player])));
}
KWL_ROUTINE_NAMED(frontendtest_Cutscene, "frontendtest_Cutscene", 2) { Heard("cutscene"); }
KWL_ROUTINE_NAMED(frontendtest_HutToStage, "frontendtest_HutToStage", 2) { Return(7); }
// The input layer's rebinding: records the offered input and answers as the
// test says; an empty answer counts a timeout frame on the input object.
KWL_ROUTINE_NAMED(frontendtest_Rebind, "frontendtest_Rebind", 3) {
    Heard("rebind " + std::to_string(ToInt(arg(1))) + (Eq(arg(2), "attack"_s) ? " attack" : " other"));
    if (g_frontRebind == 0) Of(other)[rebind_Timeout] += 1;
    Return(g_frontRebind);
}

namespace {

using gametest::ScriptSwap;

constexpr int32_t kSplash = 1119;
constexpr int32_t kTransition = 442;
constexpr int32_t kMenu = 511;
constexpr int32_t kInputs = 1288;
constexpr int32_t kControllers[] = {545, 1117, 433, 440, 484, 482, 483, 485, 487, 486};

// ---- the boot splash ----

// The game started on the stand-in package: the boot room with its splash,
// the input library's state and the settings' application left out.
class Splash : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        ASSERT_TRUE(data.ok());
        g_frontCalls = &calls;
        g_frontSkip = false;
        m_package = BuildPackage();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        // After the load, which binds the scripts' routines.
        swaps.push_back(std::make_unique<ScriptSwap>(portLoad, frontendtest_PortLoad));
        swaps.push_back(std::make_unique<ScriptSwap>(settings_Load, frontendtest_SettingsLoad));
        swaps.push_back(std::make_unique<ScriptSwap>(sound_Menu, frontendtest_SoundMenu));
        swaps.push_back(std::make_unique<ScriptSwap>(canNoLonger, frontendtest_CanNoLonger));
        swaps.push_back(std::make_unique<ScriptSwap>(cutscene_HoldToSkip, frontendtest_HoldToSkip));
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("frontendtest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        EXPECT_EQ(Error_ReportCount() - m_errors, 0)
            << Error_LastText() << (console.text.size() > 2500 ? console.text.substr(console.text.size() - 2500) : console.text);
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        swaps.clear();
        g_frontCalls = nullptr;
    }
    Val SplashInstance() { return frame->Call(fn::instance_find, Obj(kSplash), 0); }
    double S(const kwl::VarAt& name) { return ToReal(frame->Of(SplashInstance())[name]); }
    void SetS(const kwl::VarAt& name, double v) { frame->Of(SplashInstance())[name] = v; }
    bool Exists(int32_t object) { return IsTrue(frame->Call(fn::instance_exists, Obj(object))); }
    int RoomIndex() { return CurrentRoom->index; }
    // A player for the skip input to be read from, with what the boot room's
    // batchers read of a player.
    void SkipReader() {
        Val p = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(697));
        frame->Of(p)[isPlayer] = 0;
        frame->Of(p)[state_MOUNT_ID] = -4;
    }
    // Frames until the scene is `scene`, at most `limit`; the frames taken.
    int StepUntilScene(double scene, int limit) {
        for (int n = 1; n <= limit; ++n) {
            DoAStep();
            if (S(names::scene) == scene) return n;
        }
        return -1;
    }

    gametest::TempDataHome data{"kw_frontend"};
    ConsoleCapture console;
    kwl::GlobalScope global;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::string> calls;
    int m_errors = 0;
};

// The splash's create event boots the game, makes the ten controllers at its
// place in their order, and sets up the scene; a second splash finds the
// controllers made and makes none.
TEST_F(Splash, CreateBootsAndMakesTheControllersOnce) {
    ASSERT_TRUE(Exists(kSplash));
    Val splash = SplashInstance();
    EXPECT_NEAR(ToReal(global[g::FPS][7]), 7 / 60.0, 1e-12);  // a global of the boot
    double lastId = 0;
    for (int32_t object : kControllers) {
        SCOPED_TRACE(object);
        ASSERT_EQ(ToReal(frame->Call(fn::instance_number, Obj(object))), 1);
        Val c = frame->Call(fn::instance_find, Obj(object), 0);
        EXPECT_GT(ToReal(frame->Of(c)[id]), lastId);  // made in the table's order
        lastId = ToReal(frame->Of(c)[id]);
        // Made at the splash; the sound manager then parks itself far
        // outside the room.
        const double at = object == a::oSoundManager ? -6969 : ToReal(frame->Of(splash)[x]);
        EXPECT_EQ(ToReal(frame->Of(c)[x]), at);
        EXPECT_EQ(ToReal(frame->Of(c)[y]), object == a::oSoundManager ? -6969 : ToReal(frame->Of(splash)[y]));
        // Made once for the whole run.
        EXPECT_TRUE(IsTrue(frame->Of(c)[persistent]));
    }
    EXPECT_EQ(S(depth), -9999);
    EXPECT_EQ(S(scene), -1);
    EXPECT_EQ(S(blackAlpha), 1);
    // The stand-in logo is 16 high: the group starts 212 above its place.
    EXPECT_EQ(S(tHeight), 16);
    EXPECT_EQ(S(tDistance), 21);
    EXPECT_EQ(S(tY), -212);
    EXPECT_EQ(S(splashDuration), 240);
    EXPECT_EQ(S(turtleXScale), -1);
    EXPECT_EQ(ToReal(frame->self[room_speed]), 60);  // the room start's game speed
    frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(kSplash));
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(545))), 1);
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(kSplash))), 2);
}

// The first begin step sets the platform's options once and starts the
// settings' load by the platform kind.
TEST_F(Splash, PlatformKinds) {
    struct Case {
        const char* name;
        const kwl::Str& platform;
        bool ps5;
        double font, target, p1, p2, scene;
        const char* load;
    } cases[] = {
        {"PC", "PC"_s, false, -1, 0, 0, 0, 0, "settings_Load 1"},
        {"PS5", "PS"_s, true, 2, 2, 1, 1, -1, "portLoad"},
        {"PS", "PS"_s, false, 2, 1, 1, 1, -1, "portLoad"},
        {"SWITCH", "SWITCH"_s, false, 3, 3, 1, 1, -1, "portLoad"},
        {"XBOX", "XBOX"_s, false, 1, 5, 1, 1, 0, nullptr},
        {"OTHER", "OTHER"_s, false, -1, -7, -1, 1, -1, "portLoad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        calls.clear();
        // The platform kind is forced after the port controller started on
        // the desktop: its console services stay out of this frame.
        frame->Call(fn::instance_deactivate_object, Obj(game::assets::portController));
        global[g::_platform] = c.platform;
        global[g::_enablePS5] = c.ps5;
        global[g::option_Controls_ControllerFont] = -1;
        global[g::targetPlatform] = -7;
        global[g::settingsLoaded] = 0;
        DoAStep();
        EXPECT_EQ(ToReal(global[g::option_Controls_ControllerFont]), c.font);
        EXPECT_EQ(ToReal(global[g::targetPlatform]), c.target);
        EXPECT_EQ(ToReal(global[g::option_Controls_P1Device]), c.p1);
        EXPECT_EQ(ToReal(global[g::option_Controls_P2Device]), c.target != 0 ? 1 : 0);
        // The scene counts its first step in the frame that starts it.
        EXPECT_EQ(S(scene), c.scene);
        EXPECT_EQ(S(scene_Time), c.scene == 0 ? 1 : 0);
        if (c.load != nullptr) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], c.load);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(ToReal(global[g::settingsLoaded]), c.load != nullptr ? 1 : 0);
        // Later begin steps leave the options alone and load nothing more.
        global[g::targetPlatform] = -9;
        calls.clear();
        DoAStep();
        EXPECT_EQ(ToReal(global[g::targetPlatform]), -9);
        EXPECT_TRUE(calls.empty());
    }
}

// Without the skip input: scene 0 takes 120 steps (the overlay clear at the
// 70th), the logo drops and the actors play through scene 1, scene 2 takes 60
// steps and ends with the transition to the title, which the game then
// reaches.
TEST_F(Splash, TheSceneHandsOverToTheTitle) {
    DoAStep();
    ASSERT_EQ(S(scene), 0);
    for (int n = 2; n <= 70; ++n) DoAStep();
    EXPECT_EQ(S(blackAlpha), 0);
    EXPECT_EQ(S(scene), 0);
    EXPECT_EQ(StepUntilScene(1, 100), 50);  // step 120 of scene 0
    // Scene 1: 21 is no multiple of 2.5, so the first drop stops below 0
    // without a shake.
    for (int n = 1; n <= 9; ++n) DoAStep();
    EXPECT_EQ(S(tDistance), -1.5);
    EXPECT_EQ(S(tY), -212 + 22.5);
    EXPECT_EQ(S(shake), 0);
    int toScene2 = StepUntilScene(2, 400);
    ASSERT_GT(toScene2, 0);
    EXPECT_NEAR(S(drawAlpha2), 0.44, 1e-9);
    EXPECT_EQ(S(effectOffset_Y), 58);
    EXPECT_EQ(S(tY), 0);
    EXPECT_EQ(S(shake), 2);
    const std::vector<std::string> sounds = {"settings_Load 1", "sound 191", "sound 356", "sound 339", "sound 311"};
    EXPECT_EQ(calls, sounds);
    EXPECT_FALSE(Exists(kTransition));
    EXPECT_EQ(StepUntilScene(3, 100), 60);
    EXPECT_EQ(S(drawGUI), 1);
    EXPECT_EQ(S(drawAlpha), 0);
    ASSERT_TRUE(Exists(kTransition));
    Val t = frame->Call(fn::instance_find, Obj(kTransition), 0);
    EXPECT_EQ(ToReal(frame->Of(t)[isActive]), 1);
    EXPECT_EQ(ToReal(frame->Call(fn::real, frame->Of(t)[warp])), 1);
    EXPECT_EQ(ToReal(frame->Call(fn::real, frame->Of(SplashInstance())[transition])), ToReal(frame->Of(t)[id]));
    // The transition's warp passes through the empty room, which moves on to
    // the title.
    std::vector<int> rooms;
    for (int n = 0; n < 200 && RoomIndex() != 1; ++n) {
        DoAStep();
        int before = RoomIndex();
        ASSERT_FALSE(MainLoop_HandleRoomChange());
        if (RoomIndex() != before) rooms.push_back(RoomIndex());
    }
    EXPECT_EQ(rooms, (std::vector<int>{3, 1}));
}

// Scene 3 alone: the actors leave at step 18, the group sinks to 34 and the
// top hat narrows to 0.966 by step 51, then the group flies off and the
// splash goes at step 82 (68 with the skip input held).
TEST_F(Splash, TheLogoGroupLeaves) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        TearDown();
        SetUp();
        DoAStep();
        SetS(scene, 3);
        SetS(scene_Time, 0);
        SetS(tY, 0);
        calls.clear();
        SkipReader();
        for (int n = 1; n <= 51; ++n) DoAStep();
        EXPECT_EQ(S(duckX), -9999);
        EXPECT_EQ(S(tY), 34);
        EXPECT_NEAR(S(topHatXScale), 0.966, 1e-9);
        EXPECT_EQ(calls, std::vector<std::string>{"sound 265"});
        DoAStep();
        DoAStep();
        g_frontSkip = skip;
        DoAStep();
        EXPECT_EQ(S(topHatXScale), 1);
        int gone = 54;
        while (Exists(kSplash) && gone < 100) {
            DoAStep();
            ++gone;
        }
        EXPECT_EQ(gone, skip ? 68 : 82);
        g_frontSkip = false;
    }
}

// The skip input: held in scene 1 it fades to black in 20 steps and jumps to
// the end pose; still held in scene 2 it ends that scene as the overlay
// clears, 20 steps on.
TEST_F(Splash, SkipEndsTheScenes) {
    SkipReader();
    ASSERT_EQ(StepUntilScene(1, 200), 120);
    DoAStep();
    g_frontSkip = true;
    DoAStep();
    EXPECT_EQ(S(skipped), 1);
    g_frontSkip = false;  // letting go does not stop the fade
    int n = 1;
    while (S(scene) == 1 && n < 100) {
        DoAStep();
        ++n;
    }
    EXPECT_EQ(n, 20);
    EXPECT_EQ(S(tY), 0);
    EXPECT_EQ(S(effectOffset_Y), 58);
    EXPECT_EQ(S(skipped), 0);
    EXPECT_EQ(ToReal(frame->Call(fn::real, frame->Of(SplashInstance())[turtleSprite])), 2342);
    g_frontSkip = true;
    EXPECT_EQ(StepUntilScene(3, 100), 20);
}

// A shake of 2 decays 2, -1.5, 1, -0.5, 0.
TEST_F(Splash, ShakeDecays) {
    DoAStep();
    SetS(scene, 9);  // a scene that runs nothing
    SetS(shake, 2);
    for (double expected : {-1.5, 1.0, -0.5, 0.0}) {
        DoAStep();
        EXPECT_EQ(S(shake), expected);
    }
}

// ---- the global input object ----

KWL_BUILTIN(layer_create);

class Inputs : public Stage {
protected:
    // The input object's begin step is what these tests run.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.standIns.erase("kwl_Object_oInputs_Step_1");
        return options;
    }
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_frontCalls = &calls;
        g_frontRebind = 0;
        swaps.push_back(std::make_unique<ScriptSwap>(inputs_Player, frontendtest_InputsPlayer));
        swaps.push_back(std::make_unique<ScriptSwap>(inputs_Clear, frontendtest_InputsClear));
        swaps.push_back(std::make_unique<ScriptSwap>(inputs_Menu_Clear, frontendtest_InputsMenuClear));
        swaps.push_back(std::make_unique<ScriptSwap>(sound_Menu, frontendtest_SoundMenu));
        swaps.push_back(std::make_unique<ScriptSwap>(cutscene, frontendtest_Cutscene));
        swaps.push_back(std::make_unique<ScriptSwap>(overworld_HutToStage, frontendtest_HutToStage));
        swaps.push_back(std::make_unique<ScriptSwap>(inputs_Rebind, frontendtest_Rebind));
        frame->Call(layer_create, 0, "Screen"_s);
        global[g::frameCount_Room] = 40;
        global[g::cutscene_Cinematic] = 0;
        global[g::mothMode][0] = 0;
        global[g::overworldMode][0] = 0;
        inputs = Create(0, 0, kInputs);
        // Player 1's object made first: the passes still read player 0 first.
        two = Character(698, 1);
        one = Character(697, 0);
    }
    void TearDown() override {
        swaps.clear();
        g_frontCalls = nullptr;
        Stage::TearDown();
    }
    Val Character(int32_t object, int number) {
        Val p = Create(0, 0, object);
        for (kwl::Var* v : {&act_Pause, &act_Jump, &act_Confirm, &act_Cancel, &hold_Menu_Lock, &act_Confirm_Hold}) {
            Of(p)[*v] = 0;
        }
        Of(p)[player] = number;
        Of(p)[isPlayer] = 1;
        Of(p)[isTurtle] = 0;  // a transition's creation reads it
        return p;
    }
    void BeginStep() {
        for (auto each : frame->With(inputs)) frame->Call(fn::event_perform, 3, 1);
    }
    Val Menu(double device, double slot) {
        Val menu = Create(0, 0, kMenu);
        Of(menu)[rebind] = device;
        Of(menu)[rebindSlot] = slot;
        Of(menu)[rebindActive] = 1;
        Of(menu)[option] = -1;
        Of(menu)[option][0] = "jump"_s;
        Of(menu)[option][1] = "attack"_s;
        Of(menu)[selectedOption] = 1;
        Of(menu)[menuInputLockout] = 0;
        return menu;
    }
    double I(const kwl::VarAt& name) { return V(inputs, name); }

    Val inputs, one, two;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::string> calls;
};

// In a room's first 30 frames every player's flags are cleared and nothing
// else runs; from then on the first player's object is read before the
// second's, also during a cinematic, but not while the cinematic switch is
// below 0. The capture state is reset every frame without a menu.
TEST_F(Inputs, PlayersAreReadFromTheThirtiethFrame) {
    global[g::frameCount_Room] = 29;
    Of(inputs)[rebindPause] = 3;
    BeginStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"inputs_Clear 0", "inputs_Menu_Clear 0", "inputs_Clear 1",
                                               "inputs_Menu_Clear 1"}));
    EXPECT_EQ(I(rebindPause), 3);
    EXPECT_TRUE(IsTrue(frame->Call(fn::is_method, Of(inputs)[resetRebind])));
    for (double cinematic : {0.0, 1.0, -1.0}) {
        calls.clear();
        global[g::frameCount_Room] = 30;
        global[g::cutscene_Cinematic] = cinematic;
        BeginStep();
        if (cinematic > -1) {
            EXPECT_EQ(calls, (std::vector<std::string>{"inputs_Player 0", "inputs_Player 1"})) << cinematic;
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
    EXPECT_EQ(I(rebindPause), 0);
    // The method the begin step leaves resets the capture state.
    Of(inputs)[confirmLifted] = 1;
    Of(inputs)[rebind_Timeout] = 9;
    frame->CallMethod(Of(inputs)[resetRebind]);
    EXPECT_EQ(I(confirmLifted), 0);
    EXPECT_EQ(I(rebind_Timeout), 0);
}

// The moth hut's exits: leave-room on Pause, Jump, Confirm or Cancel, leave-map
// on Pause or Cancel only (and not under the player's menu lock); neither
// while a transition runs; an open moth menu swallows the frame.
TEST_F(Inputs, MothHutExits) {
    struct Case {
        const char* what;
        bool map, jump, cancel, lock, transition, panel;
        bool fires;
    } cases[] = {
        {"room on jump", false, true, false, false, false, false, true},
        {"room on cancel", false, false, true, false, false, false, true},
        {"map on cancel", true, false, true, false, false, false, true},
        {"map ignores jump", true, true, false, false, false, false, false},
        {"map under the menu lock", true, false, true, true, false, false, false},
        {"a transition runs", false, true, false, false, true, false, false},
        {"the moth menu swallows it", false, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto t : frame->With(Obj(kTransition))) frame->Call(fn::instance_destroy);
        for (auto t : frame->With(Obj(440))) frame->Call(fn::instance_destroy);
        calls.clear();
        global[g::mothMode][0] = 1;
        global[g::overworldMode][0] = c.map;
        global[g::overworldMode][1] = kwl::Frame::AssetRef(REF_ROOM, 5);
        global[g::overworldMode][2] = 0;
        Of(one)[act_Jump] = c.jump;
        Of(one)[act_Cancel] = c.cancel;
        Of(one)[hold_Menu_Lock] = c.lock;
        if (c.transition) frame->Call(screenTransition);
        if (c.panel) {
            Val panel = Create(0, 0, 440);
            Of(panel)[mothMenu] = 1;
            Of(panel)[menuCooldown] = 1;
        }
        Of(inputs)[resetRebind] = 0;
        BeginStep();
        bool transition = IsTrue(frame->Call(fn::instance_exists, Obj(kTransition)));
        if (c.fires) {
            EXPECT_TRUE(transition);
            Val t = frame->Call(fn::instance_find, Obj(kTransition), 0);
            EXPECT_EQ(ToReal(frame->Call(fn::real, Of(t)[warp])), c.map ? 53 : 5);
            EXPECT_EQ(calls, (std::vector<std::string>{"inputs_Player 0", "inputs_Player 1", "sound 388", "cutscene"}));
            EXPECT_EQ(ToReal(global[g::overworldMode][2]), c.map ? 7 : 0);
        } else {
            EXPECT_EQ(transition, c.transition);
            EXPECT_EQ(calls, (std::vector<std::string>{"inputs_Player 0", "inputs_Player 1"}));
            // The lock is cleared after the tests.
            EXPECT_EQ(V(one, hold_Menu_Lock), 0);
        }
        // Only the swallowed frame leaves the method unset.
        EXPECT_EQ(IsTrue(frame->Call(fn::is_method, Of(inputs)[resetRebind])), !c.panel);
    }
}

// A rebinding waits for confirm to be let go, settles for four frames, then
// offers one input a frame (the slot clamped to 0..1) until the input layer
// takes it; the menu selects the row again and the players' menu flags are
// cleared.
TEST_F(Inputs, RebindingCapture) {
    Val menu = Menu(0, 3);
    Of(one)[act_Confirm_Hold] = 1;
    BeginStep();
    EXPECT_EQ(I(confirmLifted), 0);
    Of(one)[act_Confirm_Hold] = 0;
    for (double pause : {4, 3, 2, 1}) {
        calls.clear();
        BeginStep();
        EXPECT_EQ(I(confirmLifted), 1);
        EXPECT_EQ(I(rebindPause), pause);
        EXPECT_EQ(calls.size(), 2u);  // the players only
    }
    calls.clear();
    BeginStep();
    EXPECT_EQ(calls.back(), "rebind 1 attack");
    EXPECT_EQ(V(menu, rebindSlot), 1);
    EXPECT_EQ(V(menu, menuInputLockout), 10);
    EXPECT_EQ(I(rebind_Timeout), 1);
    g_frontRebind = 1;
    calls.clear();
    BeginStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"inputs_Player 0", "inputs_Player 1", "rebind 1 attack",
                                               "inputs_Menu_Clear 0", "inputs_Menu_Clear 1"}));
    EXPECT_EQ(V(menu, rebindActive), 0);
    EXPECT_TRUE(kwl::Eq(Of(menu)[forceSelection], "attack"_s));
    EXPECT_EQ(V(menu, refresh), 1);
    EXPECT_EQ(I(confirmLifted), 0);
    EXPECT_EQ(I(rebindPause), 0);
    EXPECT_EQ(I(rebind_Timeout), 0);
}

// A gamepad capture offers slot + 2; with no input it gives up after 150
// empty frames, as after a taken binding.
TEST_F(Inputs, RebindingTimesOut) {
    Val menu = Menu(1, -2);
    for (int n = 0; n < 5; ++n) BeginStep();
    EXPECT_EQ(I(rebind_Timeout), 1);
    EXPECT_EQ(calls.back(), "rebind 2 attack");
    EXPECT_EQ(V(menu, rebindSlot), 0);
    for (int n = 2; n <= 150; ++n) BeginStep();
    EXPECT_EQ(I(rebind_Timeout), 150);
    EXPECT_EQ(V(menu, rebindActive), 1);
    calls.clear();
    BeginStep();
    EXPECT_EQ(V(menu, rebindActive), 0);
    EXPECT_EQ(V(menu, refresh), 1);
    EXPECT_EQ(I(rebind_Timeout), 0);
    EXPECT_EQ(calls.back(), "inputs_Menu_Clear 1");
}

}  // namespace
