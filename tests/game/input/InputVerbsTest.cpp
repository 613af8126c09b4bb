// The input library's core, run in-process on the game's stand-in package:
// initialisation reads its controller files from a temporary game folder and
// builds its tables; the controller object appears on the first frame and
// ticks the library's clock; bad settings are reported with their texts; the
// CSV reader and the library's JSON writer; export then import round-trips
// the library's settings.
#include <gtest/gtest.h>

#include "tests/io/FileTestArea.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/input_verbs/__input_validate_macros.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Object.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Gamepad.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/OsPause.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/VirtualPads.h"

// A library routine the tests hand around as a method value.
RValue* kwl_Script___input_trace(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

namespace {

using game::assets::input_controller_object;
using game::assets::rmBoot;

// The controller files the library looks for, as the game's folder holds
// them; each CSV has a row of one cell and a line of commas among its rows.
constexpr const char* kTypes =
    "XBox360Controller,045e028e\n"
    "PS5Controller\n"
    ",,,\n"
    "\n"
    "SwitchProController,057e2009\r\n";
constexpr const char* kBlocklist =
    "linux,vid+pid,28de1142\n"
    "windows\n"
    "windows,description contains,virtual\n";
constexpr const char* kSdl =
    "# a comment\n"
    "03000000de280000ff11000001000000,Steam Virtual Gamepad,a:b0,b:b1,platform:Linux,\n";

class InputVerbs : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
    }
    void TearDown() override {
        if (m_devices) {
            IO_Shutdown();
            g_InputServices = m_services;
        }
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        FileTestArea::TearDown();
    }

    // Loads the game's package (the library initialises as it loads) and
    // starts the boot room.
    void Start() {
        // The rooms hold what the table places alone: the boot room's
        // player, whose set-up and input reads would come into the library's
        // counts, stays out.
        static const std::vector<uint8_t> package = [] {
            game::PackageOptions bare;
            bare.bareRooms = true;
            return game::BuildPackage(bare);
        }();
        m_package = package;
        Runner_Reset();
        // A game starts with no key or button held, as a new process does:
        // an earlier case may have left one down.
        IO_ClearKeyboard();
        IO_ClearMouseDevice(0);
        // Statics made by an earlier load name their classes by that
        // package's texts: a load in the same program starts without them.
        Call_ResetStatics();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        Room_Start(rmBoot, true);
        g_ErrorsThrow = true;
    }

    // The devices read from the runner's input layer alone (no window), as
    // the messages the test sends leave them.
    void UseDevices() {
        m_services = g_InputServices;
        m_devices = true;
        g_InputServices = InputServices{};
        IO_Init(nullptr, false, false);
        IO_Poll();
    }

    // The library global state, through a frame of the test's own.
    kwl::Val State() { return frame().Call(input_global_); }
    kwl::Frame& frame() {
        if (!m_frame) m_frame = std::make_unique<kwl::Frame>("InputVerbsTest", nullptr, nullptr);
        return *m_frame;
    }
    void TearDownFrame() { m_frame.reset(); }

    static std::string Text(const kwl::Val& v) {
        return Value_Kind(v.get()) == VALUE_STRING ? Value_GetText(v.get()) : "<not a string>";
    }
    static double Real(const kwl::Val& v) { return Value_ToReal(v.get()); }
    static kwl::Val String(const std::string& text) {
        RValue raw;
        Value_InitString(&raw, text.c_str());
        kwl::Val v(&raw);
        Value_Free(&raw);
        return v;
    }

    // The message of the runtime error `run` raises ("" when none).
    template <class F>
    static std::string ErrorOf(F run) {
        try {
            run();
        } catch (ZBKWLException& e) {
            RValue* message = e.GetValue()->obj->FindVarByName("message");
            return message != nullptr && Value_Kind(message) == VALUE_STRING ? Value_GetText(message) : "<no message>";
        }
        return "";
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    InputServices m_services;
    bool m_devices = false;
};

std::vector<std::vector<std::string>> Rows(const kwl::Val& table) {
    std::vector<std::vector<std::string>> rows;
    const RValue* t = table.get();
    if (Value_Kind(t) != VALUE_ARRAY) return rows;
    for (int32_t r = 0; r < t->arr->length; ++r) {
        std::vector<std::string> cells;
        const RValue* row = &t->arr->elements[r];
        for (int32_t c = 0; Value_Kind(row) == VALUE_ARRAY && c < row->arr->length; ++c) {
            cells.push_back(Value_GetText(&row->arr->elements[c]));
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(InputVerbs, InitialisationReadsTheControllerFilesAndBuildsItsTables) {
    WriteFile(bundle + "/controllertypes.csv", kTypes);
    WriteFile(bundle + "/controllerblacklist.csv", kBlocklist);
    WriteFile(bundle + "/sdl2.txt", kSdl);
    Start();
    kwl::Val state = State();

    // Controller types (a raw type, then its keys): the good rows; the row of
    // one cell and the line of commas skipped without a word on the console;
    // the carriage return stays on its cell.
    kwl::Val types = state[raw_type_dictionary_];
    EXPECT_EQ(Text(types[Member("045e028e"_s)]), "XBox360Controller");
    EXPECT_EQ(Text(types[Member("057e2009\r"_s)]), "SwitchProController");
    EXPECT_EQ(Real(frame().Call(fn::array_length, frame().Call(fn::variable_struct_get_names, types))), 2.0);
    EXPECT_FALSE(console.Has("controllertypes.csv")) << console.text;
    EXPECT_TRUE(console.Has("Input: controllerblacklist.csv row 2 has too few cells, skipped"));
    EXPECT_EQ(Text(state[blacklist_dictionary_][Member("windows"_s)][Member("description contains"_s)][0]), "virtual");
    EXPECT_TRUE(IsTrue(state[blacklist_dictionary_][Member("linux"_s)][Member("vid+pid"_s)][Member("28de1142"_s)]));
    kwl::Val mapping = state[sdl2_database_][by_guid][Member("03000000de280000ff11000001000000"_s)];
    EXPECT_EQ(Text(mapping[1]), "Steam Virtual Gamepad");

    // Key names, ignored keys, the SDL names and the light patterns.
    kwl::Val keys = state[key_name_dict_];
    EXPECT_EQ(Text(keys[Member("10"_s)]), "enter");
    EXPECT_EQ(Text(keys[Member("112"_s)]), "f1");
    EXPECT_EQ(Text(keys[Member("124"_s)]), "f13");
    EXPECT_EQ(Text(keys[Member("143"_s)]), "f32");
    EXPECT_EQ(Text(keys[Member("226"_s)]), "<");
    EXPECT_EQ(Text(keys[Member("105"_s)]), "numpad 9");
    EXPECT_EQ(Text(keys[Member("220"_s)]), "\\");
    EXPECT_EQ(Real(frame().Call(fn::array_length, frame().Call(fn::variable_struct_get_names, keys))), 94.0);
    EXPECT_EQ(Real(frame().Call(fn::array_length, frame().Call(fn::variable_struct_get_names, state[ignore_key_dict_]))), 39.0);
    EXPECT_EQ(Real(state[sdl2_look_up_table_][guide]), 32799.0);
    EXPECT_EQ(Real(state[sdl2_look_up_table_][back]), 32777.0);
    kwl::Val ps5Player1 = state[gamepad_led_pattern_dict_][ps5][0];
    EXPECT_FALSE(IsTrue(ps5Player1[0]));
    EXPECT_TRUE(IsTrue(ps5Player1[2]));
    EXPECT_EQ(Real(frame().Call(fn::array_length, state[gamepad_led_pattern_dict_][switch_])), 8.0);

    // Players, sources and the clock before the first tick.
    EXPECT_EQ(Real(state[players_][1][names::index_]), 1.0);
    kwl::Val mouse = state[source_mouse_];
    kwl::Val keyboard = state[source_keyboard_];
    EXPECT_EQ(mouse.get()->obj, keyboard.get()->obj);
    EXPECT_EQ(Text(state[source_gamepad_][11][name_]), "gamepad 11");
    EXPECT_EQ(Real(frame().Call(input_get_time_)), 0.0);
    EXPECT_EQ(Real(frame().Call(input_get_previous_time_)), -1.0);
    EXPECT_TRUE(Eq(state[source_mode_], 2));
    // A second initialisation does nothing.
    EXPECT_TRUE(IsUndefined(frame().Call(input_initialize_)));
    TearDownFrame();
}

TEST_F(InputVerbs, MissingControllerFilesLeaveEmptyTables) {
    Start();
    kwl::Val state = State();
    EXPECT_TRUE(IsStruct(state[raw_type_dictionary_]));
    EXPECT_EQ(Real(frame().Call(fn::array_length, frame().Call(fn::variable_struct_get_names, state[raw_type_dictionary_]))), 0.0);
    EXPECT_FALSE(console.Has("too few cells"));
    TearDownFrame();
}

TEST_F(InputVerbs, TheControllerAppearsOnTheFirstFrameAndTicksTheClock) {
    Start();
    DoAStep();  // the watchdog creates the controller
    kwl::Frame& f = frame();
    EXPECT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 1.0);
    EXPECT_EQ(Real(f.Of(input_controller_object)[depth]), 16001.0);
    EXPECT_TRUE(IsTrue(f.Of(input_controller_object)[persistent]));
    kwl::Val state = State();
    EXPECT_TRUE(Eq(state[source_mode_], 0));  // set by the controller's creation
    EXPECT_EQ(Real(state[frame_]), 0.0);
    DoAStep();
    DoAStep();
    EXPECT_EQ(Real(state[frame_]), 2.0);
    EXPECT_EQ(Real(frame().Call(input_get_time_)), 2.0);
    EXPECT_EQ(Real(frame().Call(input_get_previous_time_)), 1.0);
    EXPECT_FALSE(IsTrue(state[cleared_]));

    // A destroyed controller comes back on the next frame, at its depth.
    f.Call(fn::instance_destroy, input_controller_object);
    DoAStep();
    EXPECT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 1.0);
    EXPECT_EQ(Real(f.Of(input_controller_object)[depth]), 16001.0);
    // Moved off its depth: put back on the next frame.
    f.Of(input_controller_object)[depth] = 5;
    DoAStep();
    EXPECT_EQ(Real(f.Of(input_controller_object)[depth]), 16001.0);
    // Deactivated: activated again, not made a second time; made
    // non-persistent: persistent again.
    f.Call(fn::instance_deactivate_object, input_controller_object);
    DoAStep();
    EXPECT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 1.0);
    f.Of(input_controller_object)[persistent] = false;
    DoAStep();
    EXPECT_TRUE(IsTrue(f.Of(input_controller_object)[persistent]));

    // A restart clears all input; the restart is seen at the current time.
    frame().Call(input_restart_);
    EXPECT_TRUE(IsTrue(state[cleared_]));
    EXPECT_TRUE(IsTrue(frame().Call(input_restart_get_)));
    // Within a second of the restart every tick clears all input again;
    // once the second has passed, input flows.
    DoAStep();
    EXPECT_TRUE(IsTrue(state[cleared_]));
    state[restart_time_] = state[current_time_] - 1000;
    DoAStep();
    EXPECT_FALSE(IsTrue(state[cleared_]));

    // A second controller made by hand reports itself and goes.
    const std::string error = ErrorOf([&] { frame().Call(fn::instance_create_depth, 0, 0, 0, input_controller_object); });
    EXPECT_EQ(error,
              "Zurer 6.2.5:\nMore than one instance of input_controller_object has been created\n"
              "Please ensure that input_controller_object is never manually created\n ");
    TearDownFrame();
}

// A game restart ends the game (the controller's game-end event restarts
// the library), destroys its instances and time sources and starts it again
// with the library's state kept. The library's next call brings its
// controller back on the following frame, which starts ticking again.
TEST_F(InputVerbs, AGameRestartBringsTheControllerBack) {
    Start();
    DoAStep();
    kwl::Frame& f = frame();
    ASSERT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 1.0);
    kwl::Val state = State();
    DoAStep();
    const double frameBefore = Real(state[frame_]);

    f.Call(fn::game_restart);
    ASSERT_FALSE(MainLoop_HandleRoomChange());
    EXPECT_EQ(Real(state[restart_time_]), Real(state[current_time_]));  // the game-end event ran
    EXPECT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 0.0);

    // The game's code asks the library for something, as its objects do
    // every frame; the frame after brings the controller back.
    State();
    DoAStep();
    EXPECT_EQ(Real(f.Call(fn::instance_number, input_controller_object)), 1.0);
    EXPECT_EQ(Real(f.Of(input_controller_object)[depth]), 16001.0);
    EXPECT_TRUE(Eq(state[source_mode_], 0));
    DoAStep();
    EXPECT_EQ(Real(state[frame_]), frameBefore + 1);
    TearDownFrame();
}

