// The game rows beside the event built-ins: position_destroy and
// position_change, the scheduler resolution, game_change and the delta_time
// and display_aa variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/base/Timing.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Kwl.h"
#include "runner/object/TimeSource.h"
#include "runner/run/Startup.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using objtest::Ev;
using objtest::Log;
using objtest::Obj;

// The user event below hands these two names to the game-code Call, while the tests reach
// built-ins by string name through the fixture's own Call.
KWL_BUILTIN(instance_change);
KWL_BUILTIN(instance_exists);

// The tests compare the whole log, so a second run of this handler or a changed order makes them
// fail.
KWL_EVENT(kwl_Object_oPosBox_Destroy_0) { Log().push_back("box.destroy"); }
KWL_EVENT(kwl_Object_oPosOther_Create_0) { Log().push_back("other.create"); }
// Game code asking right after an object change: the changed instance counts
// under its new object only, though the change is still pending.
KWL_EVENT(kwl_Object_oPosBox_Other_10) {
    // Object 1 is oPosOther. The false leaves out the destroy and create events, which is why the
    // test running this handler expects neither "box.destroy" nor "other.create" in the log.
    Call(instance_change, 1, false);
    Log().push_back(IsTrue(Call(instance_exists, 0)) ? "box exists" : "no box");
    Log().push_back(IsTrue(Call(instance_exists, 1)) ? "other exists" : "no other");
    // The -1 stands for the calling instance itself, which goes on existing across the change.
    Log().push_back(IsTrue(Call(instance_exists, -1)) ? "self exists" : "no self");
}

namespace {

// These are positions in the LoadObjects list of SetUp. The user event above uses the bare numbers
// 0 and 1, so reordering that list means changing both places.
constexpr int32_t kBox = 0;
constexpr int32_t kOther = 1;

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Loads the two objects and calls built-ins the way the function registry exposes them, so a wrong
// name or a missing row shows up as a test failure.
class GameRows : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({{"oPosBox", -1,
                                  {{EVENT_DESTROY, 0, "kwl_Object_oPosBox_Destroy_0"},
                                   {EVENT_OTHER, 10, "kwl_Object_oPosBox_Other_10"}}},
                                 {"oPosOther", -1, {{EVENT_CREATE, 0, "kwl_Object_oPosOther_Create_0"}}}}))
            << console.text;
        // With this mask a box at (0, 0) and one at (5, 5) both cover the point (7, 7), while one
        // at (50, 50) does not. The points used by the tests depend on this size.
        spritemasktest::Define(0, colltest::BoxSprite(10, 10));
    }

    // Looks the built-in up by name, runs it with no self and no other, and turns its result into
    // a double. An undefined result becomes -999, which keeps it apart from the -1 that
    // scheduler_resolution_get really returns.
    double Call(const char* name, std::vector<RValue> args) {
        int32_t id = -1;
        // An EXPECT is used because gtest's fatal assertions can stand only in functions that
        // return void.
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        TempValue result;
        routine(&result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        // The vector is this function's own copy, and its values are released here once the
        // routine is done. The result lives in its own TempValue and is read afterwards.
        for (RValue& v : args) Value_Free(&v);
        return Value_Kind(&result.v) == VALUE_UNDEFINED ? -999 : Value_AsReal(&result.v);
    }
};

TEST_F(GameRows, PositionDestroyTakesEveryLiveInstanceUnderThePoint) {
    CInstance* hit = Make(kBox, 0, 0, 0);
    CInstance* alsoHit = Make(kBox, 5, 5, 0);
    CInstance* missed = Make(kBox, 50, 50, 0);
    Call("position_destroy", {Num(7), Num(7)});
    // Two equal entries mean one destroy event for each box under the point, and none for the
    // third.
    EXPECT_EQ(Log(), (std::vector<std::string>{"box.destroy", "box.destroy"}));
    EXPECT_NE(hit->instanceFlags & kInstDestroyed, 0u);
    EXPECT_NE(alsoHit->instanceFlags & kInstDestroyed, 0u);
    EXPECT_EQ(missed->instanceFlags & kInstDestroyed, 0u);
    // Destroyed instances are not destroyed twice.
    Log().clear();
    // The two boxes still cover (7, 7) but now carry kInstDestroyed, so the second call must pass
    // over them without running their event.
    Call("position_destroy", {Num(7), Num(7)});
    EXPECT_TRUE(Log().empty());
}

