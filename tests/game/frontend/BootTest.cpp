// The game's boot script and the routines of its script file, run in the
// runner on the stand-in package: the run globals and lookup tables boot
// lays down, game speed, stage conditions and completion, achievements, the
// game-mode utilities, the file's published methods, the save-slot preview,
// the call-stack print and the browser link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/game/ScriptSwap.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
namespace a = game::assets;

KWL_BUILTIN(ds_grid_get);
KWL_BUILTIN(ds_grid_width);
KWL_BUILTIN(ds_grid_height);
KWL_BUILTIN(ds_list_size);
KWL_BUILTIN(variable_global_get);
KWL_BUILTIN(script_get_name);
KWL_BUILTIN(method_get_index);
KWL_BUILTIN(method_get_self);

namespace {

// What the recorders saw.
struct Seen {
    int inputGlobal = 0;
    bool onSteamDeck = false;
    std::vector<double> settings;  // menu_ApplySetting keys
    int saves = 0;
    int unlocks = 0;
    int menuSounds = 0;
    std::vector<std::string> opened;
    Val stack;
};
Seen* g_seen = nullptr;

void RecordUrlOpen(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    g_seen->opened.push_back(Value_GetText(&args[0]));
    Value_SetReal(result, 0);
}
void ReturnStack(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_Assign(result, g_seen->stack.get()); }

}  // namespace

KWL_ROUTINE_NAMED(boottest_InputGlobal, "boottest_InputGlobal", 0) {
    ++g_seen->inputGlobal;
    Val state = Struct();
    state[on_steam_deck_] = g_seen->onSteamDeck;
    Return(state);
}
KWL_ROUTINE_NAMED(boottest_ApplySetting, "boottest_ApplySetting", 3) { g_seen->settings.push_back(ToReal(arg(0))); }
KWL_ROUTINE_NAMED(boottest_Save, "boottest_Save", 3) {
    if (Eq(arg(2), 1)) ++g_seen->saves;
}
KWL_ROUTINE_NAMED(boottest_Unlock, "boottest_Unlock", 1) { ++g_seen->unlocks; }
KWL_ROUTINE_NAMED(boottest_MenuSound, "boottest_MenuSound", 5) {
    if (Eq(arg(0), 366)) ++g_seen->menuSounds;
}

