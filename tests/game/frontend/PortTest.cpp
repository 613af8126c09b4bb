// The platform port controller and the platform scripts, run in-process on
// the game's stand-in package with the boot splash and the input object left
// out: the desktop start and frames with no console or store service
// present, the console save blob's stores, loads and queue, the store and
// console results, achievements, activities and the screenshot object.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

KWL_BUILTIN(ds_queue_head);
KWL_BUILTIN(ds_queue_tail);

namespace {

// ---- console services heard by recorders ----

// The calls the recorders heard, as name(arguments); strings quoted.
std::vector<std::string> g_calls;
// The connected pad slots, and how many slots there are.
std::set<int> g_pads;
int g_padSlots = 0;
// What os_get_info gives as "enter_button_assign".
double g_enterButton = 1;

std::string Describe(const char* name, int argc, RValue* args) {
    std::string call = std::string(name) + "(";
    for (int i = 0; i < argc; ++i) {
        if (i > 0) call += ",";
        kwl::Val v(&args[i]);
        if (IsUndefined(v)) {
            call += "u";
        } else if (IsString(v)) {
            call += std::string("\"") + Value_GetText(v.get()) + "\"";
        } else if (IsNumber(v)) {
            char text[32];
            snprintf(text, sizeof text, "%g", ToReal(v));
            call += text;
        } else {
            call += "?";
        }
    }
    return call + ")";
}

#define RECORDER(name)                                                                  \
    void Rec_##name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) { \
        g_calls.push_back(Describe(#name, argc, args));                                 \
        Value_SetReal(result, -1);                                                      \
    }
RECORDER(psn_unlock_trophy)
RECORDER(psn_post_uds_event)
RECORDER(psn_init_trophy)
RECORDER(psn_init_np_libs)
RECORDER(xboxone_achievements_set_progress)
RECORDER(xboxone_set_rich_presence)
RECORDER(switch_save_data_commit)
RECORDER(window_get_width)
RECORDER(show_message)
RECORDER(xboxone_suspend)

// The Xbox's answers: a suspension under way, the account picker's request
// id, and the pads whose fourth face button was released.
bool g_suspending = false;
std::set<int> g_released;
void Suspending(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetBool(result, g_suspending); }
void AccountPicker(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_calls.push_back(Describe("xboxone_show_account_picker", argc, args));
    Value_SetReal(result, 77);
}
void Released(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_SetBool(result, g_released.count(int(Value_AsReal(&args[0]))) > 0);
}

void PadCount(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, g_padSlots); }
void PadConnected(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_SetBool(result, g_pads.count(int(Value_AsReal(&args[0]))) > 0);
}
void OsInfo(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_SetReal(result, DsMap_CreateFromPairs(1, "enter_button_assign", g_enterButton, nullptr));
}

// A built-in's routine swapped for another while this lives.
struct Rebind {
    Rebind(const char* name, BuiltinRoutine routine) : m_name(name) {
        int32_t id = -1;
        Function_FindIdByName(name, &id);
        Builtin_GetEntry(id, nullptr, &m_saved, nullptr);
        Builtin_Rebind(name, routine);
    }
    ~Rebind() { Builtin_Rebind(m_name, m_saved); }
    Rebind(const Rebind&) = delete;
    Rebind& operator=(const Rebind&) = delete;
    const char* m_name;
    BuiltinRoutine m_saved = nullptr;
};

kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
// A string value of a text known only at run time.
kwl::Val Text(const char* text) {
    RValue r;
    Value_InitString(&r, text);
    kwl::Val v(&r);
    Value_Free(&r);
    return v;
}

// The package with the boot splash and the input object doing nothing: the
// boot room holds a bare port controller (and none of what the writer lays
// in, such as the boot room's player, which would play unbooted). The
// objects batcher and the press-any-button screen do nothing either, so that
// a test can place them, nor does the boot room's title backdrop, whose end
// step reads the window's size (a recorded call) every frame.
game::PackageOptions PortOnly() {
    game::PackageOptions options;
    options.bareRooms = true;
    for (const char* routine :
         {"kwl_Object_oSplashScreen_Create_0", "kwl_Object_oSplashScreen_Other_4", "kwl_Object_oSplashScreen_Step_1",
          "kwl_Object_oSplashScreen_Step_0", "kwl_Object_oSplashScreen_Alarm_0", "kwl_Object_oSplashScreen_Draw_73",
          "kwl_Object_oSplashScreen_Draw_75", "kwl_Object_oInputs_Create_0", "kwl_Object_oInputs_Step_1",
          "kwl_Object_oInstanceBatcher_Objects_Step_0", "kwl_Object_oGUI_PressAnyButton_Step_2",
          "kwl_Object_oCutscene_TitleParallax_Create_0", "kwl_Object_oCutscene_TitleParallax_Step_2"}) {
        options.standIns[routine] = "";
    }
    return options;
}

class Port : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        ASSERT_TRUE(data.ok());
        static const std::vector<uint8_t> package = game::BuildPackage(PortOnly());
        g_calls.clear();
        g_pads.clear();
        g_padSlots = 0;
        g_enterButton = 1;
        Runner_Reset();
        m_package = package;
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        SaveArea_SetGameFile((data.root() + "/data.win").c_str());
        iotest::SetSaveProject("PortTest", false);
        mkdir(Save_GetPrePend().c_str(), 0777);
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        // The recorders go in once the runner has started: starting registers
        // the input built-ins afresh.
        for (auto& [name, routine] :
             std::vector<std::pair<const char*, BuiltinRoutine>>{
                 {"psn_unlock_trophy", Rec_psn_unlock_trophy},
                 {"psn_post_uds_event", Rec_psn_post_uds_event},
                 {"psn_init_trophy", Rec_psn_init_trophy},
                 {"psn_init_np_libs", Rec_psn_init_np_libs},
                 {"xboxone_achievements_set_progress", Rec_xboxone_achievements_set_progress},
                 {"xboxone_set_rich_presence", Rec_xboxone_set_rich_presence},
                 {"switch_save_data_commit", Rec_switch_save_data_commit},
                 {"window_get_width", Rec_window_get_width},
                 {"gamepad_get_device_count", PadCount},
                 {"gamepad_is_connected", PadConnected},
                 {"os_get_info", OsInfo}}) {
            rebinds.push_back(std::make_unique<Rebind>(name, routine));
        }
        frame = std::make_unique<kwl::Frame>("porttest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        gametest::BootWithoutInputAndSettings(*frame);
        global[g::isBonus] = 0;
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText() << console.text.substr(0, 3000);
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        rebinds.clear();
    }