TEST_F(GameRows, PositionChangeChangesTheObjectsUnderThePoint) {
    CInstance* hit = Make(kBox, 0, 0, 0);
    CInstance* missed = Make(kBox, 50, 50, 0);
    // An unknown target object is reported and changes nothing: the box keeps its index, and the
    // exact log expected further down shows that no event ran for this call either.
    Call("position_change", {Num(3), Num(3), Num(99), Num(0)});
    EXPECT_EQ(Error_LastText(), std::string("Asking to change into non-existing object: 99"));
    EXPECT_EQ(hit->objectIndex, kBox);
    // With 1 as the last argument the events run, the old object's destroy first and then the new
    // object's create.
    Call("position_change", {Num(3), Num(3), Num(kOther), Num(1)});
    EXPECT_EQ(Log(), (std::vector<std::string>{"box.destroy", "other.create"}));
    EXPECT_EQ(hit->objectIndex, kOther);
    EXPECT_EQ(missed->objectIndex, kBox);
}

TEST_F(GameRows, InstanceExistsInGameCodeCountsAPendingChangeUnderItsNewObject) {
    CInstance* inst = Make(kBox, 0, 0, 0);
    inst->PerformEvent(inst, kBox, EVENT_OTHER, 10, false);
    // The flag is still set after the handler has returned, which proves that the three questions
    // were asked while the change was pending.
    ASSERT_NE(inst->instanceFlags & kInstPendingChange, 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"no box", "other exists", "self exists"}));
}

// An instance deactivated earlier in the same step is still on the room's
// active list: both built-ins take it (its events run); one destroyed before
// is left alone.
TEST_F(GameRows, PositionBuiltinsTakeAnInstanceDeactivatedInTheSameStep) {
    // One row per built-in. The field destroyed holds the expected value of the flag after
    // masking, so it is kInstDestroyed or 0 and not a true/false value.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        std::vector<std::string> log;
        uint32_t destroyed;
        int32_t object;
    };
    const Case cases[] = {
        {"position_destroy", {3, 3}, {"box.destroy"}, kInstDestroyed, kBox},
        {"position_change", {3, 3, kOther, 1}, {"box.destroy", "other.create"}, 0, kOther},
    };
    // The rows share one room. The box destroyed by the first row still lies under (3, 3) in the
    // second, whose log must nevertheless hold just one destroy and one create.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        CInstance* inst = Make(kBox, 0, 0, 0);
        Call("instance_deactivate_object", {Num(inst->id)});
        // Checks the precondition: if the instance were not deactivated here, the rest of the row
        // would pass without testing anything special.
        ASSERT_NE(inst->instanceFlags & kInstDeactivated, 0u);
        Log().clear();
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Num(d));
        Call(c.builtin, args);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(inst->instanceFlags & kInstDestroyed, c.destroyed);
        EXPECT_EQ(inst->objectIndex, c.object);
    }
}

