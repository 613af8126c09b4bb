// Time sources: periods in frames and seconds, repetitions, the trees under
// the three roots with pause and destruction, call_later and call_cancel,
// and the built-ins' answers.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Kwl.h"
#include "runner/function/Function_Array.h"
#include "runner/object/TimeSource.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using objtest::Log;

namespace {
// A script callback is handed no source id, so the routine below finds its own source through this
// variable. A test has to set it before the source first fires; -1 stands until then.
int32_t g_selfDestroying = -1;  // the source ts_destroy_self destroys
}  // namespace

// Logs "tick" and its arguments.
KWL_ROUTINE(kwl_Script_ts_tick, 0) {
    // Arguments are cut to whole numbers, so a callback given 7 and 8 logs "tick 7 8" and one
    // without arguments logs plain "tick". TickFrames relies on the line starting with "tick".
    std::string text = "tick";
    for (int32_t i = 0; i < argc(); ++i) {
        kwl::Val v = arg(i);
        text += " " + std::to_string(static_cast<int>(Value_AsReal(v.get())));
    }
    Log().push_back(text);
}

// Destroys its own source while it runs.
KWL_ROUTINE(kwl_Script_ts_destroy_self, 0) {
    // Logged before the destroy call, so the log shows that the routine was entered even if
    // nothing after this line were reached.
    Log().push_back("destroying");
    TimeSource_Destroy(g_selfDestroying);
    // Asked while the callback is still running: the id must already be unknown here, although the
    // source it named is the one being run.
    Log().push_back(TimeSource_Exists(g_selfDestroying) ? "still in map" : "left the map");
}

namespace {

// The script numbers follow the order of the list given to WriteScripts in SetUp: ts_tick is
// script 0 and ts_destroy_self script 1. Reordering that list without changing these constants
// would make the tests run the wrong callback.
constexpr double kTick = kFunctionIdScriptBase + 0;
constexpr double kDestroySelf = kFunctionIdScriptBase + 1;
// About a sixtieth of a second. Sources counted in frames advance by one per pass whatever this
// is; it matters to sources counted in seconds.
constexpr int64_t kFrameMicros = 16667;

// Makes a real for an argument list. A real holds no reference, so tests can drop these values
// without freeing them.
RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Each test gets a freshly loaded package with two scripts and one object, and drives the time
// sources directly through Frame instead of through the main loop.
class TimeSources : public objtest::Game {
protected:
    // The order matters: the package is built and loaded before the game starts, and the sources
    // are emptied before the pass that uses up leftover time, so that this pass has no source to
    // fire.
    void SetUp() override {
        Game::SetUp();
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder.push_back(0);
        pack::WriteGeneral(b, general);
        // Code entries are named by the routines defined above, and the scripts on the next line
        // refer to them by position, 0 and 1.
        pack::WriteCode(b, {"kwl_Script_ts_tick", "kwl_Script_ts_destroy_self"});
        pack::WriteScripts(b, {{"ts_tick", 0, false}, {"ts_destroy_self", 1, false}});
        pack::WriteObjects(b, {pack::ObjectInfo{}});
        m_package = b.Build();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        TimeSource_DestroyAll();
        // Time an earlier case gave the roots without running their events
        // (a frame's start alone) is spent here, so that this case's sources
        // count from none, as at a start.
        TimeSource_FrameStart(0);
        Events_TimeSources();
    }
    void TearDown() override {
        // Sources go before the base class takes the game down, since they hold callbacks and
        // argument arrays that belong to the running game.
        TimeSource_DestroyAll();
        Game::TearDown();
    }

    // Calls built-in `name`; the result stays in `out`.
    void Call(TempValue* out, const char* name, std::vector<RValue> args) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        routine(&out->v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& v : args) Value_Free(&v);
    }
    double Real(const char* name, std::vector<RValue> args) {
        TempValue r;
        Call(&r, name, std::move(args));
        // An undefined answer becomes NAN, which no expected number equals, so tests check for
        // undefined with isnan.
        return Value_Kind(&r.v) == VALUE_UNDEFINED ? NAN : Value_AsReal(&r.v);
    }