    void Step(int frames = 1) {
        for (int n = 0; n < frames; ++n) DoAStep();
    }
    // Frames until the blob operation in flight has completed (its I/O runs
    // in the background); false when it never does.
    bool StepUntilIdle() {
        for (int n = 0; n < 500; ++n) {
            Step();
            if (!IsTrue(global[g::is_doing_save])) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    kwl::Target Controller() { return frame->Of(Obj(a::portController)); }
    double Size(const kwl::GlobalAt& list) { return ToReal(frame->Call(fn::ds_list_size, global[list])); }
    // A two-element array [name, argument].
    kwl::Val Action(const kwl::Val& name, const kwl::Val& argument) {
        kwl::Val action = frame->Call(fn::array_create, 0);
        frame->Call(fn::array_push, action, name, argument);
        return action;
    }
    // The stored blob file, wherever the save group put it; empty when none.
    std::string BlobFile() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.root())) {
            if (entry.path().filename() == "blob.sav") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
        }
        return "";
    }
    std::string BlobPath() { return Save_GetPrePend() + "CORVANE/blob.sav"; }
    // Posts an asynchronous result of the given other-event number.
    void Post(int subtype, int32_t map) { AsyncEvent_Post(map, subtype); }
    bool Logged(const std::string& line) { return console.Has(line); }

    gametest::TempDataHome data{"kw_port"};
    ConsoleCapture console;
    kwl::GlobalScope global;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    std::vector<std::unique_ptr<Rebind>> rebinds;
    int m_errors = 0;
};

// ---- the desktop ----

TEST_F(Port, TheDesktopStartsWithNoServiceAndNothingWaits) {
    EXPECT_TRUE(Eq(global[g::_platform], "PC"_s));
    EXPECT_TRUE(Eq(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "version"_s), "v.1.004"_s));
    EXPECT_FALSE(IsTrue(global[g::is_doing_save]));
    EXPECT_TRUE(Eq(global[g::saveSystemGroupName_], "CORVANE"_s));
    EXPECT_EQ(Size(g::file_queue), 0);
    EXPECT_FALSE(IsTrue(global[g::steam_enabled]));
    EXPECT_TRUE(IsTrue(global[g::steam_api]));
    EXPECT_TRUE(IsTrue(global[g::gog_enabled]));
    EXPECT_EQ(ToReal(global[g::playing_index]), 0);
    EXPECT_TRUE(Logged("console 3"));
    EXPECT_FALSE(Logged("console 4"));
    // Each platform script's file binds its global to the script.
    for (kwl::Global* script : {&g::portSave, &g::portLoad, &g::achv_unlock, &g::ps5_uds, &g::uds_start_first,
                                        &g::SwitchCheckDevice, &g::doConsoleInit, &g::doXboxBeginStep}) {
        EXPECT_TRUE(IsMethod(global[*script]));
    }

    // No GOG extension answers: the frames go on, nothing is signed in and
    // the desktop neither stores nor loads a blob.
    console.text.clear();
    Step(30);
    EXPECT_FALSE(IsTrue(global[g::gog_api]));
    EXPECT_FALSE(IsTrue(global[g::gog_achv_init]));
    EXPECT_FALSE(IsTrue(global[g::is_doing_save]));
    EXPECT_FALSE(Logged("doing queued action"));
    EXPECT_EQ(BlobFile(), "");
    EXPECT_TRUE(g_calls.empty());

    // A settings save on the desktop writes the file, never the blob.
    frame->Call(settings_Save);
    Step(3);
    EXPECT_EQ(BlobFile(), "");
    EXPECT_TRUE(std::filesystem::exists(Save_GetPrePend() + "Settings.config"));
}

