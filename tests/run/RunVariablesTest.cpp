// The global rows whose state the run layer keeps: lives and health with the
// events they run out into, the package header, the frame counters, the
// calendar, the show_score mark the saved-game header carries, the caption
// texts' defaults, and the release-mode switch of kwl_release_mode.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Date.h"
#include "runner/io/GameSave.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RunServices.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Draw_Internal.h"
#include "tests/object/ObjectFixture.h"
#include "tests/code/SaveBytes.h"

using objtest::Log;
using objtest::Obj;

// The events only leave a line in the shared log, so the tests can count how often each ran and in
// what order.
KWL_EVENT(kwl_Object_oLife_Other_6) { Log().push_back("no more lives"); }
KWL_EVENT(kwl_Object_oLife_Other_9) { Log().push_back("no more health"); }

namespace {

// Passed as the index to read or write the variable itself rather than one element of it.
constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

// Global because the report handler is a plain function and can carry no state; a test clears it
// before capturing.
std::vector<std::string> g_reports;
void CaptureReport(const char* text) { g_reports.push_back(text); }

class RunVariables : public objtest::Game {
protected:
    // Loads oLife as object 0 but places no instance, so a test that expects its events has to
    // create instances first.
    void SetUp() override {
        Game::SetUp();
        Obj life{"oLife", -1,
                 {{EVENT_OTHER, kOtherNoMoreLives, "kwl_Object_oLife_Other_6"},
                  {EVENT_OTHER, kOtherNoMoreHealth, "kwl_Object_oLife_Other_9"}}};
        ASSERT_TRUE(Load({life}));
    }

    // Reads through the same by-name lookup and getter for every variable. A failed read is
    // recorded but does not stop the test, and the zeroed value is then converted.
    static double Number(const char* name) {
        RValue out{};
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName(name), kWhole, &out)) << name;
        const double d = Value_ToReal(&out);
        Value_Free(&out);
        return d;
    }
    static std::string Text(const char* name) {
        RValue out{};
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName(name), kWhole, &out)) << name;
        // The characters are copied out before Value_Free, which may release the string they came
        // from.
        std::string text = Value_Kind(&out) == VALUE_STRING ? out.str->text : "<not a string>";
        Value_Free(&out);
        return text;
    }
    // Hands back the setter's answer, so callers can check for a refused write as well as an
    // accepted one.
    static bool Set(const char* name, double d) {
        RValue v{};
        Value_InitReal(&v, d);
        return BuiltinVar_Set(nullptr, Variable_FindIdByName(name), kWhole, &v);
    }
};

// The event belongs to the step from above 0 to 0 or below, not to the value itself: 1 to 0 runs
// it, 0 to -1 does not. With two instances, one such step logs two lines.
TEST_F(RunVariables, RunningOutOfLivesOrHealthRunsItsEventOnce) {
    Create(0);
    Create(0);
    ASSERT_TRUE(Set("lives", 1));
    ASSERT_TRUE(Set("lives", 0));
    EXPECT_EQ(Log(), std::vector<std::string>({"no more lives", "no more lives"}));  // once per instance
    Log().clear();
    ASSERT_TRUE(Set("lives", -1));  // was not above 0
    ASSERT_TRUE(Set("lives", 2.5));  // ties to even
    EXPECT_EQ(Number("lives"), 2);
    EXPECT_TRUE(Log().empty());

    // Health is not rounded as lives is: 0.5 stays 0.5 and still counts as above 0, so the next
    // write of 0 runs the event and the write of -3 does not.
    ASSERT_TRUE(Set("health", 0.5));
    EXPECT_EQ(Number("health"), 0.5);
    ASSERT_TRUE(Set("health", 0));
    ASSERT_TRUE(Set("health", -3));
    EXPECT_EQ(Log(), std::vector<std::string>({"no more health", "no more health"}));
}

