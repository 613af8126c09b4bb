// The misc group: its registry rows and their order, game speed, the
// collector switches, debug output, the overlay switches, debug_event and the
// extension readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Extension_Class.h"
#include "runner/debug/Extension_Main.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Extension.h"
#include "runner/function/Function_Misc.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "tests/function/MathTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace corefn;
using vt::Real;

// Calls the built-in and frees the string arguments made for the call.
Result CallFreeing(const char* name, std::vector<RValue> args) {
    // The call finishes before the loop below runs, because the built-in reads the string
    // arguments while it works.
    Result r = CallWith(name, args);
    for (RValue& a : args) {
        // Structs are passed over: the tests hand in structs such as stats.v several times and go
        // on using them after each call.
        if (Value_Kind(&a) == VALUE_STRING) Value_Free(&a);
    }
    return r;
}

// One expected registry row. A count of -1 stands for a routine that takes a varying number of
// arguments: show_debug_message, for example, is called below with one, two and three values.
struct NamedRow {
    const char* name;
    int32_t count;
};

// The misc group's rows in registry order.
const NamedRow kExpectedRows[] = {
    {"event_inherited", 0}, {"event_perform", 2}, {"event_perform_async", 2}, {"event_user", 1},
    {"event_perform_object", 3}, {"external_define", -1}, {"external_call", -1}, {"external_free", 1},
    {"window_handle", 0}, {"window_device", 0}, {"window_post_message", 1}, {"show_debug_message", -1},
    {"show_debug_message_ext", 2}, {"show_debug_overlay", -1}, {"is_debug_overlay_open", 0}, {"show_debug_log", 1},
    {"debug_event", -1}, {"debug_get_callstack", 0}, {"gif_add_surface", 3}, {"gif_save", 2},
    {"gif_save_buffer", 1}, {"gif_open", -1}, {"alarm_set", 2}, {"alarm_get", 1}, {"variable_global_exists", 1},
    {"variable_global_get", 1}, {"variable_global_set", 2}, {"variable_instance_exists", 2},
    {"variable_instance_get", 2}, {"variable_instance_set", 3}, {"variable_instance_get_names", 1},
    {"variable_instance_names_count", 1}, {"variable_struct_exists", 2}, {"variable_struct_get", 2},
    {"variable_struct_set", 3}, {"variable_struct_set_pre", 3}, {"variable_struct_set_post", 3},
    {"variable_struct_get_names", 1}, {"variable_struct_names_count", 1}, {"variable_struct_remove", 2},
    {"variable_clone", -1}, {"variable_get_hash", 1}, {"struct_exists", 2}, {"struct_exists_from_hash", 2},
    {"struct_get", 2}, {"struct_get_from_hash", 2}, {"struct_set", 3}, {"struct_set_from_hash", 3},
    {"struct_get_names", 1}, {"struct_names_count", 1}, {"struct_remove", 2}, {"struct_remove_from_hash", 2},
    {"struct_foreach", 2}, {"static_get", 1}, {"static_set", 2}, {"gc_collect", 0}, {"gc_enable", 1},
    {"gc_is_enabled", 0}, {"gc_get_stats", 0}, {"gc_target_frame_time", 1}, {"gc_get_target_frame_time", 1},
    {"clipboard_has_text", 0}, {"clipboard_set_text", 1}, {"clipboard_get_text", 0}, {"date_current_datetime", 0},
    {"date_create_datetime", 6}, {"date_valid_datetime", 6}, {"date_inc_year", 2}, {"date_inc_month", 2},
    {"date_inc_week", 2}, {"date_inc_day", 2}, {"date_inc_hour", 2}, {"date_inc_minute", 2},
    {"date_inc_second", 2}, {"date_get_year", 1}, {"date_get_month", 1}, {"date_get_week", 1}, {"date_get_day", 1},
    {"date_get_hour", 1}, {"date_get_minute", 1}, {"date_get_second", 1}, {"date_get_weekday", 1},
    {"date_get_day_of_year", 1}, {"date_get_hour_of_year", 1}, {"date_get_minute_of_year", 1},
    {"date_get_second_of_year", 1}, {"date_year_span", 2}, {"date_month_span", 2}, {"date_week_span", 2},
    {"date_day_span", 2}, {"date_hour_span", 2}, {"date_minute_span", 2}, {"date_second_span", 2},
    {"date_compare_datetime", 2}, {"date_compare_date", 2}, {"date_compare_time", 2}, {"date_date_of", 1},
    {"date_time_of", 1}, {"date_datetime_string", 1}, {"date_date_string", 1}, {"date_time_string", 1},
    {"date_days_in_month", 1}, {"date_days_in_year", 1}, {"date_leap_year", 1}, {"date_is_today", 1},
    {"date_set_timezone", 1}, {"date_get_timezone", 0}, {"game_set_speed", 2}, {"game_get_speed", 2},
    {"extension_exists", 1}, {"extension_get_version", 1}, {"extension_get_options", 1},
    {"extension_get_option_count", 1}, {"extension_get_option_names", 1}, {"extension_get_option_value", 2},
};
// Taken from the table itself, so a row added above is checked without a second edit here, but the
// literal in the registration test must then change too.
constexpr int kExpectedCount = sizeof kExpectedRows / sizeof kExpectedRows[0];