TEST_F(InputVerbs, TheGamesSettingsPassAndABadSettingIsReportedWithItsText) {
    Start();
    EXPECT_EQ(ErrorOf([&] { frame().Call(input_validate_macros_); }), "");

    {
        // The check's frame ends before the test's own: frames leave in the
        // order opposite to the one they entered in.
        InputValidateMacros v;
        v.EnterEvent("InputVerbsTest", nullptr, nullptr);
        const std::string head = "Zurer 6.2.5:\n";
        struct Case {
            std::function<void()> check;
            std::string message;  // "" when the value passes
        };
        const Case cases[] = {
            {[&] { v.Flag("INPUT_PC_KEYBOARD"_s, 1); }, "INPUT_PC_KEYBOARD must be either <true> or <false>"},
            {[&] { v.Flag("INPUT_PC_KEYBOARD"_s, false); }, ""},
            {[&] { v.NumberFrom("INPUT_BINDING_SCAN_TIMEOUT"_s, 999, 1000); },
             "INPUT_BINDING_SCAN_TIMEOUT must be a number that is greater than or equal to 1000"},
            {[&] { v.NumberFrom("INPUT_BINDING_SCAN_TIMEOUT"_s, 1000, 1000); }, ""},
            {[&] { v.Count("INPUT_MAX_PLAYERS"_s, 1.5); }, "INPUT_MAX_PLAYERS must be an integer that is greater than or equal to 1"},
            {[&] { v.Count("INPUT_MAX_PLAYERS"_s, 0); }, "INPUT_MAX_PLAYERS must be an integer that is greater than or equal to 1"},
            {[&] { v.Number("INPUT_GYRO_DEFAULT_SENSITIVITY_X"_s, "2"_s); }, "INPUT_GYRO_DEFAULT_SENSITIVITY_X must be a number"},
            {[&] { v.Positive("INPUT_CURSOR_START_SPEED"_s, 0); }, "INPUT_CURSOR_START_SPEED must be a number that is greater than 0"},
            {[&] { v.Strength("INPUT_VIBRATION_DEFAULT_STRENGTH"_s, 0); }, ""},
            {[&] { v.Strength("INPUT_VIBRATION_DEFAULT_STRENGTH"_s, 1); }, ""},
            {[&] { v.Strength("INPUT_VIBRATION_DEFAULT_STRENGTH"_s, 1.5); },
             "INPUT_VIBRATION_DEFAULT_STRENGTH must be a number between 0.0 and 1.0 (inclusive)"},
            {[&] { v.OptionalName("INPUT_SDL2_DATABASE_PATH"_s, undefined); }, ""},
            {[&] { v.OptionalName("INPUT_SDL2_DATABASE_PATH"_s, 3); }, "INPUT_SDL2_DATABASE_PATH must be a string or <undefined>"},
            {[&] { v.OptionalProfile("INPUT_AUTO_PROFILE_FOR_GAMEPAD"_s, 3); },
             "INPUT_AUTO_PROFILE_FOR_GAMEPAD must be a string (or <undefined> if the profile is to be unavailable)"},
            {[&] { v.AxisThresholds(0.3, 1.2); },
             "INPUT_DEFAULT_AXIS_MAX_THRESHOLD must be a number less than or equal to 1, and greater than INPUT_DEFAULT_AXIS_MIN_THRESHOLD"},
            {[&] { v.TriggerThresholds(-0.1, 1); },
             "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD"},
            {[&] { v.VirtualThresholds(100, 50); },
             "INPUT_VIRTUAL_BUTTON_MIN_THRESHOLD must be a number greater than or equal to 0, and less than INPUT_VIRTUAL_BUTTON_MAX_THRESHOLD"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(ErrorOf(c.check), c.message.empty() ? "" : head + c.message + "\n ");
        }
    }
    TearDownFrame();
}

TEST_F(InputVerbs, TheErrorRoutineJoinsItsPiecesUnderTheLibrarysHeader) {
    Start();
    EXPECT_EQ(ErrorOf([&] { frame().Call(input_error_, "Invalid player index provided ("_s, 5, ")"_s); }),
              "Zurer 6.2.5:\nInvalid player index provided (5)\n ");
    EXPECT_EQ(ErrorOf([&] { frame().Call(input_error_); }), "Zurer 6.2.5:\n\n ");
    // The trace writes nothing.
    console.text.clear();
    EXPECT_TRUE(IsUndefined(frame().Call(input_trace_, "a line"_s, 1)));
    EXPECT_EQ(console.text, "");
    // Small helpers of the tick.
    EXPECT_TRUE(IsTrue(frame().Call(input_string_contains_, "AMD Custom GPU 04"_s, "Intel"_s, "GPU"_s)));
    EXPECT_FALSE(IsTrue(frame().Call(input_string_contains_, "text"_s)));
    EXPECT_TRUE(IsTrue(frame().Call(input_string_contains_, "pad 12"_s, 12)));
    EXPECT_EQ(Real(frame().Call(input_wrap_underflow_, -5)), -5.0);
    EXPECT_EQ(Real(frame().Call(input_wrap_underflow_, 4294967301.0)), 5.0);
    EXPECT_EQ(Real(frame().Call(input_wrap_underflow_, 4294967296.0)), 0.0);
    TearDownFrame();
}

TEST_F(InputVerbs, TheCsvReaderSplitsRowsAndCellsAndDropsEmptyOnes) {
    Start();
    using Table = std::vector<std::vector<std::string>>;
    struct Case {
        const char* text;
        const char* delimiter;  // null: the default
        Table rows;
    };
    const Case cases[] = {
        {"a,b\nc,d\n", nullptr, {{"a", "b"}, {"c", "d"}}},
        {"a,,b", nullptr, {{"a", "b"}}},
        // A line of commas is a row without cells (the loaders skip it).
        {",,,\n,\nx", nullptr, {{}, {}, {"x"}}},
        {"", nullptr, {}},
        {"\n\n\n", nullptr, {}},
        {"a;b", ";", {{"a", "b"}}},
        {"a;b", nullptr, {{"a;b"}}},
        {"a,b\r\n", nullptr, {{"a", "b\r"}}},
        {"\"a,b\",c", nullptr, {{"\"a", "b\"", "c"}}},
    };
    for (const Case& c : cases) {
        kwl::Val rows;
        if (c.delimiter == nullptr) {
            rows = frame().Call(input_csv_to_array_, String(c.text));
        } else {
            rows = frame().Call(input_csv_to_array_, String(c.text), String(c.delimiter));
        }
        EXPECT_EQ(Rows(rows), c.rows) << c.text;
    }
    TearDownFrame();
}

TEST_F(InputVerbs, TheJsonWriterWritesCompactOrPrettyWithSortedKeys) {
    Start();
    kwl::Frame& f = frame();
    kwl::Val s = f.Struct();
    s[names::b] = 1;
    s[names::a] = "x"_s;
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, s, false, true)), "{\"a\":\"x\",\"b\":1}");
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, s, true, true)), "{\n    \"a\" : \"x\",\n    \"b\" : 1\n}");
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, f.Struct())), "{}");
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, f.Struct(), true)), "{}");
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, f.Call(fn::array_create, 0), true)), "[]");

    kwl::Val values = f.Call(fn::array_create, 0);
    f.Call(fn::array_push, values, 2.5);
    f.Call(fn::array_push, values, 100);
    f.Call(fn::array_push, values, -0.125);
    f.Call(fn::array_push, values, undefined);
    f.Call(fn::array_push, values, true);
    f.Call(fn::array_push, values, "q\"b\\t\tn\n"_s);
    f.Call(fn::array_push, values, f.Method(kwl_Script___input_trace));
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, values)), "[2.5,100,-0.125,null,true,\"q\\\"b\\\\t\\tn\\n\",null]");
    // A struct's method member is left out; nested containers indent.
    kwl::Val outer = f.Struct();
    outer[names::a] = f.Method(kwl_Script___input_trace);
    outer[names::b] = f.Call(fn::array_create, 1, 3);
    EXPECT_EQ(Text(f.Call(input_snap_to_json_, outer, true)), "{\n    \"b\" : [\n        3\n    ]\n}");
    // A root that is no container gives "" after the (non-fatal) report.
    EXPECT_EQ(ErrorOf([&] { f.Call(input_snap_to_json_, 5); }), "Value not struct or array. Returning empty string\n ");
    TearDownFrame();
}