TEST_F(GameRows, SchedulerResolutionIsRememberedAndLowersTheSleepMargin) {
    // The margin in force before the test is kept, as the expectations are relative to it and not
    // to a fixed number.
    const int32_t margin = Timing_GetSleepMargin();
    EXPECT_EQ(Call("scheduler_resolution_get", {}), -1);
    Call("scheduler_resolution_set", {Num(2)});
    EXPECT_EQ(Call("scheduler_resolution_get", {}), 2);
    // Setting a resolution can lower the margin but not raise it: a margin of 10 becomes 2, and a
    // margin of 1 stays 1.
    EXPECT_EQ(Timing_GetSleepMargin(), std::min(margin, 2));
    // Zero removes the resolution: the getter goes back to -1 and the earlier margin returns.
    Call("scheduler_resolution_set", {Num(0)});
    EXPECT_EQ(Call("scheduler_resolution_get", {}), -1);
    EXPECT_EQ(Timing_GetSleepMargin(), margin);
    EXPECT_NE(console.text.find("Setting scheduler resolution to 2\n"), std::string::npos);
    EXPECT_NE(console.text.find("Unsetting previous scheduler resolution of 2\n"), std::string::npos);
}

TEST_F(GameRows, SchedulerResolutionReleasesTheStartUpPeriodFirst) {
    // Start-up sets the finest period; the game's own period replaces it:
    // the start-up one is released (its margin given back) before the new
    // one is set. The getter reads only a period the game set: -1 before.
    const int32_t margin = Timing_GetSleepMargin();
    // A known margin makes the steps traceable: 10 drops to 1 for the start-up period, returns to
    // 10 on release, drops to 5 for the game's period and ends at 10. Were the start-up period not
    // released first, the smaller of 1 and 5 would leave the margin at 1.
    Timing_SetSleepMargin(10);
    Timer_SetSchedulerResolution(Timer_MinimumPeriod());
    EXPECT_EQ(Call("scheduler_resolution_get", {}), -1);
    EXPECT_EQ(Timing_GetSleepMargin(), 1);
    // The next check compares the complete console text, so earlier output has to go.
    console.text.clear();
    Call("scheduler_resolution_set", {Num(5)});
    EXPECT_EQ(console.text,
              "Unsetting previous scheduler resolution of 1\n"
              "Setting scheduler resolution to 5\n");
    EXPECT_EQ(Timing_GetSleepMargin(), 5);
    EXPECT_EQ(Call("scheduler_resolution_get", {}), 5);
    Call("scheduler_resolution_set", {Num(0)});
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    EXPECT_EQ(Call("scheduler_resolution_get", {}), -1);
    // The margin is not part of the fixture object, so the value found at the start is put back
    // for later tests.
    Timing_SetSleepMargin(margin);
}

// game_change takes the working folder first: it is glued to the current
// folder, either separator read as this system's. That folder does not
// exist here, so nothing starts and the call returns.
TEST_F(GameRows, GameChangeTakesTheWorkingFolderFirst) {
    // Both spellings in the loop must lead to exactly this text, with forward slashes in the added
    // part.
    const std::string folder = std::filesystem::current_path().string() + "/other/sub";
    // If the folder did exist, the call could go further than the failed start that this test
    // expects, so the test stops here in that case.
    ASSERT_FALSE(std::filesystem::exists(folder));
    for (const char* given : {"/other/sub", "\\other\\sub"}) {
        SCOPED_TRACE(given);
        RValue text, parameters;
        Value_InitStaticString(&text, given);
        Value_InitStaticString(&parameters, "-game other.win");
        // Clearing per round keeps the output of the first spelling from satisfying the checks of
        // the second.
        console.text.clear();
        Call("game_change", {text, parameters});
        EXPECT_TRUE(console.Has("Setting workingdir to " + folder + "\n")) << console.text;
        EXPECT_TRUE(console.Has("CreateProcess() failed with error code: 0x2\n")) << console.text;
    }
}

TEST_F(GameRows, DeltaTimeReadsTheLastFrameInterval) {
    // The number given here comes back unchanged from delta_time, so the variable neither scales
    // nor rounds it.
    TimeSource_FrameStart(16667);
    RValue value;
    Value_InitUndefined(&value);
    // Both variables are read with a null self, as they belong to no instance.
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("delta_time"), 0, &value));
    EXPECT_EQ(Value_AsReal(&value), 16667);
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("display_aa"), 0, &value));
    EXPECT_EQ(Value_AsReal(&value), 0);
}

}  // namespace