// Gives the routine registered under the name. The parts of the row that are not wanted are passed
// as nullptr, and comparing two results shows whether two names run the same code.
BuiltinRoutine RoutineOf(const char* name) {
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(RowOf(name), nullptr, &routine, nullptr);
    return routine;
}

// The game group's rows, which six modules register, stand in the registry
// one after another in their listed order, the first and the last of them
// included.
TEST(MiscRegistration, TheGameGroupsRowsStandInTheirListedOrder) {
    // The rows exist once registration has run, so this comes before the first RowOf.
    RegisterOnce();
    // A sample of the group's names, not the whole group. It holds the first and the last row,
    // which the distance check at the end relies on.
    const char* const order[] = {"move_random", "place_free", "place_empty", "place_meeting", "place_snapped",
                                 "move_snap", "distance_to_point", "path_start", "path_end", "mp_linear_step",
                                 "mp_grid_create", "mp_grid_to_ds_grid", "collision_point", "collision_line_list",
                                 "instance_find", "instance_position", "instance_place_list",
                                 "instance_create_depth", "instance_copy", "instance_change", "position_empty",
                                 "position_change", "instance_id_get", "instance_activate_region", "room_goto",
                                 "room_restart", "game_end", "game_restart", "game_load", "game_load_buffer",
                                 "game_change", "sleep", "scheduler_resolution_get", "point_in_rectangle",
                                 "rectangle_in_circle"};
    // Stops one short of the end so that order[i + 1] stays inside the array. Comparing neighbours
    // is enough, since an increasing chain puts the whole list in order.
    for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i) {
        EXPECT_LT(RowOf(order[i]), RowOf(order[i + 1])) << order[i] << " before " << order[i + 1];
    }
    // A difference of 98 means 99 rows with both ends counted. The order check alone would miss a
    // row added or lost between two sampled names.
    EXPECT_EQ(RowOf("rectangle_in_circle") - RowOf("move_random"), 98);
}

// Row ids are positions, so this test looks at each one relative to the group's first row:
// external_define has index 5 in the table and must have the id first + 5. A row inserted anywhere
// in the group shifts all rows after it and fails from there on.
TEST(MiscRegistration, RowsFollowOneAnotherInTheListedOrder) {
    RegisterOnce();
    // The table's size is pinned as a literal, because rows dropped from the end of the table
    // would otherwise go unchecked without a failure.
    ASSERT_EQ(kExpectedCount, 115);
    const int32_t first = RowOf(kExpectedRows[0].name);
    // The flex-panel rows end just before these.
    EXPECT_EQ(RowOf("flexpanel_node_style_set_height") + 1, first);
    for (int i = 0; i < kExpectedCount; ++i) {
        int32_t id = -1;
        // Stops the test when a name is missing, since the id would stay -1 and the lookups below
        // would have no row to read.
        ASSERT_TRUE(Function_FindIdByName(kExpectedRows[i].name, &id)) << kExpectedRows[i].name;
        EXPECT_EQ(id, first + i) << kExpectedRows[i].name;
        // Starts at -99 because -1 is a real entry in the table. Left at -1, a count that was not
        // filled in would pass for every row with varying arguments.
        int32_t argumentCount = -99;
        Builtin_GetEntry(id, nullptr, nullptr, &argumentCount);
        EXPECT_EQ(argumentCount, kExpectedRows[i].count) << kExpectedRows[i].name;
    }
    // Older names share the routine of their newer forms.
    const std::pair<const char*, const char*> shared[] = {
        {"variable_struct_exists", "variable_instance_exists"}, {"struct_get", "variable_instance_get"},
        {"struct_set", "variable_instance_set"}, {"struct_names_count", "variable_instance_names_count"},
        {"struct_remove", "variable_struct_remove"}, {"variable_struct_get_names", "variable_instance_get_names"},
    };
    // The routines are compared by address, so a pair that was split into two separate functions
    // fails here even if both behave alike.
    for (const auto& pair : shared) EXPECT_EQ(RoutineOf(pair.first), RoutineOf(pair.second)) << pair.first;
}