TEST_F(InputVerbs, ExportThenImportRoundTripsTheSystem) {
    Start();
    kwl::Frame& f = frame();
    kwl::Val state = State();
    // Settings away from their defaults.
    state[toggle_momentary_state_] = true;
    state[toggle_momentary_dict_][Member("jump"_s)] = true;
    state[cooldown_dict_][Member("shoot"_s)] = true;
    f.Call(input_mouse_capture_set, true, 2.5);
    kwl::Val player1 = state[players_][1];
    player1[vibration_strength_] = 0.5;
    player1[cursor_inverted_] = true;
    kwl::Val threshold = f.Struct();
    threshold[mini] = 0.2;
    threshold[maxi] = 0.9;
    player1[axis_thresholds_dict_][Member("32785"_s)] = threshold;

    const std::string compact = Text(f.Call(input_system_export));
    const std::string pretty = Text(f.Call(input_system_export, true, true));
    kwl::Val snapshot = f.Call(input_system_export, false);
    EXPECT_EQ(Real(f.Call(fn::array_length, snapshot[names::players])), 2.0);
    EXPECT_NE(pretty.find("\"accessibility\" : {\n        \"cooldown_state\" : false"), std::string::npos) << pretty;

    // Everything back to its defaults, then the text imported.
    f.Call(input_system_reset);
    state[toggle_momentary_state_] = false;
    state[toggle_momentary_dict_] = f.Struct();
    state[cooldown_dict_] = f.Struct();
    f.Call(input_mouse_capture_set, false, 1);
    EXPECT_NE(Text(f.Call(input_system_export)), compact);
    f.Call(input_system_import, String(compact));
    EXPECT_EQ(Text(f.Call(input_system_export)), compact);
    EXPECT_EQ(Real(state[mouse_capture_sensitivity_]), 2.5);
    EXPECT_TRUE(IsTrue(state[players_][1][cursor_inverted_]));
    // The struct form imports the same.
    f.Call(input_system_reset);
    f.Call(input_system_import, snapshot);
    EXPECT_EQ(Text(f.Call(input_system_export)), compact);

    // Verify: a good snapshot passes, a bad one fails; the state stays.
    EXPECT_TRUE(IsTrue(f.Call(input_system_verify, String(compact))));
    EXPECT_FALSE(IsTrue(f.Call(input_system_verify, "{}"_s)));
    kwl::Val error = f.Call(input_system_verify, "{}"_s, true);
    EXPECT_EQ(Text(error[message]), "Zurer 6.2.5:\nAccessibility settings are missing from JSON\n ");
    EXPECT_EQ(Text(f.Call(input_system_export)), compact);
    TearDownFrame();
}