namespace {

using Swap = gametest::ScriptSwap;

// A built-in's routine swapped for a recorder while this lives.
struct Rebind {
    Rebind(const char* name, BuiltinRoutine recorder) : m_name(name) {
        int32_t id = -1;
        Function_FindIdByName(name, &id);
        Builtin_GetEntry(id, nullptr, &m_saved, nullptr);
        Builtin_Rebind(name, recorder);
    }
    ~Rebind() { Builtin_Rebind(m_name, m_saved); }
    const char* m_name;
    BuiltinRoutine m_saved = nullptr;
};

// The routines of the flow globals' file in the order the file defines
// them; its top-level code publishes each as a global of its name.
const std::vector<std::string> kPublished = {
    "gameSpeed", "boot", "scr_SetDayNight", "scr_add_key_time", "screenTransition",
    "screenTransition_tInit_In", "screenTransition_tInit_Out", "msgbox", "speedTest", "objectCount", "isEven",
    "isOdd", "screenShake", "screenshake_Impact", "bonus_ConditionMet", "delta_Milliseconds",
    "timer_StaggerCreation", "get_Zeroes", "clear_Timer", "timer_Format", "stage_Completion", "stage_Conditions",
    "set_StageConditions", "settings_Save", "getConsoleButtonFont", "settings_Load", "game_New", "game_Erase",
    "game_Save", "validateSaveData", "game_Load", "game_Totals", "room_FirstFrame", "room_JustStarted",
    "game_Preload", "get_CallStack", "browser_URL", "modifier_Check", "chaosMode_ApplyModifier",
    "chaosMode_CheckModifier", "chaosMode_ShiftModifier", "chaosMode_Test", "chaosMode_Magnetism",
    "chaosMode_ScalePlayer", "events_Unlock", "randomizer_ClearGrid", "randomizer_DefaultOptions",
    "randomizer_SetSeed", "randomizer_GetOverworld", "randomizer_StageArray", "randomizer_BonusArray",
    "randomizer_ExplorerArray", "randomizer_Shuffle", "randomizer_SetGrid", "randomizer_SetCoordinates",
    "randomizer_Position", "randomizer_GroundCheck", "randomizer_DistanceCheck", "minigame_Set",
    "achievement_Update", "imageSpeed_Scale", "convert_ToStageClearIndex", "isOverworldRoom"};

class Boot : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        // A save area of this test's own.
        m_dataHome = std::make_unique<gametest::TempDataHome>("kw_boot");
        ASSERT_TRUE(m_dataHome->ok());
        g_seen = &seen;
        // The rooms hold what the table places alone: the boot room's
        // splash, port controller and input object, without the player the
        // writer lays in beside them, whose own input reads and set-up the
        // boot's counts would take in.
        static const std::vector<uint8_t> package = [] {
            game::PackageOptions bare;
            bare.bareRooms = true;
            return BuildPackage(bare);
        }();
        m_package = package;
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        RecordPublished();
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_NE(CurrentRoom->activeHead, nullptr);
        splash = CurrentRoom->activeHead;
        ASSERT_EQ(splash->objectIndex, a::oSplashScreen);
        frame = std::make_unique<kwl::Frame>("boottest", splash, splash);
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        frame.reset();
        seen.stack = undefined;
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        g_seen = nullptr;
        m_dataHome.reset();
    }

    // For each name the file publishes, the routine of the method its global
    // holds, as loading the package left it: "<not a method>" for any other
    // value, "<not bound to the global object>" for a method bound elsewhere.
    void RecordPublished() {
        kwl::Frame loaded("boottest", nullptr, nullptr);
        m_published.clear();
        for (const std::string& name : kPublished) {
            Val text;
            Value_AssignString(text.get(), name.c_str());
            Val value = loaded.Call(variable_global_get, text);
            if (!IsMethod(value)) {
                m_published.push_back("<not a method>");
                continue;
            }
            Val bound = loaded.Call(method_get_self, value);
            if (Value_Kind(bound.get()) != VALUE_OBJECT || bound.get()->obj != g_GlobalObject) {
                m_published.push_back("<not bound to the global object>");
                continue;
            }
            Val routine = loaded.Call(script_get_name, loaded.Call(method_get_index, value));
            m_published.push_back(Value_GetText(routine.get()));
        }
    }
    std::vector<std::string> m_published;

    // The boot script with the input library's state from the recorder.
    void RunBoot() {
        Swap input(input_global_, boottest_InputGlobal);
        Swap settings(menu_ApplySetting, boottest_ApplySetting);
        frame->Call(boot);
    }

    // The store services' flags as the port controller sets them when no
    // service is present.
    void SignedOut() {
        global[g::steam_enabled] = 0;
        global[g::steam_api] = 0;
        global[g::gog_enabled] = 0;
        global[g::gog_api] = 0;
        global[g::gog_achv_init] = 0;
    }

    double Real(const In& v) { return ToReal(v); }
    double Length(const Val& v) { return ToReal(frame->Call(fn::array_length, v)); }
    // Entries 0 .. n-1 of an array as numbers.
    std::vector<double> Numbers(Val array) {
        std::vector<double> out;
        for (int i = 0; i < int(Length(array)); ++i) out.push_back(ToReal(array[i]));
        return out;
    }
    kwl::GlobalScope global;

    ConsoleCapture console;
    Seen seen;
    std::vector<uint8_t> m_package;
    CInstance* splash = nullptr;
    std::unique_ptr<kwl::Frame> frame;
    std::unique_ptr<gametest::TempDataHome> m_dataHome;
    int m_errors = 0;
    // Runtime errors reported since the test began.
    int Errors() const { return Error_ReportCount() - m_errors; }
};

