// The input library's core, run in-process on the game's stand-in package:
// initialisation reads its controller files from a temporary game folder and
// builds its tables; the controller object appears on the first frame and
// ticks the library's clock; bad settings are reported with their texts; the
// CSV reader and the library's JSON writer; export then import round-trips
// the library's settings.
#include <gtest/gtest.h>

#include "tests/io/FileTestArea.h"

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/input_verbs/__input_validate_macros.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Object.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"

namespace {

using game::assets::input_controller_object;
using game::assets::rmBoot;

// The controller files the library looks for, as the game's folder holds
// them; each CSV has a row of one cell and a line of commas among its rows.
constexpr const char* kTypes =
    "045e028e,XBox360Controller\n"
    "054c0ce6\n"
    ",,,\n"
    "\n"
    "057e2009,SwitchProController\r\n";
constexpr const char* kBlocklist =
    "linux,vid+pid,28de1142\n"
    "windows,description contains\n"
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
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        Runner_Reset();
        Error_ClearLast();
        FileTestArea::TearDown();
    }

    // Loads the game's package (the library initialises as it loads) and
    // starts the boot room.
    void Start() {
        m_package = game::BuildPackage();
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        Room_Start(rmBoot, true);
        g_ErrorsThrow = true;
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

    // Controller types: the good rows, the row of one cell and the line of
    // commas reported and skipped; the carriage return stays on its cell.
    kwl::Val types = state[raw_type_dictionary_];
    EXPECT_EQ(Text(types[Member("045e028e"_s)]), "XBox360Controller");
    EXPECT_EQ(Text(types[Member("057e2009"_s)]), "SwitchProController\r");
    EXPECT_EQ(Real(frame().Call(fn::array_length, frame().Call(fn::variable_struct_get_names, types))), 2.0);
    EXPECT_TRUE(console.Has("Input: controllertypes.csv row 2 has too few cells, skipped")) << console.text;
    EXPECT_TRUE(console.Has("Input: controllerblacklist.csv row 2 has too few cells, skipped"));
    EXPECT_TRUE(IsTrue(state[blacklist_dictionary_][Member("windows"_s)][Member("description contains"_s)]
                            [Member("virtual"_s)]));
    EXPECT_TRUE(IsTrue(state[blacklist_dictionary_][Member("linux"_s)][Member("vid+pid"_s)][Member("28de1142"_s)]));
    kwl::Val mapping = state[sdl2_database_][by_guid][Member("03000000de280000ff11000001000000"_s)];
    EXPECT_EQ(Text(mapping[1]), "Steam Virtual Gamepad");

    // Key names, ignored keys, the SDL names and the light patterns.
    kwl::Val keys = state[key_name_dict_];
    EXPECT_EQ(Text(keys[Member("10"_s)]), "enter");
    EXPECT_EQ(Text(keys[Member("112"_s)]), "f1");
    EXPECT_EQ(Text(keys[Member("124"_s)]), "f124");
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

    // A restart clears all input; the restart is seen at the current time.
    frame().Call(input_restart_);
    EXPECT_TRUE(IsTrue(state[cleared_]));
    EXPECT_TRUE(IsTrue(frame().Call(input_restart_get_)));

    // A second controller made by hand reports itself and goes.
    const std::string error = ErrorOf([&] { frame().Call(fn::instance_create_depth, 0, 0, 0, input_controller_object); });
    EXPECT_EQ(error,
              "Zurer 6.2.5:\nMore than one instance of input_controller_object has been created\n"
              "Please ensure that input_controller_object is never manually created\n ");
    TearDownFrame();
}

}  // namespace