// Every player slot is reset as soon as the snapshot is a struct; each part
// is then checked and applied in turn, so an error leaves applied what came
// before it.
TEST_F(InputVerbs, ImportResetsThePlayersThenAppliesEachPartUntilOneIsMissingOrCorrupted) {
    Start();
    kwl::Frame& f = frame();
    kwl::Val state = State();
    const std::string head = "Zurer 6.2.5:\n";
    const std::string momentary = R"("momentary_state":false,"momentary_verbs":["jump"])";
    const std::string accessibility =
        R"("accessibility":{)" + momentary + R"(,"cooldown_state":false,"cooldown_verbs":["shoot"]})";
    const std::string mouse = R"("mouse":{"capture":false,"sensitivity":1})";
    // A player document whose vibration strength is 0.25.
    f.Call(input_system_reset);
    const double defaultVibration = Real(state[players_][0][vibration_strength_]);
    state[players_][0][vibration_strength_] = 0.25;
    const std::string player = Text(f.Call(fn::json_stringify, f.Of(state[players_][0]).Call(export_)));

    // How far an import got before its error.
    enum Reached {
        kNothing,           // nothing changed
        kReset,             // every slot reset
        kMomentaryState,    // and the momentary state taken, its verbs cleared
        kCooldownState,     // and the momentary verbs taken, the cooldown state taken, its verbs cleared
        kAccessibility,     // and the cooldown verbs taken
        kMouse,             // and the mouse settings applied
        kFirstPlayer,       // and player 0 imported
    };
    struct Case {
        std::string snapshot;
        std::string message;
        Reached reached;
    };
    const Case cases[] = {
        {"[]", "Input must be valid JSON (typeof=string)", kNothing},
        {"{}", "Accessibility settings are missing from JSON", kReset},
        {R"({"accessibility":3})", "Accessibility settings are missing from JSON", kReset},
        {R"({"accessibility":{"momentary_state":false,"momentary_verbs":3}})", "Momentary toggle verbs are corrupted",
         kMomentaryState},
        {R"({"accessibility":{)" + momentary + R"(,"cooldown_state":false}})", "Cooldown verbs are corrupted",
         kCooldownState},
        {"{" + accessibility + "}", "Mouse settings are missing from JSON", kAccessibility},
        {"{" + accessibility + "," + mouse + "}", "Player settings are missing from JSON", kMouse},
        {"{" + accessibility + "," + mouse + R"(,"players":[{}]})",
         "Player settings length mismatch\nFound 1 players in JSON but we are expecting 2 players", kMouse},
        {"{" + accessibility + "," + mouse + R"(,"players":[{"profiles":3},{}]})", "Player 0 profiles are corrupted",
         kMouse},
        {"{" + accessibility + "," + mouse + R"(,"players":[)" + player + R"(,{"profiles":3}]})",
         "Player 1 profiles are corrupted", kFirstPlayer},
    };
    // Whether the dictionary holds exactly the member name.
    auto holdsOnly = [&](const kwl::Val& dict, const char* name) {
        return Real(f.Call(fn::variable_struct_names_count, dict)) == 1.0 &&
               IsTrue(f.Call(fn::variable_struct_exists, dict, String(name)));
    };
    auto empty = [&](const kwl::Val& dict) { return Real(f.Call(fn::variable_struct_names_count, dict)) == 0.0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        // Live settings away from the defaults and from the snapshots'.
        state[toggle_momentary_state_] = true;
        state[toggle_momentary_dict_] = f.Struct();
        state[toggle_momentary_dict_][Member("dash"_s)] = true;
        state[cooldown_state_] = true;
        state[cooldown_dict_] = f.Struct();
        state[cooldown_dict_][Member("dash"_s)] = true;
        f.Call(input_mouse_capture_set, true, 2.5);
        state[players_][0][vibration_strength_] = 0.5;
        state[players_][1][vibration_strength_] = 0.5;

        EXPECT_EQ(ErrorOf([&] { f.Call(input_system_import, String(c.snapshot)); }), head + c.message + "\n ");
        const Reached r = c.reached;
        const double reset = r >= kReset ? defaultVibration : 0.5;
        EXPECT_EQ(Real(state[players_][0][vibration_strength_]), r >= kFirstPlayer ? 0.25 : reset);
        EXPECT_EQ(Real(state[players_][1][vibration_strength_]), reset);
        EXPECT_EQ(IsTrue(state[toggle_momentary_state_]), r < kMomentaryState);
        if (r < kMomentaryState) EXPECT_TRUE(holdsOnly(state[toggle_momentary_dict_], "dash"));
        else if (r == kMomentaryState) EXPECT_TRUE(empty(state[toggle_momentary_dict_]));
        else EXPECT_TRUE(holdsOnly(state[toggle_momentary_dict_], "jump"));
        EXPECT_EQ(IsTrue(state[cooldown_state_]), r < kCooldownState);
        if (r < kCooldownState) EXPECT_TRUE(holdsOnly(state[cooldown_dict_], "dash"));
        else if (r == kCooldownState) EXPECT_TRUE(empty(state[cooldown_dict_]));
        else EXPECT_TRUE(holdsOnly(state[cooldown_dict_], "shoot"));
        EXPECT_EQ(IsTrue(state[mouse_capture_]), r < kMouse);
        EXPECT_EQ(Real(state[mouse_capture_sensitivity_]), r >= kMouse ? 1.0 : 2.5);
    }
    EXPECT_EQ(ErrorOf([&] { f.Call(input_system_import, 5); }), head + "Input must be valid JSON (typeof=number)\n ");
    TearDownFrame();
}