TEST_F(Port, ASecondControllerRemovesItselfAndChangesNoGlobal) {
    kwl::Val queue = global[g::file_queue];
    global[g::_platform] = "PS"_s;
    Rebind message("show_message", Rec_show_message);
    frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::portController));
    EXPECT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::portController))), 1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"show_message(\"PORT CONTROLLER DESTROYED\")"});
    EXPECT_TRUE(Eq(global[g::file_queue], queue));
    EXPECT_TRUE(Eq(global[g::_platform], "PS"_s));
}

// ---- the console save blob ----

TEST_F(Port, StoresDuringAnOperationBecomeOneLaterStore) {
    global[g::_platform] = "PS"_s;
    for (int n = 0; n < 10; ++n) frame->Call(portSave);
    EXPECT_TRUE(IsTrue(global[g::is_doing_save]));
    EXPECT_EQ(Size(g::file_queue), 9);
    // The blob changes after the first store took its content.
    frame->Call(fn::struct_set, global[g::SAVE_DATA_BLOB], "Save1.save"_s, "QQ=="_s);

    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(Logged("SAVED 100%"));
    EXPECT_TRUE(Logged("ERROR: 0"));
    EXPECT_EQ(BlobFile(), std::string("{\"version\":\"v.1.004\"}") + '\0');
    EXPECT_TRUE(g_calls.empty()) << "the commit is the Switch's alone";

    // The next begin step merges the nine into one store of the new content.
    console.text.clear();
    Step();
    EXPECT_EQ(Size(g::file_queue), 0);
    EXPECT_TRUE(Logged("doing queued action: Save"));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(Logged("SAVED 100%"));
    const std::string stored = BlobFile();
    // The runtime writes a struct's members in its member table's order,
    // which follows the names' ids: either order is the same blob.
    EXPECT_TRUE(stored == std::string("{\"Save1.save\":\"QQ==\",\"version\":\"v.1.004\"}") + '\0' ||
                stored == std::string("{\"version\":\"v.1.004\",\"Save1.save\":\"QQ==\"}") + '\0')
        << stored;
    console.text.clear();
    Step(3);
    EXPECT_FALSE(Logged("doing queued action"));
    EXPECT_FALSE(IsTrue(global[g::is_doing_save]));
}

TEST_F(Port, TheQueueDropsRepeatsAndNonActionsAndKeepsOtherActions) {
    global[g::_platform] = "SWITCH"_s;
    kwl::Val queue = global[g::file_queue];
    kwl::Val key = frame->Call(fn::array_create, 0);
    frame->Call(fn::array_push, key, -1, 7);
    frame->Call(fn::ds_list_add, queue, Action("Save"_s, -1));
    frame->Call(fn::ds_list_add, queue, Action("Save"_s, key));  // same key, -1
    frame->Call(fn::ds_list_add, queue, 5);                      // no action
    frame->Call(fn::ds_list_add, queue, Action("Save"_s, 3));    // another key
    frame->Call(fn::ds_list_add, queue, Action("Other"_s, -1));  // another action
    Step();
    EXPECT_TRUE(Logged("doing queued action: Save"));
    ASSERT_EQ(Size(g::file_queue), 2);
    EXPECT_EQ(ToReal(frame->Call(fn::ds_list_find_value, queue, 0)[1]), 3);
    // The store with the other key follows once the first has finished; the
    // Switch commits each finished store.
    ASSERT_TRUE(StepUntilIdle());
    frame->Call(fn::ds_list_add, queue, 9);  // a later non-action is dropped
    Step();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(g_calls, std::vector<std::string>(2, "switch_save_data_commit()"));

    // An action that is not a store stays at the head, printed each frame.
    console.text.clear();
    Step(2);
    EXPECT_EQ(Size(g::file_queue), 1);
    size_t first = console.text.find("doing queued action: Other");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(console.text.find("doing queued action: Other", first + 1), std::string::npos);
    // A head that is no action stalls the queue quietly.
    frame->Call(fn::ds_list_clear, queue);
    frame->Call(fn::ds_list_add, queue, 4);
    console.text.clear();
    Step(2);
    EXPECT_FALSE(Logged("doing queued action"));
    EXPECT_EQ(Size(g::file_queue), 1);
}