// On an empty registry: registers with the header flag or "-steam" set and
// ends the process with 0 when the external rows are missing and the others
// close up.
void RegisterWithoutExternals(uint32_t optionFlags, bool steam) {
    // The registry and both switches are global state, and this function changes them without
    // putting them back. That is one reason it has to run in a process of its own. The switches
    // are set before registration, which is when the rows are chosen.
    Builtin_FreeRegistry();
    g_GameHeader.optionFlags = optionFlags;
    g_CommandLine.steam = steam;
    MiscFunctions_RegisterBuiltins();
    int32_t id = -1, user = -1, handle = -1;
    bool externalFound = false;
    for (const char* name : {"external_define", "external_call", "external_free"}) {
        // Once one of the three names is found the flag stays true, and the remaining lookups are
        // skipped by the short circuit.
        externalFound = externalFound || Function_FindIdByName(name, &id);
    }
    Function_FindIdByName("event_perform_object", &user);
    Function_FindIdByName("window_handle", &handle);
    int32_t first = -1, flexLast = -1;
    Function_FindIdByName("event_inherited", &first);
    Function_FindIdByName("flexpanel_node_style_set_height", &flexLast);
    // The full group has 115 rows, so 112 remain without the three external ones, counted from
    // event_inherited to the end of the registry. With the external rows, window_handle comes four
    // places after event_perform_object (index 8 against 4); without them it must come directly
    // after it.
    const bool ok = !externalFound && Builtin_Count() - first == 112 && handle == user + 1 && flexLast + 1 == first;
    // Leaves at once, without running exit handlers or static destructors. The exit status is all
    // that the waiting test looks at.
    _exit(ok ? 0 : 1);
}

// Registration runs in a child process here.
TEST(MiscRegistration, TheNoExternalsFlagLeavesTheExternalRowsOut) {
    // Each switch is tried alone, so either one has to be enough. The empty pattern accepts any
    // error output, which leaves the exit status as the whole check.
    EXPECT_EXIT(RegisterWithoutExternals(0x1000, false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RegisterWithoutExternals(0, true), ::testing::ExitedWithCode(0), "") << "-steam";
}

// ---- game speed and collector ----

class SpeedAndCollector : public CoreFixture {
protected:
    // Game speed and the collector's settings are global and outlive a test. Without this, a test
    // that switches the collector off or sets a target of 250 would change the starting point of
    // the next one.
    void TearDown() override {
        GameSpeed_SetFPS(&g_GameSpeed, 0);
        GC_SetAutomatic(true);
        GC_SetTargetFrameTime(100);
        CoreFixture::TearDown();
    }
    // Type 0 reads frames per second and type 1 reads microseconds per frame.
    double Speed(double type) { return CallReals("game_get_speed", {type}).real(); }
};

TEST_F(SpeedAndCollector, GameSpeedInBothUnits) {
    // 60 frames per second must read back as 1000000 / 60, about 16666.67 microseconds per frame.
    CallReals("game_set_speed", {60, 0});
    EXPECT_DOUBLE_EQ(Speed(0), 60);
    EXPECT_DOUBLE_EQ(Speed(1), 1000000.0 / 60);
    // Set through the other unit: 1000000 / 16666 is about 60.0024 frames per second. The frame
    // length itself reads back as exactly 16666. This odd speed then serves as a marker, since the
    // refused calls below must leave it in place.
    CallReals("game_set_speed", {16666, 1});
    EXPECT_NEAR(Speed(0), 60.0024, 0.0001);
    EXPECT_DOUBLE_EQ(Speed(1), 16666);

    CallReals("game_set_speed", {30, 2});  // an unknown type changes nothing
    EXPECT_NEAR(Speed(0), 60.0024, 0.0001);
    EXPECT_TRUE(vt::g_reports.empty());

    // A negative speed adds one report and is dropped, so the previous speed is still there
    // afterwards.
    CallReals("game_set_speed", {-1, 0});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "game_set_speed() - game time can't run backwards");
    EXPECT_NEAR(Speed(0), 60.0024, 0.0001);

    // Zero is accepted, unlike a negative value, and reads as 0 in both units. Converting it by
    // plain division would give infinity instead.
    CallReals("game_set_speed", {0, 1});
    EXPECT_EQ(Speed(0), 0);
    EXPECT_EQ(Speed(1), 0);
}