TEST_F(InputVerbs, TheDebugListingNamesTheInputsHeldNow) {
    Start();
    kwl::Frame& f = frame();
    kwl::Val state = State();
    // Nothing held: nothing listed.
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input))), 0.0);

    // The A key held while the game binds keys.
    state[any_keyboard_binding_defined_] = true;
    UseDevices();
    IO_OnKeyDown(65, 0, false);
    IO_Poll();
    ASSERT_TRUE(IsTrue(f.Call(fn::keyboard_check, 65)));
    kwl::Val found = f.Call(input_debug_all_input);
    ASSERT_EQ(Real(f.Call(fn::array_length, found)), 1.0);
    EXPECT_EQ(Text(found[0][type]), "key");
    EXPECT_EQ(Real(found[0][value]), 65.0);
    // Ignored by its letter or its code; not on an allow list.
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input, "A"_s))), 0.0);
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input, 65))), 0.0);
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input, undefined, 66))), 0.0);
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input, undefined, f.Call(fn::array_create, 0)))), 0.0);
    // A source filter that is no array, or empty, lists nothing.
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_all_input, undefined, undefined, state[source_keyboard_]))), 0.0);
    // An entry that is no source is refused.
    kwl::Val notSources = f.Call(fn::array_create, 1, 7);
    EXPECT_EQ(ErrorOf([&] { f.Call(input_debug_all_input, undefined, undefined, notSources); }),
              "Zurer 6.2.5:\nValue in filter array is not a source (index 0, 7)\n ");
    // A player without sources lists nothing; index 2 is refused.
    EXPECT_EQ(Real(f.Call(fn::array_length, f.Call(input_debug_player_input, 0))), 0.0);
    EXPECT_EQ(ErrorOf([&] { f.Call(input_debug_player_input, 2); }),
              "Zurer 6.2.5:\nPlayer index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players\n ");
    IO_OnKeyUp(65, 0);
    IO_Poll();
    TearDownFrame();
}