TEST_F(Port, AFirstConsoleLoadKeepsTheBlobAndWritesFreshSettings) {
    global[g::_platform] = "PS"_s;
    kwl::Val splash = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oSplashScreen));
    frame->Of(splash)[scene] = -1;
    frame->Call(portLoad);
    EXPECT_TRUE(IsTrue(global[g::is_doing_save]));
    // A store asked for meanwhile waits for the load.
    frame->Call(portSave);
    EXPECT_EQ(Size(g::file_queue), 1);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(Logged("ERROR: 0"));
    EXPECT_TRUE(Logged("11111111111111111"));
    EXPECT_EQ(ToReal(frame->Of(splash)[scene]), 0);
    // No blob yet: the struct stays, and the settings loader stored fresh
    // settings in it, which queued behind the load.
    kwl::Val settings = frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Settings.config"_s);
    EXPECT_TRUE(IsString(settings));
    EXPECT_TRUE(Eq(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "version"_s), "v.1.004"_s));
    ASSERT_GE(Size(g::file_queue), 1);
    Step();
    EXPECT_EQ(Size(g::file_queue), 0);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_NE(BlobFile().find("Settings.config"), std::string::npos);
}

TEST_F(Port, ALoadReplacesTheBlobAndAppliesItsSettings) {
    global[g::_platform] = "PS"_s;
    // Settings written on a console, then the blob stored and forgotten.
    global[g::option_Controls_ControllerFont] = 0;
    global[g::saveFile] = 2;
    frame->Call(settings_Save);
    ASSERT_TRUE(StepUntilIdle());
    const std::string stored = BlobFile();
    ASSERT_NE(stored.find("Settings.config"), std::string::npos);
    global[g::SAVE_DATA_BLOB] = frame->Struct();
    global[g::saveFile] = -1;

    frame->Call(portLoad);
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_TRUE(IsString(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Settings.config"_s)));
    EXPECT_TRUE(Eq(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "version"_s), "v.1.004"_s));
    EXPECT_EQ(ToReal(global[g::saveFile]), 2);
    EXPECT_EQ(Size(g::file_queue), 0) << "a blob with settings is not stored again";
}

TEST_F(Port, AnXboxLoadBringsBackTheSlotAndWakesTheScreens) {
    global[g::_platform] = "XBOX"_s;
    for (auto each : frame->With(Obj(a::portController))) frame->Call(doConsoleInit);
    global[g::saveFile] = 0;
    kwl::Val card = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oFileSelect));
    kwl::Val press = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oGUI_PressAnyButton));
    kwl::Val batcher = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oInstanceBatcher_Objects));
    kwl::Val splash = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oSplashScreen));
    frame->Of(splash)[scene] = -1;
    frame->Of(card)[timeFormat] = 0;
    frame->Of(press)[xbox_delay] = 0;
    frame->Of(batcher)[xblLOAD] = 0;
    frame->Call(portLoad);
    for (int n = 0; n < 500 && Ne(frame->Of(card)[timeFormat], -1); ++n) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ToReal(frame->Of(card)[timeFormat]), -1);
    EXPECT_EQ(ToReal(frame->Of(press)[xbox_delay]), 1);
    EXPECT_EQ(ToReal(frame->Of(splash)[scene]), -1) << "the Xbox's splash does not wait for the load";
    // The slot was written back into the blob, with fresh settings beside it.
    EXPECT_TRUE(IsString(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Save1.save"_s)));
    EXPECT_TRUE(IsString(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Settings.config"_s)));
    // Alarm 0 tells the objects batcher a step later.
    Step(2);
    EXPECT_EQ(ToReal(frame->Of(batcher)[xblLOAD]), 1);
    ASSERT_TRUE(StepUntilIdle());
    Step();
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_NE(BlobFile().find("Save1.save"), std::string::npos);
}

TEST_F(Port, ForeignSaveAndLoadResultsAreOnlyLogged) {
    global[g::_platform] = "PS"_s;
    global[g::is_doing_save] = true;
    // An audio group's completion: no id.
    Post(72, DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", 1.0, nullptr));
    // An id no request holds.
    Post(72, DsMap_CreateFromPairs(1, "id", 9999.0, nullptr));
    Step();
    size_t first = console.text.find("undefined save sync");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(console.text.find("undefined save sync", first + 1), std::string::npos);
    EXPECT_TRUE(IsTrue(global[g::is_doing_save]));
    global[g::is_doing_save] = false;
}

// ---- store and console results ----

TEST_F(Port, GogResultsSwitchTheAchievementPathOn) {
    // While GOG is off nothing is taken.
    global[g::gog_enabled] = false;
    Post(70, DsMap_CreateFromPairs(1, "type", 0.0, "GOG_User_SignIn", nullptr));
    Step();
    EXPECT_FALSE(IsTrue(global[g::gog_api]));
    EXPECT_FALSE(Logged("SIGNED IN 1"));

    global[g::gog_enabled] = true;
    Post(70, DsMap_CreateFromPairs(2, "type", 0.0, "GOG_User_SignIn", "error", 0.0, "late", nullptr));
    Post(70, DsMap_CreateFromPairs(2, "type", 0.0, "GOG_Stats_RequestUserStatsAndAchievements", "error", 0.0,
                                   "no stats", nullptr));
    Step();
    EXPECT_TRUE(Logged("SIGNED IN 1"));
    EXPECT_TRUE(IsTrue(global[g::gog_api]));
    EXPECT_TRUE(Logged("no stats"));
    EXPECT_FALSE(IsTrue(global[g::gog_achv_init]));

    Post(70, DsMap_CreateFromPairs(1, "type", 0.0, "GOG_Stats_RequestUserStatsAndAchievements", nullptr));
    Post(70, DsMap_CreateFromPairs(1, "type", 0.0, "GOG_Stats_StoreStatsAndAchievements", nullptr));
    Step();
    EXPECT_TRUE(Logged("RequestUserStatsAndAchievements SUCCESS"));
    EXPECT_TRUE(Logged("StoreStatsAndAchievements SUCCESS"));
    EXPECT_TRUE(IsTrue(global[g::gog_achv_init]));

    // With the path on, an award reaches the absent extension harmlessly and
    // is marked on the scoreboard.
    global[g::array_Scoreboard][4] = 0;
    frame->Call(achievement_Update, 5, 0);
    EXPECT_EQ(ToReal(global[g::array_Scoreboard][4]), 2);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Port, SystemNoticesReachOnlyThePlayStation) {
    auto discovered = [] {
        return DsMap_CreateFromPairs(2, "event_type", 0.0, "gamepad discovered", "pad_index", 3.0, nullptr);
    };
    Post(75, discovered());
    Step();
    EXPECT_TRUE(g_calls.empty());
    global[g::_platform] = "PS"_s;
    Post(75, discovered());
    Post(75, DsMap_CreateFromPairs(3, "event_type", 0.0, "game_intent", "intent_type", 0.0, "launchActivity",
                                   "intent_data", 0.0, "{\"activityId\":\"MainGame\"}", nullptr));
    Step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"psn_init_trophy(3)"});
    EXPECT_FALSE(Logged("Game intent")) << "intents are the PlayStation 5's";
}

TEST_F(Port, TheAccountPickerAnswerBindsTheXboxUser) {
    global[g::_platform] = "XBOX"_s;
    Controller()[async_event_id] = 41;
    Controller()[showing_account_picker] = true;
    Controller()[didsettings] = 0;
    Controller()[temp_pad_index] = 5;
    // A foreign dialog's answer is ignored.
    Post(63, DsMap_CreateFromPairs(2, "id", 40.0, nullptr, "user", 7.0, nullptr));
    Step();
    EXPECT_TRUE(IsTrue(Controller()[showing_account_picker]));

    Post(63, DsMap_CreateFromPairs(3, "id", 41.0, nullptr, "user", 7.0, nullptr, "padindex", 2.0, nullptr));
    Step();
    EXPECT_FALSE(IsTrue(Controller()[showing_account_picker]));
    EXPECT_EQ(ToReal(global[g::playing_index]), 2);
    EXPECT_EQ(ToReal(global[g::xbox_user_id]), 7);
    EXPECT_EQ(g_calls, std::vector<std::string>{"xboxone_set_rich_presence(7,1,\"mainGame\")"});
    // Outside the title room no load starts and the sign-in state stays.
    EXPECT_EQ(ToReal(Controller()[didsettings]), 0);
    EXPECT_FALSE(IsTrue(global[g::is_doing_save]));

    // Without a user the press may be taken again.
    Post(63, DsMap_CreateFromPairs(2, "id", 41.0, nullptr, "user", 0.0, nullptr));
    Step();
    EXPECT_EQ(ToReal(Controller()[async_event_id]), -2);
}

TEST_F(Port, TheXboxKeepsAUserBoundToThePadThatPlays) {
    Rebind suspending("xboxone_is_suspending", Suspending);
    Rebind suspend("xboxone_suspend", Rec_xboxone_suspend);
    Rebind picker("xboxone_show_account_picker", AccountPicker);
    Rebind released("gamepad_button_check_released", Released);
    g_suspending = true;
    g_released.clear();
    global[g::_platform] = "XBOX"_s;
    for (auto each : frame->With(Obj(a::portController))) frame->Call(doConsoleInit);
    g_padSlots = 3;
    g_pads = {1, 2};
    auto beginStep = [&] {
        g_calls.clear();
        for (auto each : frame->With(Obj(a::portController))) frame->Call(doXboxBeginStep);
    };
    // In the boot room only a suspension is looked after.
    beginStep();
    EXPECT_EQ(g_calls, std::vector<std::string>{"xboxone_suspend()"});

    // In the title room, without the press-any-button screen: a release of
    // the fourth face button forgets the user, and the picker opens for the
    // first connected pad alone.
    Room_End(false);
    Room_Start(a::sTitle, false);
    Room_Current = a::sTitle;
    frame->Call(fn::instance_destroy, Obj(a::oGUI_PressAnyButton));  // the room places one
    g_suspending = false;
    global[g::xbox_user_id] = 5;
    g_released = {2};
    beginStep();
    EXPECT_EQ(ToReal(global[g::xbox_user_id]), -1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"xboxone_show_account_picker(1,0)"});
    EXPECT_EQ(ToReal(Controller()[async_event_id]), 77);
    EXPECT_TRUE(IsTrue(Controller()[showing_account_picker]));
    // While the picker is open nothing else runs.
    g_suspending = true;
    beginStep();
    EXPECT_EQ(g_calls, std::vector<std::string>{"xboxone_suspend()"});
}

// ---- achievements and activities ----

TEST_F(Port, AnAchievementReachesEachConsoleItsOwnWay) {
    g_padSlots = 3;
    g_pads = {0, 2};
    struct Case {
        const char* platform;
        bool ps5;
        std::vector<std::string> calls;
        int queued;
    };
    const Case cases[] = {
        {"PC", false, {}, 0},
        {"SWITCH", false, {}, 0},
        {"XBOX", false, {"xboxone_achievements_set_progress(-1,\"35\",100)"}, 0},
        {"PS", false, {"psn_unlock_trophy(0,35)", "psn_unlock_trophy(2,35)"}, 0},
        {"PS", true, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.ps5 ? " 5" : ""));
        g_calls.clear();
        global[g::_platform] = Text(c.platform);
        global[g::xbox_user_id] = -1;
        global[g::_enablePS5] = c.ps5;
        global[g::current_PS5_activations] = frame->Call(fn::ds_queue_create);
        global[g::current_PS5_activations_NAMES] = frame->Call(fn::ds_queue_create);
        frame->Call(achv_unlock, 1);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(ToReal(frame->Call(fn::ds_queue_size, global[g::current_PS5_activations])), c.queued);
        EXPECT_EQ(ToReal(frame->Call(fn::ds_queue_size, global[g::current_PS5_activations_NAMES])), c.queued);
    }
    // Achievement 35 is award 1.
    g_calls.clear();
    global[g::_platform] = "XBOX"_s;
    frame->Call(achv_unlock, 35);
    EXPECT_EQ(g_calls, std::vector<std::string>{"xboxone_achievements_set_progress(-1,\"1\",100)"});
    global[g::_platform] = "PC"_s;
}