TEST_F(SpeedAndCollector, CollectorSwitchesReachTheCollector) {
    // The switch is checked through the collector's own function as well as through gc_is_enabled.
    // Two built-ins that agreed with each other but did not reach the collector would otherwise
    // pass.
    CallWith("gc_enable", {vt::Bool(0)});
    EXPECT_FALSE(GC_IsAutomatic());
    EXPECT_EQ(CallWith("gc_is_enabled", {}).real(), 0);
    CallWith("gc_enable", {vt::Bool(1)});
    EXPECT_EQ(CallWith("gc_is_enabled", {}).real(), 1);

    // A negative target is raised to 0 and is not refused.
    CallReals("gc_target_frame_time", {-5});
    Result time = CallWith("gc_get_target_frame_time", {});
    // The value comes back as a 64-bit integer, not a real, which is why the next line reads v.i64
    // directly.
    EXPECT_EQ(time.kind(), VALUE_INT64);
    EXPECT_EQ(time.v.i64, 0);
    CallReals("gc_target_frame_time", {250});
    EXPECT_EQ(GC_GetTargetFrameTime(), 250);
}

TEST_F(SpeedAndCollector, ARequestedCollectionRunsWhileTheCollectorIsOff) {
    vt::GC_StartAfresh();
    CallWith("gc_enable", {vt::Bool(0)});
    // Both checks below compare with this one reading, so the first proves that the idle step left
    // the counter alone and the second that the requested one moved it.
    const int64_t frame = GC_FrameCounter();
    GC_CollectStep(-1);
    EXPECT_EQ(GC_FrameCounter(), frame);  // off: the step does nothing
    // The request is carried out by the next step, although automatic collection is still switched
    // off.
    CallWith("gc_collect", {});
    GC_CollectStep(-1);
    EXPECT_GT(GC_FrameCounter(), frame);
    EXPECT_EQ(GC_LastGeneration(), 3);
    GC_ThreadStop();
}

TEST_F(SpeedAndCollector, WrongArgumentKindsGiveTheReadersTexts) {
    const struct {
        const char* name;
        // Counted from 0, while the reported texts count from 1: textAt 0 belongs to "argument 1".
        int textAt;  // the argument that is text; the others are 0
        int argc;
        const char* report;
    } cases[] = {
        {"game_set_speed", 0, 2, "game_set_speed argument 1 incorrect type (string) expecting a Number (ZBGR)"},
        {"game_set_speed", 1, 2, "game_set_speed argument 2 incorrect type (string) expecting a Number (ZBGI32)"},
        {"game_get_speed", 0, 1, "game_get_speed argument 1 incorrect type (string) expecting a Number (ZBGI32)"},
        {"gif_open", 1, 2, "gif_open argument 2 incorrect type (string) expecting a Number (ZBGI32)"},
    };
    for (const auto& c : cases) {
        vt::g_reports.clear();
        std::vector<RValue> args;
        // Just one argument has the wrong kind, so the report must name that position. The zeros
        // in the other places are valid numbers.
        for (int i = 0; i < c.argc; ++i) args.push_back(i == c.textAt ? vt::Text("fast") : Real(0));
        CallWith(c.name, args);
        for (RValue& a : args) Value_Free(&a);
        // Guards the index on the next line. The first report is the one compared, and further
        // ones are allowed.
        ASSERT_FALSE(vt::g_reports.empty()) << c.name;
        EXPECT_EQ(vt::g_reports[0], c.report);
    }
}

TEST_F(SpeedAndCollector, StatsAreAStructOfTheCollectorsCounters) {
    // Counted before the call: the call adds its own struct and array.
    GCStats expected{};
    GC_GetStats(&expected);
    Result stats = CallWith("gc_get_stats", {});
    ASSERT_EQ(stats.kind(), VALUE_OBJECT);
    m_objects.push_back(stats.v.obj);
    // Reads a member as a number, or gives -12345 when it is not a real. Zero would not do as the
    // marker, because a counter may well be 0.
    auto member = [&](const char* name) {
        Result r = CallFreeing("struct_get", {stats.v, vt::Text(name)});
        return r.kind() == VALUE_REAL ? r.real() : -12345.0;
    };
    EXPECT_EQ(member("num_generations"), 5);
    EXPECT_EQ(member("gc_frame"), double(expected.frame));
    EXPECT_EQ(member("generation_collected"), expected.generationCollected);
    // The values of these four are not predicted; the check is that each one is present as a real.
    for (const char* name : {"objects_touched", "objects_collected", "traversal_time", "collection_time"}) {
        EXPECT_NE(member(name), -12345.0) << name;
    }
    Result counts = CallFreeing("struct_get", {stats.v, vt::Text("num_objects_in_generation")});
    ASSERT_EQ(counts.kind(), VALUE_ARRAY);
    // The length is asserted first, as the loop below indexes all five elements.
    ASSERT_EQ(counts.v.arr->length, 5);
    for (int g = 0; g < 5; ++g) EXPECT_EQ(counts.v.arr->elements[g].real, expected.objectsInGeneration[g]);
}

// ---- debug output ----