TEST_F(InputVerbs, AGamepadIsTakenOnFrameElevenAndReportedAsItComesAndGoes) {
    UseDevices();
    const int pad = padtest::VirtualPad_Attach({"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true});
    ASSERT_GE(pad, 0);
    XInput_Init();
    Start();
    kwl::Val state = State();
    auto frame1 = [&] {
        IO_Poll();
        DoAStep();
    };
    frame1();  // the controller is made
    int32_t slot = -1;
    for (int i = 0; i < 10; ++i) {
        frame1();
        for (int32_t s = 0; s < 12 && slot < 0; ++s) {
            if (IsTrue(state[gamepad_connections_native_][s])) slot = s;
        }
    }
    // Up to frame 10 the library does not look at gamepads.
    EXPECT_EQ(Real(state[frame_]), 10.0);
    EXPECT_EQ(slot, -1);
    frame1();  // frame 11: the record is made, the status still 0
    for (int32_t s = 0; s < 12 && slot < 0; ++s) {
        if (IsTrue(state[gamepad_connections_native_][s])) slot = s;
    }
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(IsStruct(state[gamepads_][slot]));
    EXPECT_TRUE(Eq(state[gamepads_status_][names::gamepads][slot], 0));
    frame1();
    EXPECT_TRUE(Eq(state[gamepads_status_][names::gamepads][slot], 1));
    EXPECT_TRUE(IsTrue(state[gamepads_status_][any_changed]));
    EXPECT_TRUE(Eq(state[gamepads_status_][new_connections][0], slot));
    frame1();
    EXPECT_TRUE(Eq(state[gamepads_status_][names::gamepads][slot], 2));
    EXPECT_FALSE(IsTrue(state[gamepads_status_][any_changed]));

    // Unplugged: the record stays five frames and goes in the sixth; the
    // slot then reads -1 once, then 0.
    padtest::VirtualPad_Detach(pad);
    for (int i = 0; i < 5; ++i) frame1();
    EXPECT_TRUE(IsStruct(state[gamepads_][slot]));
    frame1();
    EXPECT_TRUE(IsUndefined(state[gamepads_][slot]));
    EXPECT_TRUE(Eq(state[gamepads_status_][names::gamepads][slot], -1));
    EXPECT_TRUE(Eq(state[gamepads_status_][new_disconnections][0], slot));
    frame1();
    EXPECT_TRUE(Eq(state[gamepads_status_][names::gamepads][slot], 0));
    TearDownFrame();
}

TEST_F(InputVerbs, APauseEventTakesFocusUntilAKeyGivesItBack) {
    UseDevices();
    Start();
    kwl::Val state = State();
    DoAStep();
    DoAStep();
    EXPECT_TRUE(IsTrue(state[window_focus_]));
    EXPECT_TRUE(IsTrue(frame().Call(input_game_has_focus)));

    OsPause_Request();
    OsPause_Update();
    DoAStep();
    EXPECT_FALSE(IsTrue(state[window_focus_]));
    EXPECT_FALSE(IsTrue(state[game_input_allowed_]));
    OsPause_Update();  // the pause frame is over
    ASSERT_FALSE(IsTrue(frame().Call(fn::window_has_focus)));
    DoAStep();
    EXPECT_FALSE(IsTrue(state[window_focus_]));

    // A key down gives focus back, with the mouse blocked until no button
    // is held.
    IO_OnKeyDown(65, 0, false);
    IO_Poll();
    DoAStep();
    EXPECT_TRUE(IsTrue(state[window_focus_]));
    EXPECT_TRUE(IsTrue(state[game_input_allowed_]));
    EXPECT_TRUE(Eq(state[window_focus_frame_], state[frame_]));
    EXPECT_TRUE(IsTrue(state[window_focus_block_mouse_]));
    DoAStep();
    EXPECT_FALSE(IsTrue(state[window_focus_block_mouse_]));
    IO_OnKeyUp(65, 0);
    IO_Poll();
    OsPause_RunOut();
    TearDownFrame();
}

TEST_F(InputVerbs, ThePointerIsFollowedAndItsMotionIsThatOfTheFrame) {
    UseDevices();
    Start();
    kwl::Val state = State();
    DoAStep();
    auto moveTo = [&](int x, int y) {
        IO_OnMouseMove(x, y);
        IO_Poll();
        DoAStep();
    };
    // Room space (no view: the room's pixels). Device space follows the
    // system pointer, which a headless run does not move.
    moveTo(100, 50);
    EXPECT_EQ(Real(state[pointer_x_][0]), 100.0);
    EXPECT_EQ(Real(state[pointer_y_][0]), 50.0);
    moveTo(103, 46);
    EXPECT_EQ(Real(state[pointer_dx_][0]), 3.0);
    EXPECT_EQ(Real(state[pointer_dy_][0]), -4.0);
    moveTo(103, 46);  // no motion: the deltas are 0 again
    EXPECT_EQ(Real(state[pointer_dx_][0]), 0.0);
    EXPECT_EQ(Real(state[pointer_dy_][0]), 0.0);
    EXPECT_FALSE(IsTrue(state[pointer_moved_]));
    TearDownFrame();
}

}  // namespace