// The PlayStation 5 path, switched on by hand (this game never turns it on).
class Ps5 : public Port {
protected:
    void SetUp() override {
        Port::SetUp();
        if (HasFatalFailure()) return;
        global[g::_platform] = "PS"_s;
        global[g::_enablePS5] = true;
        Controller()[is_currently_pending_PS5] = false;
        g_padSlots = 2;
        g_pads = {0, 1};
        Clear();
    }
    void Clear() {
        global[g::current_PS5_activations] = frame->Call(fn::ds_queue_create);
        global[g::current_PS5_activations_NAMES] = frame->Call(fn::ds_queue_create);
    }
    double Queued() { return ToReal(frame->Call(fn::ds_queue_size, global[g::current_PS5_activations_NAMES])); }
    // The next queued pair: the name as "kind pad", the map's keys sorted.
    std::string Take(std::vector<std::string>* keys = nullptr) {
        kwl::Val name = frame->Call(fn::ds_queue_dequeue, global[g::current_PS5_activations_NAMES]);
        kwl::Val map = frame->Call(fn::ds_queue_dequeue, global[g::current_PS5_activations]);
        if (keys != nullptr) {
            keys->clear();
            for (const char* key : {"activityId", "outcome", "score", "mode", "availableActivities",
                                    "unavailableActivities", "completedActivities", "inProgressActivities"}) {
                if (IsTrue(frame->Call(fn::ds_map_exists, map, Text(key)))) keys->push_back(key);
            }
        }
        kwl::Val kind = name[0];
        kwl::Val pad = name[1];
        return std::string(Value_GetText(kind.get())) + " " + Value_GetText(pad.get());
    }
};