// Collects every piece the consoles print, one entry per piece.
struct Pieces {
    std::vector<std::string> pieces;
    // The sink is given the address of this object, so the object must stay where it is for as
    // long as it collects. Each piece is copied into a string of its own, so the list does not
    // depend on the printer's buffer.
    Pieces() {
        Console_SetSink([](void* user, const char* piece) { static_cast<Pieces*>(user)->pieces.push_back(piece); },
                        this);
    }
    // Takes the sink away, so that later output does not reach a destroyed object. It clears the
    // sink and does not put an earlier one back, so two of these should not overlap.
    ~Pieces() { Console_SetSink(nullptr, nullptr); }
    std::string All() const {
        std::string all;
        for (const std::string& p : pieces) all += p;
        return all;
    }
};

class DebugOutput : public CoreFixture {
protected:
    // The overlay's window bits and the two interpreter switches are global and are cleared here.
    // The overlay's scale and opacity are not, so they keep whatever the last test set.
    void TearDown() override {
        DebugOverlay_OpenWindows = 0;
        DebugOverlay_CollapsedWindows = 0;
        Debug_VMTrace = false;
        VM_BadRefsIgnore = false;
        CoreFixture::TearDown();
    }
    // The text show_debug_message writes for the arguments.
    std::string Message(std::vector<RValue> args) {
        // Lives for this call alone, so the returned text holds what this one message printed.
        Pieces out;
        CallWith("show_debug_message", args);
        for (RValue& a : args) {
            if (Value_Kind(&a) == VALUE_STRING) Value_Free(&a);  // arrays belong to the fixture
        }
        return out.All();
    }
    Result Event(std::vector<RValue> args) {
        // Runs debug_event and frees its arguments. A returned struct is put on the fixture's
        // object list, so a test can go on reading it after the call.
        Result r = CallWith("debug_event", args);
        for (RValue& a : args) Value_Free(&a);
        if (r.kind() == VALUE_OBJECT) m_objects.push_back(r.v.obj);
        return r;
    }
    // Follows v.obj without looking at the kind, so the result must be an object.
    bool Has(const Result& s, const char* name) {
        return s.v.obj->FindVarByName(name) != nullptr;
    }
};

TEST_F(DebugOutput, MessagesFormatTheirArguments) {
    ArrayData* array = NewArray({Real(1), vt::Text("a")});
    // A fraction is written with two decimals, so 2.5 gives 2.50, while a whole number has none.
    // Text is quoted inside an array but not on its own. A doubled brace stands for one literal
    // brace, which is how {{{0}}} with 7 becomes {7}.
    const struct {
        std::vector<RValue> args;
        const char* expected;
    } cases[] = {
        {{Real(3)}, "3\n"},
        {{Real(2.5)}, "2.50\n"},
        {{vt::Text("plain")}, "plain\n"},
        {{vt::ArrayOf(array)}, "[ 1,\"a\" ]\n"},
        {{vt::Text("{0} and {1}"), Real(1), vt::Text("two")}, "1 and two\n"},
        {{vt::Text("{{{0}}}"), Real(7)}, "{7}\n"},
        {{vt::Text("left {0} alone")}, "left {0} alone\n"},  // no further argument: not a format
        {{Real(4), Real(5)}, "4\n"},                          // further values of a non-format are ignored
    };
    for (const auto& c : cases) EXPECT_EQ(Message(c.args), c.expected) << c.expected;
}

TEST_F(DebugOutput, LongMessagesGoOutIn1023BytePieces) {
    // A text of up to 1024 characters goes out whole, here as 1025 bytes with its newline. One
    // character more and it is split: 1025 + 1 = 1023 + 3, 2047 + 1 = 1023 + 1023 + 2, and 3000 +
    // 1 = 1023 + 1023 + 955.
    const struct {
        size_t length;
        std::vector<size_t> pieces;  // lengths, the last with its newline
    } cases[] = {
        {1024, {1025}},
        {1025, {1023, 3}},
        {2047, {1023, 1023, 2}},
        {3000, {1023, 1023, 955}},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // The letters repeat every 26 characters and 1023 is not a multiple of 26, so pieces that
        // were swapped, or cut at the wrong place, would not join up to the same text.
        for (size_t i = 0; i < c.length; ++i) text[i] = char('a' + i % 26);
        Pieces out;
        RValue value = vt::Text(text.c_str());
        CallWith("show_debug_message", {value});
        Value_Free(&value);
        ASSERT_EQ(out.pieces.size(), c.pieces.size()) << c.length;
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(out.pieces[i].size(), c.pieces[i]) << c.length;
        EXPECT_EQ(out.All(), text + "\n");
    }
}