    // One frame of `micros` real (and game) time, then the step's pass.
    void Frame(int64_t micros = kFrameMicros) {
        // The time has to be handed out first, because the pass on the next line works with what
        // the frame start gave the roots.
        TimeSource_FrameStart(micros);
        Events_TimeSources();
    }
    // The frames (1-based) in which "tick" was logged, out of `frames`.
    std::vector<int> TickFrames(int frames, int64_t micros = kFrameMicros) {
        // A frame is listed once per tick, so two sources firing in frame 2 give 2 twice. The log
        // is cleared before each frame, which leaves just the last frame's lines in it afterwards.
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            Log().clear();
            Frame(micros);
            for (const std::string& line : Log()) {
                // rfind with start position 0 matches at the beginning of the line or not at all,
                // so "tick 7 8" counts as well as "tick".
                if (line.rfind("tick", 0) == 0) out.push_back(f);
            }
        }
        return out;
    }

    // Shorthand for a source without callback arguments and with expiry type 1. It comes back
    // inactive, so a test must start it, or a source above it, before it can fire.
    int32_t Create(int32_t parent, double period, int32_t units, double callback, int64_t reps = 1) {
        RValue cb = Num(callback);
        return TimeSource_Create(parent, period, units, &cb, nullptr, reps, 1);
    }

    std::vector<uint8_t> m_package;
};

TEST_F(TimeSources, CreateWithTooFewArgumentsReportsAndAnswersMinusOne) {
    // Three arguments are one short of the minimum of four. The built-in answers -1 as a plain
    // number and leaves its message as the last error, where a successful call answers a
    // reference.
    EXPECT_EQ(Real("time_source_create", {Num(kTimeSourceGameId), Num(1), Num(1)}), -1);
    EXPECT_STREQ(Error_LastText(), "time_source_create: 4-7 arguments are required");

    TempValue made;
    Call(&made, "time_source_create", {Num(kTimeSourceGameId), Num(2), Num(kTimeSourceFrames), Num(kTick)});
    ASSERT_EQ(Value_Kind(&made.v), VALUE_REF);
    EXPECT_EQ(Value_RefType(&made.v), uint32_t(REF_TIME_SOURCE));
    const int32_t id = Value_RefIndex(&made.v);
    EXPECT_TRUE(TimeSource_Exists(id));
    EXPECT_EQ(TimeSource_GetState(id), kTimeSourceInactive);
    EXPECT_EQ(TimeSource_GetParent(id), kTimeSourceGameId);
    // The call gave no repetition count, so this is the default of one.
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), 1);
    // Ids read from references and from plain numbers alike.
    RValue ref;
    Value_InitRefTyped(&ref, REF_TIME_SOURCE, id);
    EXPECT_EQ(Real("time_source_get_period", {ref}), 2);
    EXPECT_EQ(Real("time_source_get_units", {Num(id)}), kTimeSourceFrames);
}

TEST_F(TimeSources, FrameSourceFiresEveryPeriodForItsRepetitionsAndStartRearmsIt) {
    // With period 3 and two repetitions the ticks fall in frames 3 and 6. Eight frames end before
    // a third tick would be due in frame 9, so it is the state and the counters below that show
    // the source has finished.
    const int32_t id = Create(kTimeSourceGameId, 3, kTimeSourceFrames, kTick, 2);
    TimeSource_Start(id);
    EXPECT_EQ(TickFrames(8), (std::vector<int>{3, 6}));
    EXPECT_EQ(TimeSource_GetState(id), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(id), 2);
    // Starting a source that has used up its repetitions restores both counters: two repetitions
    // left and the full three frames to wait, so the next tick comes in the third frame counted
    // from here.
    TimeSource_Start(id);
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), 2);
    EXPECT_EQ(TimeSource_GetTimeRemaining(id), 3);
    EXPECT_EQ(TickFrames(3), (std::vector<int>{3}));
}

TEST_F(TimeSources, SecondsSourceFiresOncePerPassAndKeepsTheRemainder) {
    const int32_t id = Create(kTimeSourceGlobalId, 0.5, kTimeSourceSeconds, kTick, -1);
    TimeSource_Start(id);
    // A single pass of 1.6 s covers three whole periods of 0.5 s, yet the callback runs once.
    EXPECT_EQ(TickFrames(1, 1600000), (std::vector<int>{1}));
    // The three periods use 1.5 s and the 0.1 s left over counts towards the next one, so 0.5 -
    // 0.1 = 0.4 s remain. Starting a full period afresh would give 0.5.
    EXPECT_NEAR(TimeSource_GetTimeRemaining(id), 0.4, 1e-9);
    // -1 means no limit, and firing does not count it down.
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), -1);
    EXPECT_EQ(TimeSource_GetState(id), kTimeSourceActive);
}