TEST_F(Boot, RunsEndToEndAndLaysDownTheRunGlobals) {
    RunBoot();
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    // The frame-fraction table: 61 entries, entry 0 never written.
    EXPECT_EQ(Length(global[g::FPS]), 61);
    EXPECT_EQ(Real(global[g::FPS][0]), 0);
    EXPECT_EQ(Real(global[g::FPS][60]), 1);
    EXPECT_DOUBLE_EQ(Real(global[g::FPS][30]), 0.5);
    // Numbers set to -1 first become arrays on their first indexed write.
    EXPECT_EQ(Numbers(global[g::room_Wrap]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Numbers(global[g::player_Door]), (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(Numbers(global[g::frame_Waterfall]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Numbers(global[g::mothMode]), (std::vector<double>{0, -1, -1, -1}));
    EXPECT_EQ(Numbers(global[g::player_Active]), (std::vector<double>{1, 0}));
    EXPECT_EQ(Numbers(global[g::player_isDead]), (std::vector<double>{0, 1}));
    EXPECT_EQ(Numbers(global[g::player_LastDamaged]), (std::vector<double>{-1, -1}));
    EXPECT_EQ(Numbers(global[g::controls_Gamepad]), (std::vector<double>{-1, -1}));
    std::vector<double> checkpoint(17, 0);
    checkpoint[0] = -4;
    EXPECT_EQ(Numbers(global[g::player_Checkpoint_Stage]), checkpoint);
    EXPECT_EQ(Numbers(global[g::preload_Records]), std::vector<double>(12, 0));
    EXPECT_EQ(Numbers(global[g::water_StartValues]), (std::vector<double>{0.85, 0x823F11, 0x63310F, 0xB06634}));
    EXPECT_EQ(Length(global[g::array_ActionFigures]), 99);
    EXPECT_EQ(Length(global[g::array_StageClears]), 200);
    EXPECT_EQ(Length(global[g::array_Scoreboard]), 35);
    EXPECT_EQ(Numbers(global[g::array_StageClears_Pacifist]), std::vector<double>(100, 1));
    EXPECT_EQ(Numbers(global[g::array_IsMoonCoin][99]), std::vector<double>(5, -1));
    EXPECT_EQ(Numbers(global[g::array_MothHut][4]), (std::vector<double>{0, 25}));
    EXPECT_EQ(Numbers(global[g::array_MothHut][0]), (std::vector<double>{0, 5}));
    EXPECT_EQ(Numbers(global[g::player_MountID][1]), (std::vector<double>{-4, 0}));
    EXPECT_EQ(std::string(Value_GetText(Val(global[g::player_Character][1]).get())), "Turtle");
    EXPECT_EQ(std::string(Value_GetText(Val(global[g::HUD_MenuType][0]).get())), "");
    // Scalars of several groups.
    EXPECT_EQ(Real(global[g::fileSeed]), 10000);  // the seed routine's default, not the 0 before it
    EXPECT_DOUBLE_EQ(Real(global[g::gravity]), 0.27);
    EXPECT_EQ(Real(global[g::room_KillPlane]), 9999);
    EXPECT_EQ(Real(global[g::isPacifist]), 2);
    EXPECT_EQ(Real(global[g::returnEvent]), -4);
    EXPECT_EQ(Real(global[g::option_Audio_Sound]), 7);
    EXPECT_EQ(Real(global[g::option_Gameplay_Screenshake]), 5);
    EXPECT_EQ(Real(global[g::option_Randomizer_Music]), 1);
    EXPECT_EQ(Real(global[g::weather_BacklightIntensity]), 1);
    EXPECT_EQ(Real(global[g::ImageGameSpeedMultiplier]), 1);
    EXPECT_EQ(Real(frame->self[room_speed]), 60);
    EXPECT_EQ(Real(global[g::option_Controls_ControllerRumble]), 5);
    // The controller options: a number from the sign, a bool for the second
    // player; the handheld flag is read for the two video options only.
    EXPECT_EQ(Real(global[g::option_Controls_P1Device]), 0);
    EXPECT_TRUE(Value_Kind(Val(global[g::option_Controls_P2Device]).get()) == VALUE_BOOL);
    EXPECT_FALSE(IsTrue(global[g::option_Controls_P2Device]));
    EXPECT_EQ(seen.inputGlobal, 2);
    EXPECT_EQ(seen.settings, (std::vector<double>{171, 172, 173}));
    // Asset references.
    Val mothHut = global[g::mothHut];
    EXPECT_EQ(Value_RefType(mothHut.get()), uint32_t(REF_ROOM));
    EXPECT_EQ(Value_RefIndex(mothHut.get()), 37);
    Val second = global[g::player_Other][0];
    EXPECT_EQ(Value_RefType(second.get()), uint32_t(REF_OBJECT));
    EXPECT_EQ(Value_RefIndex(second.get()), 698);
    // The randomizer's grids and lists.
    for (int k = 0; k < 2; ++k) {
        Val grid = global[g::randomizer_Grid][k];
        EXPECT_EQ(Real(frame->Call(ds_grid_width, grid)), 2);
        EXPECT_EQ(Real(frame->Call(ds_grid_height, grid)), 1000);
        EXPECT_EQ(Real(frame->Call(ds_grid_get, grid, 0, 0)), -9999);
    }
    EXPECT_EQ(Real(frame->Call(ds_list_size, global[g::randomizer_List_Music])), 0);
    // The chaos list: five empty slots.
    EXPECT_EQ(Length(global[g::modifier_Chaos_Active]), 5);
    EXPECT_EQ(Numbers(global[g::modifier_Chaos_Active][4]), (std::vector<double>{0, 0}));
    EXPECT_EQ(Length(global[g::translation]), 19);
}

TEST_F(Boot, OnAHandheldTheWindowSizeIsNotApplied) {
    seen.onSteamDeck = true;
    RunBoot();
    EXPECT_TRUE(IsTrue(global[g::option_Video_Fullscreen]));
    EXPECT_TRUE(IsTrue(global[g::option_Video_VSync]));
    EXPECT_FALSE(IsTrue(global[g::option_Controls_P2Device]));
    EXPECT_EQ(seen.settings, (std::vector<double>{171, 172}));
}

TEST_F(Boot, LookupTables) {
    RunBoot();
    // Modifier names: ids outside the table read key 0; keys 30, 48 and 50
    // belong to no id.
    EXPECT_EQ(Length(global[g::modifierText]), 93);
    for (int id : {0, 17, 30, 70}) EXPECT_EQ(Real(global[g::modifierText][id]), 0) << id;
    const std::pair<int, int> keys[] = {{11, 10}, {63, 29}, {71, 31}, {87, 47}, {88, 49}, {89, 51}, {92, 54}};
    for (auto [id, key] : keys) EXPECT_EQ(Real(global[g::modifierText][id]), key) << id;
    EXPECT_EQ(Length(global[g::colourWheel]), 10);
    EXPECT_EQ(Real(global[g::colourWheel][0]), 0x7676E1);
    EXPECT_EQ(Real(global[g::colourWheel][7]), Real(global[g::colourWheel][0]));
    EXPECT_EQ(Real(global[g::colourWheel][5]), 0xBB9E7E);
}

TEST_F(Boot, StageConditionsDescribeEveryStage) {
    RunBoot();
    int coins = 0;
    for (int s = 0; s < 100; ++s) {
        for (int k = 0; k < 5; ++k) coins += Eq(global[g::array_IsMoonCoin][s][k], 0) ? 1 : 0;
    }
    EXPECT_EQ(coins, 99);
    EXPECT_EQ(Numbers(global[g::array_IsMoonCoin][24]), std::vector<double>(5, 0));        // stage 25: five
    EXPECT_EQ(Numbers(global[g::array_IsMoonCoin][7]), std::vector<double>(5, -1));        // stage 8: none
    EXPECT_EQ(Numbers(global[g::array_IsMoonCoin][59]), std::vector<double>(5, -1));       // stage 60: no coin
    for (int stage : {9, 19, 26, 35, 42, 50, 58, 59, 60}) EXPECT_EQ(Real(global[g::array_IsSoulLinked][stage - 1]), 1) << stage;
    for (int stage : {1, 8, 25, 44, 49}) EXPECT_EQ(Real(global[g::array_IsSoulLinked][stage - 1]), 0) << stage;
    // The last stage described was 60, with a count of 1 and no coin slot.
    EXPECT_EQ(Real(frame->self[stage]), 60);
    EXPECT_EQ(Real(frame->self[moonCoinNumber]), 1);

    // A second call for the same stage keeps the first soul link; another
    // stage in between restarts the count.
    frame->Call(set_StageConditions, 70, 1);
    frame->Call(set_StageConditions, 70, 0);
    EXPECT_EQ(Real(global[g::array_IsSoulLinked][69]), 1);
    EXPECT_EQ(Numbers(global[g::array_IsMoonCoin][69]), (std::vector<double>{0, 0, -1, -1, -1}));
    frame->Call(set_StageConditions, 71);
    frame->Call(set_StageConditions, 70, 0, 1);
    EXPECT_EQ(Real(global[g::array_IsSoulLinked][69]), 0);
    EXPECT_EQ(Real(frame->self[moonCoinNumber]), 1);
}

TEST_F(Boot, StageCompletionByRoomAndEventUnlocks) {
    RunBoot();
    SignedOut();
    Swap unlock(achv_unlock, boottest_Unlock);
    Swap save(game_Save, boottest_Save);
    const int32_t saved = Room_Current;
    Room_Current = a::s61;
    frame->Call(stage_Completion);
    EXPECT_EQ(Real(global[g::array_StageClears][120]), 1);
    EXPECT_EQ(Real(global[g::array_StageClears][121]), 1);
    // Room 180 counts every completion, with or without achievements.
    Room_Current = 180;
    frame->Call(stage_Completion, 0);
    frame->Call(stage_Completion);
    EXPECT_EQ(Real(global[g::array_Events][4]), 2);
    EXPECT_EQ(Real(global[g::array_Scoreboard][6]), 2);
    EXPECT_EQ(seen.unlocks, 1);
    EXPECT_EQ(seen.saves, 0);  // awarded without saving
    Room_Current = 195;
    frame->Call(stage_Completion, 0);
    EXPECT_EQ(Real(global[g::array_Scoreboard][18]), 0);
    frame->Call(stage_Completion);
    EXPECT_EQ(Real(global[g::array_Scoreboard][18]), 2);
    // Any other room records nothing.
    Room_Current = 181;
    frame->Call(stage_Completion);
    EXPECT_EQ(seen.unlocks, 2);
    Room_Current = saved;

    frame->Call(events_Unlock);
    EXPECT_EQ(Numbers(global[g::array_Events]).size(), 50u);
    const std::vector<double> events = Numbers(global[g::array_Events]);
    EXPECT_EQ(std::vector<double>(events.begin() + 4, events.begin() + 9), (std::vector<double>{1, 1, 1, 1, 2}));
}

TEST_F(Boot, AchievementsAreMarkedOnceAndSavedOnce) {
    RunBoot();
    SignedOut();
    Swap unlock(achv_unlock, boottest_Unlock);
    Swap save(game_Save, boottest_Save);
    frame->Call(achievement_Update, 5);
    frame->Call(achievement_Update, 5);
    EXPECT_EQ(Real(global[g::array_Scoreboard][4]), 2);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_EQ(seen.unlocks, 2);
    frame->Call(achievement_Update, 6, 0);
    EXPECT_EQ(Real(global[g::array_Scoreboard][5]), 2);
    EXPECT_EQ(seen.saves, 1);
    EXPECT_FALSE(console.Has("TEST 1"));
    // Signed in to the store service, its statistics not received yet.
    global[g::gog_enabled] = 1;
    global[g::gog_api] = 1;
    global[g::gog_achv_init] = 0;
    frame->Call(achievement_Update, 7);
    EXPECT_TRUE(console.Has("TEST 1"));
    EXPECT_FALSE(console.Has("TEST 2"));
    global[g::gog_achv_init] = 1;
    frame->Call(achievement_Update, 7);
    EXPECT_TRUE(console.Has("TEST 2"));  // the extension is absent: nothing is called
    EXPECT_EQ(seen.saves, 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Boot, GameSpeedSetsTheFrameRateAndRefusesOneBelowHalfAFrame) {
    RunBoot();
    struct Case {
        double multiplier, rate;
    };
    for (Case c : {Case{0.5, 30}, Case{1.5, 90}, Case{1.005, 60.3}, Case{1, 60}}) {
        frame->Call(gameSpeed, c.multiplier);
        EXPECT_DOUBLE_EQ(Real(global[g::ImageGameSpeedMultiplier]), c.multiplier);
        EXPECT_NEAR(Real(frame->self[room_speed]), c.rate, 1e-9) << c.multiplier;
    }
    frame->Call(gameSpeed, 0.5);
    frame->Call(gameSpeed);
    EXPECT_EQ(Real(frame->self[room_speed]), 60);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    for (double bad : {0.0, -1.0, 1.0 / 120}) {
        Error_ClearLast();
        frame->Call(gameSpeed, bad);
        EXPECT_EQ(Real(global[g::ImageGameSpeedMultiplier]), bad);
        EXPECT_EQ(Real(frame->self[room_speed]), 60) << bad;
        EXPECT_NE(std::string(Error_LastText()).find("Trying to set the room speed to a value <= 0."), std::string::npos)
            << bad;
    }
}

TEST_F(Boot, GameModeUtilities) {
    RunBoot();
    // Entering a minigame restarts the room; the same mode again does not.
    RoomChangeCode = kRoomChangeNone;
    global[g::timer_Minigame] = 7;
    frame->Call(minigame_Set, 5);
    EXPECT_EQ(RoomChangeCode, Room_Current);
    EXPECT_EQ(Real(global[g::lives_Minigame]), 1);
    EXPECT_EQ(Real(global[g::timer_Minigame]), 1500);
    RoomChangeCode = kRoomChangeNone;
    global[g::lives_Minigame] = 0;
    frame->Call(minigame_Set, 5);
    EXPECT_EQ(RoomChangeCode, kRoomChangeNone);
    EXPECT_EQ(Real(global[g::lives_Minigame]), 1);
    global[g::timer_Minigame] = 7;
    frame->Call(minigame_Set, 0);
    EXPECT_EQ(Real(global[g::mode_Minigame]), 0);
    EXPECT_EQ(Real(global[g::lives_Minigame]), 4);
    EXPECT_EQ(Real(global[g::timer_Minigame]), 7);
    RoomChangeCode = kRoomChangeNone;

    global[g::ImageGameSpeedMultiplier] = 0.5;
    EXPECT_EQ(Real(frame->Call(imageSpeed_Scale)), 0.5);
    EXPECT_EQ(Real(frame->Call(imageSpeed_Scale, 3)), 1.5);
    global[g::pause_All] = 1;
    EXPECT_EQ(Real(frame->Call(imageSpeed_Scale, 3, 1)), 0);
    EXPECT_EQ(Real(frame->Call(imageSpeed_Scale, 3, 0)), 1.5);

    EXPECT_EQ(Real(frame->Call(convert_ToStageClearIndex)), 0);
    EXPECT_EQ(Real(frame->Call(convert_ToStageClearIndex, 0)), -2);
    EXPECT_EQ(Real(frame->Call(convert_ToStageClearIndex, 3)), 4);

    for (int r : {124, 144, 179}) EXPECT_EQ(Real(frame->Call(isOverworldRoom, r)), 1) << r;
    EXPECT_EQ(Real(frame->Call(isOverworldRoom, 148)), 0);
    Val reference;
    Value_InitRefTyped(reference.get(), REF_ROOM, 163);
    EXPECT_EQ(Real(frame->Call(isOverworldRoom, reference)), 1);
    EXPECT_EQ(Real(frame->Call(isOverworldRoom)), 0);  // the boot room
    const int32_t saved = Room_Current;
    Room_Current = 162;
    EXPECT_EQ(Real(frame->Call(isOverworldRoom)), 1);
    Room_Current = saved;
}

TEST_F(Boot, TheFilesRoutinesArePublishedAsGlobalMethods) {
    // Game start ran the file's top-level code before anything booted.
    Val method = global[g::gameSpeed];
    ASSERT_TRUE(IsMethod(method));
    frame->CallMethod(method, 2);
    EXPECT_EQ(Real(frame->self[room_speed]), 120);
    EXPECT_EQ(Real(global[g::ImageGameSpeedMultiplier]), 2);
    // Every routine of the file, in the file's order, as the file's
    // top-level code published it (before the boot splash ran boot).
    ASSERT_EQ(kPublished.size(), 63u);
    for (size_t i = 0; i < kPublished.size(); ++i) EXPECT_EQ(m_published[i], kPublished[i]) << kPublished[i];
    // Boot later stores the stage flag in the variable that shares a name
    // with a routine.
    RunBoot();
    EXPECT_EQ(Real(global[g::room_JustStarted]), 1);
}

TEST_F(Boot, PreloadReadsEverySlotAndResetsTheSeed) {
    // The save area below this test's data folder.
    iotest::ClearSaveArea();
    SaveArea_SetGameFile((m_dataHome->root() + "/data.win").c_str());
    iotest::SetSaveProject("BootTest", false);
    ASSERT_FALSE(Save_GetPrePend().empty());
    RunBoot();
    global[g::fileSeed] = 5;
    frame->Call(game_Preload);
    EXPECT_EQ(Numbers(global[g::preload_SaveFile]), std::vector<double>(12, 0));
    EXPECT_EQ(Real(global[g::fileSeed]), 10000);
    // A save in the third slot.
    std::filesystem::create_directories(Save_GetPrePend());
    std::ofstream(Save_GetPrePend() + "Save3.save") << "[]";
    frame->Call(game_Preload);
    std::vector<double> expected(12, 0);
    expected[2] = 1;
    EXPECT_EQ(Numbers(global[g::preload_SaveFile]), expected);
}

TEST_F(Boot, TheCallStackIsPrintedDeepestFirstWithoutEntryZero) {
    Rebind stack("debug_get_callstack", ReturnStack);
    seen.stack = frame->Call(fn::array_create, 1);
    seen.stack[0] = "only"_s;
    frame->Call(get_CallStack);
    EXPECT_FALSE(console.Has("CALLSTACK"));
    seen.stack = frame->Call(fn::array_create, 3);
    seen.stack[0] = "zero"_s;
    seen.stack[1] = "one"_s;
    seen.stack[2] = "two"_s;
    frame->Call(get_CallStack);
    const size_t two = console.text.find("  |  CALLSTACK 2  |  two  |  ");
    const size_t one = console.text.find("  |  CALLSTACK 1  |  one  |  ");
    ASSERT_NE(two, std::string::npos) << console.text;
    ASSERT_NE(one, std::string::npos) << console.text;
    EXPECT_LT(two, one);
    EXPECT_FALSE(console.Has("CALLSTACK 0"));
    seen.stack = 4;  // not an array: nothing to print
    console.text.clear();
    frame->Call(get_CallStack);
    EXPECT_FALSE(console.Has("CALLSTACK"));
}

TEST_F(Boot, TheBrowserOpensOnlyWebAddressesAndAlwaysPlaysTheMenuSound) {
    Rebind open("url_open", RecordUrlOpen);
    Swap sound(sound_Menu, boottest_MenuSound);
    const std::vector<std::string> web = {"https://example.com/a?b=c", "http://example.com", "HTTPS://EXAMPLE.COM"};
    const std::vector<std::string> refused = {"file:///etc/passwd", "/usr/bin/xterm", "mailto:a@b.c",
                                              "javascript:alert(1)", "steam://run/1", "httpx://a", ""};
    for (const std::string& url : web) {
        Val text;
        Value_AssignString(text.get(), url.c_str());
        frame->Call(browser_URL, text);
    }
    for (const std::string& url : refused) {
        Val text;
        Value_AssignString(text.get(), url.c_str());
        frame->Call(browser_URL, text);
    }
    frame->Call(browser_URL, 5);
    EXPECT_EQ(seen.opened, web);
    EXPECT_EQ(seen.menuSounds, int(web.size() + refused.size() + 1));
}

}  // namespace