TEST_F(DebugOutput, ExtFormsTakeTheArrayAndRefuseWrongKinds) {
    ArrayData* array = NewArray({Real(1), vt::Text("b")});
    {
        // This collector ends with its block, before the next one is made. If it lived on, its
        // destructor would remove the sink from the second one.
        Pieces out;
        RValue format = vt::Text("{1}-{0}");
        // The placeholders index the array's elements, not the call's arguments: {1} is "b" and
        // {0} is 1.
        CallWith("show_debug_message_ext", {format, vt::ArrayOf(array)});
        Value_Free(&format);
        EXPECT_EQ(out.All(), "b-1\n");
    }
    Pieces out;
    // Two refused calls, one for each argument. Neither may print anything, and each adds one
    // report, which numbers the arguments from 0.
    CallWith("show_debug_message_ext", {Real(1), vt::ArrayOf(array)});
    RValue format = vt::Text("{0}");
    CallWith("show_debug_message_ext", {format, Real(2)});
    Value_Free(&format);
    EXPECT_EQ(out.All(), "");
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "show_debug_message_ext :: argument 0 is not a string");
    EXPECT_EQ(vt::g_reports[1], "show_debug_message_ext :: argument 1 is not an array");
}

// A fresh process: the overlay's background opacity before any switch sets it.
int OverlayAlphaAtStart() { return DebugOverlay_Alpha == 0.8f ? 0 : 1; }
// Registered during static initialisation, before main runs, so the function can already be found
// by its name when a child process is asked to run it.
const bool kOverlayAlphaAtStartRegistered = testchild::Register("overlay-alpha-at-start", OverlayAlphaAtStart);

TEST(DebugOverlayStart, TheBackgroundStartsAtFourFifthsOpacity) {
    // Needs a new process because other tests here change the opacity and it is not reset after
    // them. In this one the result would depend on the order of the tests.
    EXPECT_EQ(testchild::Run("overlay-alpha-at-start", {}), 0);
}

TEST_F(DebugOutput, OverlaySwitchesKeepTheirWindowBits) {
    // With one argument the overlay opens with the FPS window collapsed, which is why both bits
    // are expected in the collapsed set.
    CallWith("show_debug_overlay", {vt::Bool(1)});
    EXPECT_EQ(CallWith("is_debug_overlay_open", {}).kind(), VALUE_BOOL);
    EXPECT_EQ(CallWith("is_debug_overlay_open", {}).real(), 1);
    EXPECT_EQ(DebugOverlay_CollapsedWindows, kOverlayShown | kOverlayFps);
    CallWith("show_debug_overlay", {vt::Bool(0)});
    EXPECT_EQ(CallWith("is_debug_overlay_open", {}).real(), 0);
    EXPECT_EQ(DebugOverlay_OpenWindows, kOverlayFps);  // the FPS window's bit stays for next time
    // The arguments are open, minimised, scale and opacity. A scale of 10 is limited to 4 and an
    // opacity of -1 to 0.
    CallWith("show_debug_overlay", {vt::Bool(1), vt::Bool(0), Real(10), Real(-1)});
    EXPECT_EQ(DebugOverlay_CollapsedWindows, kOverlayShown);  // not minimised: FPS expanded
    EXPECT_EQ(DebugOverlay_Scale, 4.0f);
    EXPECT_EQ(DebugOverlay_Alpha, 0.0f);
    // Here the scale meets its lower limit, 0.1 becoming 0.5, while an opacity of 0.5 is in range
    // and kept. An undefined value is accepted in place of the minimise flag.
    CallWith("show_debug_overlay", {vt::Bool(1), vt::Undefined(), Real(0.1), Real(0.5)});
    EXPECT_EQ(DebugOverlay_Scale, 0.5f);
    EXPECT_EQ(DebugOverlay_Alpha, 0.5f);

    CallWith("show_debug_log", {vt::Bool(1)});
    EXPECT_EQ(DebugOverlay_OpenWindows & kOverlayLog, kOverlayLog);
    // Closing the log clears the shown bit along with the log's own, although the overlay had been
    // opened separately above. The overlay therefore reads as closed afterwards.
    CallWith("show_debug_log", {vt::Bool(0)});
    EXPECT_EQ(DebugOverlay_OpenWindows & (kOverlayLog | kOverlayShown), 0u);
    EXPECT_EQ(CallWith("is_debug_overlay_open", {}).real(), 0);
}

TEST_F(DebugOutput, DebugEventsMatchOnLeadingCharacters) {
    // The extra "Please" is ignored: a command is recognised by the characters it starts with.
    Result r = Event({vt::Text("VMTraceOnPlease")});
    ASSERT_EQ(r.kind(), VALUE_OBJECT);
    EXPECT_TRUE(Debug_VMTrace);
    Event({vt::Text("VMTraceOff")});
    EXPECT_FALSE(Debug_VMTrace);
    // The interpreter's own bad-reference switch.
    Event({vt::Text("VMBadRefsIgnore")});
    EXPECT_TRUE(VM_BadRefsIgnore);
    Event({vt::Text("VMBadRefsCrash")});
    EXPECT_FALSE(VM_BadRefsIgnore);
    // An unknown command still returns a struct, but one without the counts that ResourceCounts
    // adds.
    Result unknown = Event({vt::Text("NoSuchCommand")});
    ASSERT_EQ(unknown.kind(), VALUE_OBJECT);
    EXPECT_FALSE(Has(unknown, "listCount"));
    Event({vt::Text("CrashNow")});  // recognised and refused: the test goes on
}