TEST_F(TimeSources, ConfigurationErrorsAndClippedPeriods) {
    RValue cb = Num(kTick);
    RValue text;
    Value_InitStaticString(&text, "nope");
    // 0.25 is both below one frame and not whole, so this single call must print both warnings and
    // still create a source, with a period of 1.
    const int32_t frames = TimeSource_Create(kTimeSourceGameId, 0.25, kTimeSourceFrames, &cb, nullptr, 1, 1);
    EXPECT_EQ(TimeSource_GetPeriod(frames), 1);
    EXPECT_NE(console.text.find("Warning: Frame-based time source period was too low and will be clipped (min: 1)."),
              std::string::npos);
    EXPECT_NE(console.text.find("Warning: Non-integral period for a frame-based time source will be converted"),
              std::string::npos);
    // NAN is no usable period and is raised to the smallest one for seconds, a millionth.
    const int32_t tiny = TimeSource_Create(kTimeSourceGameId, NAN, kTimeSourceSeconds, &cb, nullptr, 1, 1);
    EXPECT_EQ(TimeSource_GetPeriod(tiny), 0.000001);
    const int32_t huge = TimeSource_Create(kTimeSourceGameId, 1e300, kTimeSourceFrames, &cb, nullptr, 1, 1);
    // This is 2^63 - 1024, the largest double below 2^63. The huge period is clipped to it so that
    // it still fits a signed 64-bit frame count.
    EXPECT_EQ(TimeSource_GetPeriod(huge), double(0x7FFFFFFFFFFFFC00));

    struct Case {
        int32_t units;
        const RValue* callback;
        int64_t reps;
        int32_t expiry;
        const char* message;
    };
    // Each row spoils one setting and leaves the rest valid, so the message can come from that
    // setting alone. For repetitions, 0 and -2 are refused while -1 is the accepted way to say no
    // limit.
    const Case cases[] = {
        {7, &cb, 1, 1, "Illegal time source unit type: 7"},
        {kTimeSourceFrames, &text, 1, 1, "Time source callback must be a method or function"},
        {kTimeSourceFrames, &cb, 0, 1, "Illegal time source repetition value: 0"},
        {kTimeSourceFrames, &cb, -2, 1, "Illegal time source repetition value: -2"},
        {kTimeSourceFrames, &cb, 1, 2, "Illegal time source expiry type: 2"},
    };
    for (const Case& c : cases) {
        // Without this, a case that reported nothing could still pass on the text left by the case
        // before it.
        Error_ClearLast();
        TimeSource_Create(kTimeSourceGameId, 1, c.units, c.callback, nullptr, c.reps, c.expiry);
        EXPECT_STREQ(Error_LastText(), c.message);
    }
    Error_ClearLast();
    // The callback's number is passed a second time as the argument list, where it is refused for
    // not being an array.
    TimeSource_Create(kTimeSourceGameId, 1, kTimeSourceFrames, &cb, &cb, 1, 1);
    EXPECT_STREQ(Error_LastText(), "Time source callback arguments must be an array");
    Value_Free(&text);
}

TEST_F(TimeSources, ArgumentsArePassedFromTheirOwnCopy) {
    TempValue array;
    Array_NewResult(&array.v);
    // Fills the array with 7 and 8, the values the callback is expected to see.
    for (int i = 0; i < 2; ++i) {
        RValue v = Num(7 + i);
        Value_SetArrayElement(&array.v, &v, nullptr, i);
    }
    RValue cb = Num(kTick);
    const int32_t id = TimeSource_Create(kTimeSourceGameId, 1, kTimeSourceFrames, &cb, &array.v, 1, 1);
    RValue changed = Num(99);
    // The write comes after the source was created and before it fires. If the source shared the
    // caller's array, the log would read "tick 99 8".
    Value_SetArrayElement(&array.v, &changed, nullptr, 0);
    TimeSource_Start(id);
    Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"tick 7 8"});
}

TEST_F(TimeSources, AMethodCallbackHeldOnlyByItsSourceSurvivesACollection) {
    // The method needs an object to be bound to; an empty struct is enough, because ts_tick does
    // not look at its self.
    ZBObjectBase* bound = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(bound);
    RValue target;
    Value_InitObject(&target, bound);
    TempValue method;
    Call(&method, "method", {target, Num(kTick)});
    ASSERT_EQ(Value_Kind(&method.v), VALUE_OBJECT);
    TempValue made;
    RValue callback;
    // Call frees the arguments it is given, so the built-in gets a copy and `method` keeps its own
    // reference until it is dropped below.
    Value_CopyInto(&callback, &method.v);
    Call(&made, "call_later", {Num(1), Num(kTimeSourceFrames), callback});
    Value_Free(&method.v);
    // Overwrites the freed value, so no stale reference to the method stays in `method` while the
    // collector runs.
    Value_InitUndefined(&method.v);
    // By now the pending call is what still refers to the method. If the collector did not count
    // that reference, the callback would be gone before the frame below runs it.
    GC_CollectNow();
    Frame();
    EXPECT_EQ(Log(), std::vector<std::string>{"tick"});
}