TEST_F(Ps5, ActivityEventsQueueOneMapPerConnectedPad) {
    using Keys = std::vector<std::string>;
    struct Case {
        std::vector<kwl::Val> args;
        const char* kind;  // null: nothing queued
        Keys keys;
    };
    const Case cases[] = {
        {{"start"_s, "MainGame"_s, -1, -1}, "activityStart", {"activityId"}},
        {{"end"_s, "MainGame"_s, "completed"_s, -1}, "activityEnd", {"activityId", "outcome"}},
        {{"end2"_s, "MainGame"_s, 5, 9}, "activityEndScore", {"activityId", "outcome", "score"}},
        {{"change"_s, "full"_s, -1, -1}, "activityAvailabilityChange", {"mode"}},
        // Two arguments only: the missing third is undefined, not -1.
        {{"change"_s, "full"_s, -1}, "activityAvailabilityChange", {"mode", "unavailableActivities"}},
        {{"terminate"_s, -1, -1, -1}, "activityTerminate", {}},
        {{"resume"_s, "MainGame"_s, -1, "x"_s}, "activityResume", {"activityId", "inProgressActivities"}},
        {{"bogus"_s, 1, 2, 3}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Value_GetText(c.args[0].get()));
        Clear();
        if (c.args.size() == 3) {
            frame->Call(ps5_uds, c.args[0], c.args[1], c.args[2]);
        } else {
            frame->Call(ps5_uds, c.args[0], c.args[1], c.args[2], c.args[3]);
        }
        if (c.kind == nullptr) {
            EXPECT_EQ(Queued(), 0);
            continue;
        }
        ASSERT_EQ(Queued(), 2);
        Keys keys;
        EXPECT_EQ(Take(&keys), std::string(c.kind) + " 0");
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(Take(&keys), std::string(c.kind) + " 1");
        EXPECT_EQ(keys, c.keys);
    }
    // "end2" scores the outcome's argument.
    Clear();
    frame->Call(ps5_uds, "end2"_s, "MainGame"_s, 5, 9);
    kwl::Val map = frame->Call(ds_queue_head, global[g::current_PS5_activations]);
    EXPECT_EQ(ToReal(frame->Call(fn::ds_map_find_value, map, "score"_s)), 5);
    // Without the PlayStation 5 mode, or with no pad, nothing is queued.
    Clear();
    g_pads.clear();
    frame->Call(uds_start_first);
    EXPECT_EQ(Queued(), 0);
    g_pads = {1};
    global[g::_enablePS5] = false;
    frame->Call(ps5_uds, "start"_s, "MainGame"_s, -1, -1);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(Ps5, ANewFileRestartsTheMainActivity) {
    g_pads = {1};
    frame->Call(uds_start_first);
    ASSERT_EQ(Queued(), 3);
    std::vector<std::string> keys;
    EXPECT_EQ(Take(&keys), "activityTerminate 1");
    EXPECT_EQ(Take(&keys), "activityAvailabilityChange 1");
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "availableActivities", "unavailableActivities"}));
    EXPECT_EQ(Take(&keys), "activityStart 1");
}