TEST_F(DebugOutput, ResourceCountsAreSilentOnlyWithExactlyTwoArguments) {
    {
        Pieces out;
        // With a true second argument and nothing after it, the report is not printed, yet the
        // struct still carries the counts.
        Result silent = Event({vt::Text("ResourceCounts"), vt::Bool(1)});
        EXPECT_EQ(out.All(), "");
        EXPECT_TRUE(Has(silent, "listCount"));
        EXPECT_TRUE(Has(silent, "timelineCount"));
    }
    Pieces out;
    // The second argument is still true, but a third one is present, and that alone brings the
    // printed report back.
    Event({vt::Text("ResourceCounts"), vt::Bool(1), Real(0)});
    EXPECT_NE(out.All().find("Resource Counts\n"), std::string::npos);
    EXPECT_NE(out.All().find("DS Lists: "), std::string::npos);
}

TEST_F(DebugOutput, MemoryReportsAddTheirMembers) {
    Pieces out;
    // DumpMem both prints its report and returns the figure as a member of the struct.
    Result memory = Event({vt::Text("DumpMem")});
    EXPECT_TRUE(Has(memory, "totalUsed"));
    EXPECT_NE(out.All().find("Total memory used = "), std::string::npos);
    Result used = Event({vt::Text("GetUsedMem")});
    EXPECT_TRUE(Has(used, "usedMem"));
}

// ---- extensions ----

class Extensions : public CoreFixture {
protected:
    void TearDown() override {
        // The package list is global. Without the reset, the package added by one test would still
        // be there for the test that expects none.
        Extension_Reset();
        CoreFixture::TearDown();
    }

    // Values are stored as base64: "True" VHJ1ZQ==, "true" dHJ1ZQ==, "2.5" Mi41, "hello" aGVsbG8=,
    // "0.1" MC4x.
    static void AddServices() {
        // Kind 7 has no named constant and "other" holds the same value as "number", so the two
        // differ by kind alone. The option "empty" has no value at all.
        const struct {
            const char* name;
            const char* value;
            int32_t kind;
        } options[] = {
            {"upper", "VHJ1ZQ==", kExtensionOptionBool}, {"lower", "dHJ1ZQ==", kExtensionOptionBool},
            {"number", "Mi41", kExtensionOptionReal},    {"text", "aGVsbG8=", kExtensionOptionString},
            {"other", "Mi41", 7},                        {"empty", nullptr, kExtensionOptionString},
            {"fraction", "MC4x", kExtensionOptionReal},
        };
        auto package = std::make_unique<CExtensionPackage>();
        package->SetName("Services");
        package->SetVersion("1.2.0");
        package->SetOptionCount(7);
        // The option count was set to 7 before this loop, so that GetOption has an entry for each
        // index used here.
        for (int32_t i = 0; i < 7; ++i) {
            package->GetOption(i)->SetName(options[i].name);
            package->GetOption(i)->SetValue(options[i].value);
            package->GetOption(i)->SetKind(options[i].kind);
        }
        // Ownership passes to the global list, and the local pointer is empty from here on.
        Extension_Packages.push_back(std::move(package));
    }
};