TEST_F(TimeSources, PausingTheGameRootPausesItsTreeButNotTheGlobalTree) {
    const int32_t game = Create(kTimeSourceGameId, 1, kTimeSourceFrames, kTick, -1);
    // A child of a child of the root, so the state changes made on the root below have to pass
    // through more than one level.
    const int32_t child = Create(game, 1, kTimeSourceFrames, kTick, -1);
    const int32_t global = Create(kTimeSourceGlobalId, 1, kTimeSourceFrames, kTick, -1);
    // Starting the root starts the sources under it, so `game` and `child` need no start of their
    // own. The global source is in another tree and is started by itself.
    TimeSource_Start(kTimeSourceGameId);
    TimeSource_Start(global);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceActive);
    EXPECT_EQ(Real("time_source_get_state", {Num(kTimeSourceGameId)}), kTimeSourceActive);
    // The global root has no state, so the built-in answers undefined, which Real turns into NAN.
    EXPECT_TRUE(std::isnan(Real("time_source_get_state", {Num(kTimeSourceGlobalId)})));

    TimeSource_Pause(kTimeSourceGameId);
    EXPECT_EQ(Real("time_source_get_state", {Num(kTimeSourceGameId)}), kTimeSourcePaused);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourcePaused);
    Frame();
    EXPECT_EQ(Log().size(), 1u);  // the global source only
    TimeSource_Resume(kTimeSourceGameId);
    Log().clear();
    Frame();
    // All three sources have a period of one frame, so after the resume one frame gives three
    // ticks: the game source, its child and the global one.
    EXPECT_EQ(Log().size(), 3u);
    // Starting a paused game root runs the root itself again, not only its tree.
    TimeSource_Pause(kTimeSourceGameId);
    TempValue started;
    Call(&started, "time_source_start", {Num(kTimeSourceGameId)});
    EXPECT_EQ(Real("time_source_get_state", {Num(kTimeSourceGameId)}), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceActive);
    // The global root has no state to change.
    TimeSource_Pause(kTimeSourceGlobalId);
    EXPECT_NE(console.text.find("Error: Cannot change the state of a stateless built-in time source"),
              std::string::npos);
}

TEST_F(TimeSources, DestroyRefusesRootsAndParentsAndTheTreeFormTakesEverything) {
    const int32_t parent = Create(kTimeSourceGameId, 1, kTimeSourceFrames, kTick);
    const int32_t child = Create(parent, 1, kTimeSourceFrames, kTick);
    // Three levels deep, so the tree form further down must go beyond the direct children to
    // remove this one.
    const int32_t grandchild = Create(child, 1, kTimeSourceFrames, kTick);
    // A plain destroy refuses a source that still has children. The refusal is printed to the
    // console and leaves the source in place.
    TimeSource_Destroy(parent);
    EXPECT_TRUE(TimeSource_Exists(parent));
    EXPECT_NE(console.text.find("Error: Cannot destroy the time source (index " + std::to_string(parent) +
                                ") until its children have been destroyed"),
              std::string::npos);
    TimeSource_Destroy(kTimeSourceGameId);
    EXPECT_NE(console.text.find("Error: Cannot destroy a built-in time source"), std::string::npos);
    TimeSource_Destroy(12345);
    EXPECT_NE(console.text.find("Error: Index 12345 does not correspond to an existing time source"),
              std::string::npos);

    TempValue children;
    Call(&children, "time_source_get_children", {Num(parent)});
    ASSERT_EQ(Value_Kind(&children.v), VALUE_ARRAY);
    // The list holds direct children, so the grandchild is not in it.
    ASSERT_EQ(children.v.arr->length, 1);
    EXPECT_EQ(Value_AsReal(&children.v.arr->elements[0]), child);

    TempValue r;
    // True as the second argument selects the tree form, which removes the same parent that the
    // plain form refused above.
    RValue yes;
    Value_InitBool(&yes, 1);
    Call(&r, "time_source_destroy", {Num(parent), yes});
    for (int32_t id : {parent, child, grandchild}) EXPECT_FALSE(TimeSource_Exists(id)) << id;
    // A root's tree form deletes its children and keeps the root.
    const int32_t other = Create(kTimeSourceGameId, 1, kTimeSourceFrames, kTick);
    TimeSource_DestroyTree(kTimeSourceGameId);
    EXPECT_FALSE(TimeSource_Exists(other));
    EXPECT_TRUE(TimeSource_Exists(kTimeSourceGameId));
    // The roots are not counted, so zero is reached although they still exist.
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeSources, DestroyingTheRunningSourceInItsCallbackDeletesItAfterwards) {
    // Unlimited repetitions, so a source that outlived its destruction would fire again in the
    // second frame and show up in the log.
    g_selfDestroying = Create(kTimeSourceGameId, 1, kTimeSourceFrames, kDestroySelf, -1);
    TimeSource_Start(g_selfDestroying);
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroying", "left the map"}));
    std::vector<int32_t> ids;
    // The callback has returned by now, so the parent must no longer list the source either; a
    // leftover entry here would refer to a deleted source.
    TimeSource_GetChildren(kTimeSourceGameId, &ids);
    EXPECT_TRUE(ids.empty());
    Log().clear();
    Frame();
    EXPECT_TRUE(Log().empty());
}