TEST_F(RunVariables, HeaderCountersAndCalendar) {
    EXPECT_EQ(Number("game_id"), double(g_GameHeader.gameId));
    EXPECT_EQ(Text("game_project_name"), g_GameHeader.projectName);
    EXPECT_EQ(Number("debug_mode"), (g_GameHeader.debugDisabled & 1) ? 0 : 1);
    const std::string program = Text("program_directory");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');

    g_FramesLastSecond = 57;
    EXPECT_EQ(Number("fps"), 57);
    // The duration is in microseconds: 1000000 / 20000 gives 50 frames a second.
    g_GameSpeed.lastDuration.store(20000);
    EXPECT_EQ(Number("fps_real"), 50);

    const struct tm now = Date_Now();
    // struct tm counts years from 1900 and months from 0, so both need an offset; the weekday is
    // passed on as it is, with Sunday as 0.
    EXPECT_EQ(Number("current_year"), now.tm_year + 1900);
    EXPECT_EQ(Number("current_month"), now.tm_mon + 1);
    EXPECT_EQ(Number("current_weekday"), now.tm_wday);

    g_reports.clear();
    Error_SetReportHandler(CaptureReport);
    for (const char* readOnly : {"fps", "game_id", "current_year", "application_surface", "mouse_x"}) {
        EXPECT_FALSE(Set(readOnly, 1)) << readOnly;
    }
    // The handler is removed before the count is asserted, since a failed ASSERT leaves the test
    // at once and would keep the capture installed.
    Error_SetReportHandler(nullptr);
    ASSERT_EQ(g_reports.size(), 5u);
    EXPECT_EQ(g_reports[0], "unable to set built in variable fps\n");
}

TEST_F(RunVariables, TheSavedHeaderKeepsWhetherShowScoreWasAssigned) {
    // Cleared here so that the assignment below is what sets the mark, and cleared again after the
    // header is written so that only reading it back can restore the mark.
    BuiltinVar_SetShowScoreAssigned(false);
    ASSERT_TRUE(Set("show_score", 1));
    ByteBuffer saved;
    GameSave_WriteHeader(&saved);
    BuiltinVar_SetShowScoreAssigned(false);
    ByteBuffer reader(saved.Data(), saved.Size());
    ASSERT_TRUE(GameSave_ReadHeader(&reader));
    EXPECT_TRUE(BuiltinVar_ShowScoreAssigned());
}

}  // namespace

namespace {

// The pre-load initialisation gives the legacy caption texts their defaults,
// whatever a game stored in them before.
TEST_F(RunVariables, TheCaptionTextsStartWithTheirDefaults) {
    // A text unlike the default is stored first; otherwise the check would pass even if
    // initialisation left the captions alone.
    RValue other{};
    Value_InitString(&other, "Points ");
    EXPECT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("caption_score"), kWhole, &other));
    Value_Free(&other);
    Runner_InitSubsystems();
    EXPECT_EQ(Text("caption_score"), "Score: '");
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    EXPECT_EQ(Text("caption_health"), "Health: ");
}

// Start-up builds the circle tables at the precision of 24 segments.
TEST_F(RunVariables, StartUpBuildsTheCircleTables) {
    // A different precision and two zeroed entries make sure the values checked below come from a
    // rebuild. With 24 segments, entry 6 stands at 6 * 360 / 24 = 90 degrees, where the sine is 1.
    Draw_SetCirclePrecision(8);
    g_Draw.cosTable[0] = g_Draw.sinTable[6] = 0;
    Runner_InitSubsystems();
    EXPECT_EQ(Draw_GetCirclePrecision(), 24);
    EXPECT_FLOAT_EQ(g_Draw.cosTable[0], 1);
    EXPECT_FLOAT_EQ(g_Draw.sinTable[6], 1);  // a quarter turn
}

// kwl_release_mode(true) binds the grid and vertex writers that skip their
// checks; false binds the checked ones again.
TEST_F(RunVariables, ReleaseModeBuiltinRebindsTheCheckedRoutines) {
    // The id found by name is also the row number in the builtin table. A missing name is only
    // recorded here, because ASSERT cannot be used in a lambda that returns a value.
    auto routineOf = [](const char* name) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        return routine;
    };
    // Calls the builtin through the table with an argument array, as a call by index does, so its
    // own handling of the argument is tested too.
    auto releaseMode = [](double on) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName("kwl_release_mode", &id));
        RValue arg{}, result{};
        Value_InitReal(&arg, on);
        RValue* args[] = {&arg};
        Builtin_CallByIndex(nullptr, nullptr, &result, 1, id, args);
        Value_Free(&result);
    };
    // Sets the mode explicitly before taking the pointers, so the result does not depend on what
    // an earlier test left bound.
    releaseMode(0);
    const BuiltinRoutine gridSet = routineOf("ds_grid_set");
    const BuiltinRoutine freeze = routineOf("vertex_freeze");
    releaseMode(1);
    EXPECT_NE(routineOf("ds_grid_set"), gridSet);
    EXPECT_NE(routineOf("vertex_freeze"), freeze);
    releaseMode(0);
    EXPECT_EQ(routineOf("ds_grid_set"), gridSet);
    EXPECT_EQ(routineOf("vertex_freeze"), freeze);
}

}  // namespace