TEST_F(Ps5, QueuedEntriesArePostedOneEveryTenSteps) {
    g_pads = {0};
    frame->Call(achv_unlock, 2);
    frame->Call(ps5_uds, "start"_s, "MainGame"_s, -1, -1);
    kwl::Val payload = frame->Call(ds_queue_tail, global[g::current_PS5_activations]);
    ASSERT_EQ(Queued(), 2);
    Step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"psn_unlock_trophy(0,34)"});
    EXPECT_TRUE(IsTrue(Controller()[is_currently_pending_PS5]));
    Step(9);
    EXPECT_EQ(g_calls.size(), 1u);
    Step();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].rfind("psn_post_uds_event(0,\"activityStart\",", 0), 0u) << g_calls[1];
    EXPECT_FALSE(IsTrue(Controller()[is_currently_pending_PS5]));
    // The posted event's map is gone; the queue is empty and stays quiet.
    EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, payload, 1)));
    Step(12);
    EXPECT_EQ(g_calls.size(), 2u);
}

// ---- console start-up and the Switch's device check ----

TEST_F(Port, ConsoleStartUpSetsEachConsolesServices) {
    auto init = [&](const char* platform) {
        g_calls.clear();
        global[g::_platform] = Text(platform);
        for (auto each : frame->With(Obj(a::portController))) frame->Call(doConsoleInit);
    };
    g_enterButton = 0;
    init("PS");
    EXPECT_TRUE(Eq(global[g::ps4_accept_button], "circle"_s));
    EXPECT_FALSE(IsTrue(global[g::_enablePS5]));
    EXPECT_EQ(g_calls, std::vector<std::string>{"psn_init_np_libs(\"\",\"\",\"\")"});
    EXPECT_TRUE(Logged("console 8"));
    g_enterButton = 1;
    init("PS");
    EXPECT_TRUE(Eq(global[g::ps4_accept_button], "cross"_s));

    init("XBOX");
    EXPECT_EQ(ToReal(global[g::xbox_user_id]), -1);
    EXPECT_EQ(ToReal(Controller()[async_event_id]), -1);
    EXPECT_EQ(ToReal(Controller()[temp_pad_index]), -1);
    EXPECT_FALSE(IsTrue(Controller()[showing_account_picker]));
    init("SWITCH");
    EXPECT_EQ(ToReal(global[g::_handheld_clone]), -1);
    EXPECT_FALSE(IsTrue(global[g::_handheld_attached]));
    EXPECT_TRUE(g_calls.empty());
    global[g::_platform] = "PC"_s;
}