TEST_F(TimeSources, CallLaterIsReachedOnlyByCallCancel) {
    TempValue once, loop, cancelled;
    Call(&once, "call_later", {Num(2), Num(kTimeSourceFrames), Num(kTick)});
    RValue yes;
    Value_InitBool(&yes, 1);
    // True as the fourth argument makes the call repeat; without it the call is made once.
    Call(&loop, "call_later", {Num(1), Num(kTimeSourceFrames), Num(kTick), yes});
    Call(&cancelled, "call_later", {Num(1), Num(kTimeSourceFrames), Num(kTick)});
    const int32_t onceId = Value_RefIndex(&once.v);
    // The id belongs to a pending call, yet the time_source functions treat it as unknown: it does
    // not exist for them and its period is undefined. The total count below still includes it.
    EXPECT_FALSE(TimeSource_Exists(onceId));
    EXPECT_TRUE(std::isnan(Real("time_source_get_period", {Num(onceId)})));
    EXPECT_EQ(TimeSource_Count(), 3);
    TempValue r;
    // Cancelled before any frame has run. Had it stayed, frame 1 would appear twice in the list
    // below.
    Call(&r, "call_cancel", {Num(Value_RefIndex(&cancelled.v))});
    EXPECT_EQ(TimeSource_Count(), 2);

    // The looping call fires every frame; the single one once in frame 2 and then goes.
    EXPECT_EQ(TickFrames(3), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(TimeSource_Count(), 1);
    // The single call has fired and removed itself, so its id is unknown by now and cancelling it
    // is reported as an error.
    Call(&r, "call_cancel", {Num(onceId)});
    EXPECT_NE(console.text.find("Error: Index " + std::to_string(onceId) +
                                " does not correspond to an existing time source"),
              std::string::npos);
    // The game's end (and a restart) drops the pending calls.
    TimeSource_DestroyAll();
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeSources, StopResetAndTempoConversions) {
    const int32_t id = Create(kTimeSourceGameId, 2, kTimeSourceFrames, kTick, 3);
    TimeSource_Start(id);
    // One of the two frames has passed and nothing has fired yet. Stopping then puts the remaining
    // time back to the full two, which tells a stop from a pause.
    Frame();
    TimeSource_Stop(id);
    EXPECT_EQ(TimeSource_GetState(id), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetTimeRemaining(id), 2);
    // A reset differs from a stop in the state it leaves: inactive, as after creation, with all
    // three repetitions available.
    TimeSource_Reset(id);
    EXPECT_EQ(TimeSource_GetState(id), kTimeSourceInactive);
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), 3);
    TimeSource_Stop(kTimeSourceGameId);
    EXPECT_NE(console.text.find("Error: Cannot stop a built-in time source"), std::string::npos);

    // Both conversions divide 60 by their argument: 60 / 120 = 0.5 and 60 / 0.5 = 120. Zero
    // seconds therefore gives infinity and raises no error.
    EXPECT_EQ(Real("time_bpm_to_seconds", {Num(120)}), 0.5);
    EXPECT_EQ(Real("time_seconds_to_bpm", {Num(0.5)}), 120);
    EXPECT_TRUE(std::isinf(Real("time_seconds_to_bpm", {Num(0)})));
}

}  // namespace