TEST_F(Extensions, WithoutPackagesEveryNameIsUnknown) {
    // An unknown extension is an ordinary answer, not an error: false or undefined comes back and
    // nothing is reported.
    EXPECT_EQ(CallFreeing("extension_exists", {vt::Text("Services")}).real(), 0);
    EXPECT_EQ(CallFreeing("extension_get_version", {vt::Text("Services")}).kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallFreeing("extension_get_options", {vt::Text("Services")}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(Extensions, OptionsAreTypedByTheirKind) {
    AddServices();
    EXPECT_EQ(CallFreeing("extension_exists", {vt::Text("Services")}).real(), 1);
    // Names are matched with their case, so "services" does not find "Services".
    EXPECT_EQ(CallFreeing("extension_exists", {vt::Text("services")}).real(), 0);
    EXPECT_EQ(CallFreeing("extension_get_version", {vt::Text("Services")}).text(), "1.2.0");
    EXPECT_EQ(CallFreeing("extension_get_option_count", {vt::Text("Services")}).real(), 7);
    auto value = [&](const char* option) {
        return CallFreeing("extension_get_option_value", {vt::Text("Services"), vt::Text(option)});
    };
    Result upper = value("upper");
    EXPECT_EQ(upper.kind(), VALUE_BOOL);
    EXPECT_EQ(upper.real(), 1);
    EXPECT_EQ(value("lower").real(), 0);  // only "True" is true
    EXPECT_EQ(value("number").real(), 2.5);
    // The float nearest to 0.1 is about 0.1000000015 once widened, so comparing with the double
    // 0.1 would fail. The value 2.5 above is exact in both types.
    EXPECT_EQ(value("fraction").real(), double(0.1f));  // read as a 32-bit float
    EXPECT_EQ(value("text").text(), "hello");
    // Three ways to get undefined: a kind that is not handled, an option without a value and a
    // name that does not exist.
    EXPECT_EQ(value("other").kind(), VALUE_UNDEFINED);
    EXPECT_EQ(value("empty").kind(), VALUE_UNDEFINED);
    EXPECT_EQ(value("missing").kind(), VALUE_UNDEFINED);

    Result names = CallFreeing("extension_get_option_names", {vt::Text("Services")});
    ASSERT_EQ(names.kind(), VALUE_ARRAY);
    ASSERT_EQ(names.v.arr->length, 7);
    // Index 2 is the third option added, so the names keep the order in which the package lists
    // them.
    EXPECT_STREQ(Value_GetText(&names.v.arr->elements[2]), "number");

    Result options = CallFreeing("extension_get_options", {vt::Text("Services")});
    ASSERT_EQ(options.kind(), VALUE_OBJECT);
    m_objects.push_back(options.v.obj);
    // The struct holds converted values, not the stored text, and they match what
    // extension_get_option_value gives for the same options.
    EXPECT_EQ(CallFreeing("struct_get", {options.v, vt::Text("text")}).text(), "hello");
    EXPECT_EQ(CallFreeing("struct_get", {options.v, vt::Text("number")}).real(), 2.5);
    EXPECT_EQ(CallFreeing("struct_get", {options.v, vt::Text("fraction")}).real(), double(0.1f));
}

TEST_F(Extensions, WrongArgumentCountsAreReported) {
    // The three calls pass no argument, one too many and one too few. Each adds one report, in the
    // order of the calls.
    CallWith("extension_exists", {});
    CallFreeing("extension_get_option_names", {vt::Text("a"), vt::Text("b")});
    CallFreeing("extension_get_option_value", {vt::Text("a")});
    ASSERT_EQ(vt::g_reports.size(), 3u);
    EXPECT_EQ(vt::g_reports[0], "extension_exists() - requires one argument to be passed in");
    EXPECT_EQ(vt::g_reports[1], "extension_get_option_names() - requires one argument to be passed in");
    EXPECT_EQ(vt::g_reports[2], "extension_get_option_value() - requires two arguments to be passed in");
}

TEST_F(Extensions, ExternalFunctionsAreCheckedAndNeverDefined) {
    // Each of the first four rows fails for its own reason: no arguments, two announced but one
    // type given, 17 against a limit of 16, and five with a string (type 1) among them. The last
    // has four strings, which the limits allow, and it still ends in the general error.
    const struct {
        std::vector<double> typesAndCount;  // argument count, then the types
        const char* report;
    } cases[] = {
        {{0}, "Error defining an external function."},
        {{2, 0}, "Wrong number of arguments to external_define()"},
        {{17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "DLL functions can have at most 16 arguments"},
        {{5, 0, 0, 1, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{4, 1, 1, 1, 1}, "Error defining an external function."},
    };
    for (const auto& c : cases) {
        vt::g_reports.clear();
        // The count is the fifth argument and the types follow it, so the table's numbers are
        // appended after these four.
        std::vector<RValue> args = {vt::Text("libgame.so"), vt::Text("entry"), Real(0), Real(0)};
        for (double d : c.typesAndCount) args.push_back(Real(d));
        Result id = CallWith("external_define", args);
        for (RValue& a : args) Value_Free(&a);
        // Every case gives the id -1, including the one that keeps to the limits.
        EXPECT_EQ(id.real(), -1) << c.report;
        ASSERT_EQ(vt::g_reports.size(), 1u) << c.report;
        EXPECT_EQ(vt::g_reports[0], c.report);
    }
    vt::g_reports.clear();
    // The id -1 that a failed definition returns can be passed on to external_call. The call
    // answers -1 and reports nothing.
    EXPECT_EQ(CallReals("external_call", {-1}).real(), -1);
    // No function is bound in slot 0: the call gives the real 0.
    EXPECT_EQ(CallReals("external_call", {0, 1}).real(), 0);
    EXPECT_TRUE(vt::g_reports.empty());
}

}  // namespace