std::set<int> g_leftJoycon, g_rightJoycon;
std::string g_description;
void LeftJoycon(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_calls.push_back(Describe("left", argc, args));
    Value_SetBool(result, g_leftJoycon.count(int(Value_AsReal(&args[0]))) > 0);
}
void RightJoycon(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_calls.push_back(Describe("right", argc, args));
    Value_SetBool(result, g_rightJoycon.count(int(Value_AsReal(&args[0]))) > 0);
}
void PadDescription(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_Free(result);
    Value_InitString(result, g_description.c_str());
}

TEST_F(Port, OnlyTheSwitchChecksItsControllers) {
    Rebind left("switch_controller_joycon_left_connected", LeftJoycon);
    Rebind right("switch_controller_joycon_right_connected", RightJoycon);
    Rebind description("gamepad_get_description", PadDescription);
    for (const char* platform : {"PC", "PS", "XBOX"}) {
        global[g::_platform] = Text(platform);
        EXPECT_TRUE(IsTrue(frame->Call(SwitchCheckDevice, 0)));
    }
    EXPECT_TRUE(g_calls.empty());
    global[g::_platform] = "SWITCH"_s;
    struct Case {
        std::set<int> left, right, pads;
        const char* description;
        bool usable;
    };
    const Case cases[] = {
        {{0}, {}, {}, "", false},
        {{0}, {0}, {}, "", true},
        {{}, {}, {0}, "Pro Controller", true},
        {{}, {}, {0}, "pro controller", false},
        {{}, {}, {}, "Pro Controller", false},
    };
    for (const Case& c : cases) {
        g_leftJoycon = c.left;
        g_rightJoycon = c.right;
        g_pads = c.pads;
        g_padSlots = 1;
        g_description = c.description;
        EXPECT_EQ(IsTrue(frame->Call(SwitchCheckDevice, 0)), c.usable) << c.description;
    }
    // The right Joy-Con is asked only after the left one answered.
    g_calls.clear();
    g_leftJoycon.clear();
    frame->Call(SwitchCheckDevice, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"left(0)"});
    global[g::_platform] = "PC"_s;
}

// ---- the screenshot object ----

TEST_F(Port, TheScreenshotObjectNeverCapturesWithoutSteam) {
    kwl::Val shot = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oScreenshot));
    EXPECT_TRUE(Eq(frame->Of(shot)[screenshotFile], "screenshot.png"_s));
    for (auto each : frame->With(shot)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_EQ(ToReal(frame->Of(shot)[depth]), -1000);
    // Steam off: nothing is asked. Steam on but no extension answering: the
    // query never equals true, so nothing is captured either.
    for (bool steam : {false, true}) {
        global[g::steam_enabled] = steam;
        for (auto each : frame->With(shot)) frame->Call(fn::event_perform, 8, 75);
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(std::filesystem::exists(Save_GetPrePend() + "screenshot.png"));
}

}  // namespace
