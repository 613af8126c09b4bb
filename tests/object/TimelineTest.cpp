// Timelines: the "TMLN" chunk and the timeline table, the timeline pass over
// running instances, and the timeline built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Timeline.h"
#include "runner/run/MainLoop.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/TestRooms.h"
#include "tools/pack/Chunks_Timeline.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using objtest::Log;

namespace {

// Each moment routine logs the context it runs in: "<step>:<type>:<object>".
std::string Context() {
    // The event globals are read while the moment runs, and the object part holds the timeline's
    // index. The moment at step 10 of timeline 1 gives "10:100000:1".
    return std::to_string(g_EventSubtype) + ":" + std::to_string(g_EventType) + ":" + std::to_string(g_EventObject);
}

}  // namespace

// The three routines do the same; the step in their log line comes from the running context and
// not from the routine, so the log shows which moment the pass took them for.
KWL_EVENT(kwl_Timeline_tlMain_0) { Log().push_back(Context()); }
KWL_EVENT(kwl_Timeline_tlMain_10) { Log().push_back(Context()); }
KWL_EVENT(kwl_Timeline_tlMain_20) { Log().push_back(Context()); }
// Moves the instance's timeline position to 5.
KWL_EVENT(kwl_Timeline_tlJump_4) {
    Log().push_back("jump");
    // Writes the current position and leaves the previous one alone, so a test can tell the two
    // apart after the pass.
    static_cast<CInstance*>(selfObject())->Path()->timelinePosition = 5;
}
// The prefix tells a moment that runs a script from one that runs its own code, while the context
// behind it has the same form.
KWL_ROUTINE(kwl_Script_tl_script, 0) { Log().push_back("script " + Context()); }

namespace {

// Timeline indices of the test package.
constexpr int32_t kEmptySlot = 0;
// These indices are the positions in the vector that LoadWithTimelines fills. kMain being 1 is
// also why the expected contexts end in ":1".
constexpr int32_t kMain = 1;  // moments 0, 10, 20
constexpr int32_t kJump = 2;  // moments 4, 6, 8
constexpr int32_t kBare = 3;  // no moments

// Calls built-in `name` with self and the arguments; the result is returned.
struct Result {
    // Keeps the built-in's answer for as long as the Result lives, so text read from it stays
    // usable until the end of the test.
    TempValue value;
    double Real() const { return Value_AsReal(&value.v); }
};
// Passes `self` as both self and other; the calls in this file give null for it. The arguments are
// freed after the call, and a name that is not found leaves `out` as it was.
void CallBuiltin(Result* out, const char* name, ZBObjectBase* self, std::vector<RValue> args) {
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    routine(&out->value.v, self, self, static_cast<int>(args.size()), args.data());
    for (RValue& v : args) Value_Free(&v);
}
RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Every test starts with the four timelines below loaded, a started game and room 0 current, so
// that instances can be created and passes run at once.
class Timelines : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        // The loader reports failure by its return value, so it is asserted here, where the
        // console text can be added to the message.
        ASSERT_TRUE(LoadWithTimelines()) << console.text;
    }

    bool LoadWithTimelines() {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder.push_back(0);
        pack::WriteGeneral(b, general);
        // The position in this list is the code index used further down: 0 to 2 for the moments of
        // tlMain, 3 for the jump and 4 for the script.
        pack::WriteCode(b, {"kwl_Timeline_tlMain_0", "kwl_Timeline_tlMain_10", "kwl_Timeline_tlMain_20",
                            "kwl_Timeline_tlJump_4", "kwl_Script_tl_script"});
        pack::WriteScripts(b, {{"tl_script", 4, false}});
        pack::ObjectInfo thing;
        thing.name = "oThing";
        pack::WriteObjects(b, {thing});
        std::vector<pack::TimelineInfo> timelines(4);
        timelines[kEmptySlot].present = false;
        // Each moment is a step followed by a code index, in ascending order of steps.
        timelines[kMain] = {true, "tlMain", {{0, 0}, {10, 1}, {20, 2}}};
        // The second moment has no action and so no code. The third reuses code 0 and differs in
        // its last flags, to show that these do not decide whether it has code.
        timelines[kJump] = {true, "tlJump", {{4, 3}, {6, -1, false}, {8, 0, true, true, 0}}};
        timelines[kBare] = {true, "tl_Intro", {}};
        pack::WriteTimelines(b, timelines);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        // Instances need a current room to be created in, and the room is set once the game has
        // started.
        testrooms::Define(0);
        return testrooms::SetCurrent(0);
    }

    // An instance running `timeline` from `position` at `speed`.
    CInstance* Runner(int32_t timeline, float position, float speed, bool loop = false) {
        CInstance* inst = Create(0);
        InstancePathState* p = inst->Path();
        p->timelineIndex = timeline;
        p->timelinePosition = position;
        // Previous and current position start out equal, so the pass sees a position that nobody
        // has moved. The speed 0 case depends on this.
        p->timelinePositionPrevious = position;
        p->timelineSpeed = speed;
        inst->instanceFlags |= kInstTimelineRunning | (loop ? kInstTimelineLoop : 0);
        return inst;
    }

    // Runs `passes` timeline passes; gives the steps each pass ran, "|" between passes.
    std::string Passes(int passes) {
        // Bars stand between passes, so n passes give n - 1 of them and a pass that ran nothing
        // leaves an empty place: "0,10|20" is two passes and "|" is two silent ones.
        std::string out;
        for (int i = 0; i < passes; ++i) {
            Log().clear();
            Events_Timelines();
            if (i > 0) out += "|";
            // Keeps the text up to the first colon, which is the step. A line without a colon
            // would be kept whole, since find then gives npos.
            for (size_t k = 0; k < Log().size(); ++k) out += (k ? "," : "") + Log()[k].substr(0, Log()[k].find(':'));
        }
        return out;
    }

    std::vector<uint8_t> m_package;
};

TEST_F(Timelines, ChunkFillsTheTableWithEmptySlotsAndPackageNames) {
    // The empty slot counts towards the table's size, which keeps the indices of later timelines
    // as the package has them, but not towards the existing ones.
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_EQ(TimeLine_CountExisting(), 3);
    EXPECT_FALSE(TimeLine_Exists(kEmptySlot));
    EXPECT_STREQ(TimeLine_GetName(kEmptySlot), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(kMain), "tlMain");
    EXPECT_STREQ(TimeLine_GetName(99), "<undefined>");
    EXPECT_EQ(TimeLine_FindByName("tl_Intro"), kBare);
    // Names are compared with case, so "tl_intro" does not find "tl_Intro".
    EXPECT_EQ(TimeLine_FindByName("tl_intro"), -1);
    std::vector<int32_t> ids;
    TimeLine_CollectIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{kMain, kJump, kBare}));

    const CTimeLine* main = TimeLine_Get(kMain);
    ASSERT_EQ(main->GetMomentCount(), 3);
    EXPECT_EQ(main->GetMomentTime(2), 20);
    // An index outside the list answers 0 here, which is also a valid step, so callers cannot take
    // 0 as a sign of a missing moment.
    EXPECT_EQ(main->GetMomentTime(-1), 0);
    EXPECT_EQ(main->GetMoment(3), 0u);
    // A moment whose action list is empty still exists, without code; the
    // action offset alone gives a moment its code, whatever the word before it.
    const CTimeLine* jump = TimeLine_Get(kJump);
    ASSERT_EQ(jump->GetMomentCount(), 3);
    // A moment slot that holds no script is the address of an event record, hence the cast. The
    // code index -1 marks a moment with nothing to run.
    EXPECT_EQ(reinterpret_cast<const CEvent*>(jump->GetMoment(1))->codeIndex, -1);
    EXPECT_EQ(reinterpret_cast<const CEvent*>(jump->GetMoment(2))->codeIndex, 0);
}

TEST_F(Timelines, SearchesAroundTheMoments) {
    const CTimeLine* main = TimeLine_Get(kMain);
    const CTimeLine* bare = TimeLine_Get(kBare);
    struct Case {
        double x;
        int32_t atOrAfter, atOrBefore;
    };
    // The moments are at 0, 10 and 20. For 5 the next one is index 1 and the one before is index
    // 0; on a moment both searches give that moment. Past the end, at 20.5, the forward search
    // gives 3, the moment count, and before the start the backward search gives -1.
    for (const Case& c : {Case{-1, 0, -1}, Case{0, 0, 0}, Case{5, 1, 0}, Case{10, 1, 1}, Case{20, 2, 2},
                          Case{20.5, 3, 2}}) {
        EXPECT_EQ(main->FindMomentAtOrAfter(c.x), c.atOrAfter) << c.x;
        EXPECT_EQ(main->FindMomentAtOrBefore(c.x), c.atOrBefore) << c.x;
    }
    // Without moments the same two rules hold: the count, now 0, and -1. A caller must therefore
    // compare with the count before using the forward result as an index.
    EXPECT_EQ(bare->FindMomentAtOrAfter(3), 0);
    EXPECT_EQ(bare->FindMomentAtOrBefore(3), -1);
    // The exact search does not fall back on a neighbour: 11 gives -1 although 10 is close by.
    EXPECT_EQ(main->FindMoment(10), 1);
    EXPECT_EQ(main->FindMoment(11), -1);
}

TEST_F(Timelines, AddingKeepsIndicesAndDeletingMovesLaterTimelinesDown) {
    EXPECT_EQ(TimeLine_Add(), 4);
    EXPECT_STREQ(TimeLine_GetName(4), "__newtimeline4");
    // Neither an empty slot nor an index past the table can be deleted, and both refusals leave
    // the table unchanged.
    EXPECT_FALSE(TimeLine_Delete(kEmptySlot));
    EXPECT_FALSE(TimeLine_Delete(17));
    ASSERT_TRUE(TimeLine_Delete(kMain));
    // Deleting moves timelines 2, 3 and 4 down to 1, 2 and 3 but does not shorten the table; slot
    // 4 is left empty.
    EXPECT_EQ(TimeLine_Count(), 5);
    EXPECT_STREQ(TimeLine_GetName(kMain), "tlJump");
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline4");
    EXPECT_FALSE(TimeLine_Exists(4));
    // A new timeline goes to the end even though slot 4 is free. Its name is made from its index,
    // so "__newtimeline4" now sits at 3 and the new one is "__newtimeline5" at 5.
    EXPECT_EQ(TimeLine_Add(), 5);
    EXPECT_STREQ(TimeLine_GetName(5), "__newtimeline5");
}

TEST_F(Timelines, PassRunsTheMomentsThePositionCrosses) {
    struct Case {
        float position, speed;
        bool loop;
        int passes;
        const char* ran;
    };
    // Both looping rows need one more pass to show the wrap. From 19 at speed 1 the passes start
    // at 19, 20 and 0, giving nothing, 20 and 0. From 5 at speed -10 the first pass goes to -5 and
    // is moved to 20, so the moment at 20 runs in the second.
    const Case cases[] = {
        // Speed 1 from 0: the moment at 0 in the first pass, the one at 10 in the eleventh.
        {0, 1, false, 11, "0||||||||||10"},
        // Speed 15: steps in [0, 15) then [15, 30).
        {0, 15, false, 2, "0,10|20"},
        // Speed -15 from 20: only the moment at 20 (index 2 down to, not including, 1).
        {20, -15, false, 1, "20"},
        // Looping: the pass that leaves 21 resets to 0, and the moment at 0 runs again.
        {19, 1, true, 3, "|20|0"},
        // Looping backwards: below 0 the position goes to the last moment.
        {5, -10, true, 2, "|20"},
        // Speed 0 with an untouched position runs nothing.
        {10, 0, false, 2, "|"},
    };
    for (const Case& c : cases) {
        CInstance* inst = Runner(kMain, c.position, c.speed, c.loop);
        EXPECT_EQ(Passes(c.passes), c.ran) << c.position << " " << c.speed;
        // The instance stays in the room for the following cases, so it has to stop running or its
        // moments would mix into their logs.
        inst->instanceFlags &= ~kInstTimelineRunning;
    }
}

TEST_F(Timelines, MomentsRunUnderTheTimelineContextAndPositionAdvances) {
    CInstance* inst = Runner(kMain, 0, 1);
    // A known value to compare with after the pass: the moment must see the timeline's index in
    // this global, and the pass must put the old value back.
    g_EventObject = -1;
    Events_Timelines();
    EXPECT_EQ(Log(), std::vector<std::string>{"0:100000:1"});
    EXPECT_EQ(g_EventObject, -1);
    // One pass moves the position from 0 to 1 and keeps the 0 it started from as the previous
    // position.
    EXPECT_EQ(inst->pathState->timelinePosition, 1.0f);
    EXPECT_EQ(inst->pathState->timelinePositionPrevious, 0.0f);
    for (int i = 0; i < 9; ++i) Events_Timelines();
    // Ten passes have run in all, so the position is at 10, but the moment there is not due until
    // the next pass.
    EXPECT_EQ(inst->pathState->timelinePosition, 10.0f);
    // Without looping the position runs on past the last moment.
    for (int i = 0; i < 20; ++i) Events_Timelines();
    EXPECT_EQ(inst->pathState->timelinePosition, 30.0f);
    // Running off the end does not stop the timeline either: the flag stays set with the position
    // at 30, ten steps past the last moment.
    EXPECT_NE(inst->instanceFlags & kInstTimelineRunning, 0u);
}

TEST_F(Timelines, TheFrameStepRunsThePassOnlyForRunningInstances) {
    CInstance* inst = Runner(kMain, 0, 1);
    // Uses the whole step instead of calling the pass directly, which shows that the step includes
    // the pass and runs it once: the position moves by 1.
    DoAStep();
    EXPECT_EQ(Log(), std::vector<std::string>{"0:100000:1"});
    EXPECT_EQ(inst->pathState->timelinePosition, 1.0f);
    inst->instanceFlags &= ~kInstTimelineRunning;
    DoAStep();
    EXPECT_EQ(inst->pathState->timelinePosition, 1.0f);
}

TEST_F(Timelines, AMomentThatMovesThePositionKeepsItsValue) {
    // The position starts on the moment at 4, so the jump routine runs in the first pass.
    CInstance* inst = Runner(kJump, 4, 1);
    Events_Timelines();
    EXPECT_EQ(Log(), std::vector<std::string>{"jump"});
    // The moment wrote 5 and that stands. If the pass added the speed after running the moment,
    // this would be 6.
    EXPECT_EQ(inst->pathState->timelinePosition, 5.0f);
    EXPECT_EQ(inst->pathState->timelinePositionPrevious, 4.0f);
}

TEST_F(Timelines, PassSkipsStoppedMissingEmptyAndDeadInstances) {
    // Five instances that must run nothing, for different reasons: not running, a timeline without
    // moments, an empty slot, no timeline at all, and a deactivated instance. The stopped and the
    // deactivated one use kMain from 0, where a moment would otherwise be due at once.
    CInstance* stopped = Runner(kMain, 0, 1);
    stopped->instanceFlags &= ~kInstTimelineRunning;
    Runner(kBare, 0, 1);
    Runner(kEmptySlot, 0, 1);
    Runner(-1, 0, 1);
    CInstance* dead = Runner(kMain, 0, 1);
    dead->instanceFlags |= kInstDeactivated;
    Events_Timelines();
    EXPECT_TRUE(Log().empty());
    // A stopped instance is not moved either, so it can later go on from where it was.
    EXPECT_EQ(stopped->pathState->timelinePosition, 0.0f);
}

TEST_F(Timelines, PendingRoomChangeRunsNoMoment) {
    CInstance* inst = Runner(kMain, 0, 1);
    // Any value other than kRoomChangeNone means a change is waiting; 0 asks for room 0. It is set
    // back right after the pass, since it is a global that later steps and tests would see.
    RoomChangeCode = 0;
    Events_Timelines();
    RoomChangeCode = kRoomChangeNone;
    EXPECT_TRUE(Log().empty());
    // The position still advances although the moment at 0 was held back, so that moment is passed
    // over and not put off to the next pass.
    EXPECT_EQ(inst->pathState->timelinePosition, 1.0f);
}

TEST_F(Timelines, BuiltinsEditMomentsAndScriptMomentsRunTheScript) {
    Result r;
    // At an existing step the script replaces the moment; at a new one it is inserted in order.
    CallBuiltin(&r, "timeline_moment_add_script", nullptr, {Num(kMain), Num(10), Num(0)});
    CallBuiltin(&r, "timeline_moment_add_script", nullptr, {Num(kMain), Num(15), Num(kFunctionIdScriptBase)});
    const CTimeLine* main = TimeLine_Get(kMain);
    ASSERT_EQ(main->GetMomentCount(), 4);
    EXPECT_EQ(main->GetMomentTime(2), 15);
    CInstance* inst = Runner(kMain, 0, 1);
    // From 0 at speed 21 one pass covers the steps 0 up to but not including 21, so all four
    // moments run together and in order.
    inst->Path()->timelineSpeed = 21;
    Events_Timelines();
    EXPECT_EQ(Log(), (std::vector<std::string>{"0:100000:1", "script 10:100000:1", "script 15:100000:1",
                                               "20:100000:1"}));

    // Clearing removes the one moment at that step, and the moment at 20 moves back to index 2.
    // The script at step 10 stays.
    CallBuiltin(&r, "timeline_moment_clear", nullptr, {Num(kMain), Num(15)});
    EXPECT_EQ(main->GetMomentCount(), 3);
    EXPECT_EQ(main->GetMomentTime(2), 20);
    EXPECT_TRUE(TimeLine_SlotIsScript(main->GetMoment(1)));

    Result size, last, missingSize, missingLast, emptyLast, exists, noSlot;
    CallBuiltin(&size, "timeline_size", nullptr, {Num(kMain)});
    CallBuiltin(&last, "timeline_max_moment", nullptr, {Num(kMain)});
    CallBuiltin(&missingSize, "timeline_size", nullptr, {Num(kEmptySlot)});
    CallBuiltin(&missingLast, "timeline_max_moment", nullptr, {Num(kEmptySlot)});
    CallBuiltin(&emptyLast, "timeline_max_moment", nullptr, {Num(kBare)});
    CallBuiltin(&exists, "timeline_exists", nullptr, {Num(kJump)});
    CallBuiltin(&noSlot, "timeline_exists", nullptr, {Num(kEmptySlot)});
    EXPECT_EQ(size.Real(), 3);
    EXPECT_EQ(last.Real(), 20);
    // A missing timeline answers -1 to both questions, while an existing one without moments gives
    // 0 as its last moment, so the sign tells the two apart.
    EXPECT_EQ(missingSize.Real(), -1);
    EXPECT_EQ(missingLast.Real(), -1);
    EXPECT_EQ(emptyLast.Real(), 0);
    EXPECT_EQ(exists.Real(), 1);
    EXPECT_EQ(noSlot.Real(), 0);

    CallBuiltin(&r, "timeline_clear", nullptr, {Num(kMain)});
    // `main` is still used after the clear: clearing takes out the moments and leaves the timeline
    // object in the table.
    EXPECT_EQ(main->GetMomentCount(), 0);
}

TEST_F(Timelines, BuiltinsAddNameAndDeleteTimelines) {
    Result added, name, deleted;
    CallBuiltin(&added, "timeline_add", nullptr, {});
    EXPECT_EQ(Value_Kind(&added.value.v), VALUE_REF);
    EXPECT_EQ(Value_RefType(&added.value.v), uint32_t(REF_TIMELINE));
    // The package fills slots 0 to 3, so the first added timeline gets index 4.
    EXPECT_EQ(Value_RefIndex(&added.value.v), 4);
    CallBuiltin(&name, "timeline_get_name", nullptr, {Num(4)});
    EXPECT_STREQ(Value_GetText(&name.value.v), "__newtimeline4");
    CallBuiltin(&deleted, "timeline_delete", nullptr, {Num(kJump)});
    EXPECT_EQ(deleted.Real(), 1);
    // The timeline after the deleted one has moved into its index, so an index kept from before
    // the deletion now names another timeline.
    EXPECT_STREQ(TimeLine_GetName(kJump), "tl_Intro");

    Result refused;
    // A refused deletion answers 0 and leaves its message as the last error, and the game goes on.
    CallBuiltin(&refused, "timeline_delete", nullptr, {Num(kEmptySlot)});
    EXPECT_EQ(refused.Real(), 0);
    EXPECT_STREQ(Error_LastText(), "Trying to delete non-existing timeline.");
}

}  // namespace

namespace {

// Timeline chunks whose records or moments lie outside the game file stop
// the load with a message instead of reading past the file.
class BrokenTimelines : public objtest::Game {
protected:
    // Builds a package that is valid except for the timeline chunk, which `write` fills, so a
    // failed load can be put down to that chunk. A plain function pointer is enough because the
    // lambdas below capture nothing.
    bool LoadWithChunk(void (*write)(pack::Chunk&)) {
        pack::Builder b;
        pack::GeneralInfo general;
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {});
        pack::WriteObjects(b, {pack::ObjectInfo{}});
        pack::Chunk c = b.AddChunk("TMLN");
        write(c);
        m_package = b.Build();
        // One test loads several packages in a row, so each load starts from a reset runner and
        // not from what the failed one left.
        Runner_Reset();
        return LoadPackageReportsReturn(m_package.data(), m_package.size());
    }
    std::vector<uint8_t> m_package;
};

TEST_F(BrokenTimelines, RecordsAndMomentsOutsideTheFileFailTheLoad) {
    EXPECT_FALSE(LoadWithChunk([](pack::Chunk& c) {
        // The count comes first, then one file offset per timeline. 0xFFFFFF00 is the 4294967040
        // named in the message below.
        c.U32(1);
        c.U32(0xFFFFFF00u);  // a record past the end
    }));
    EXPECT_NE(console.text.find("TMLN: timeline 0 (offset 4294967040) runs past the end of the game file"),
              std::string::npos);
    EXPECT_FALSE(LoadWithChunk([](pack::Chunk& c) {
        std::vector<pack::Label> slots = c.OffsetList(1, "timeline");
        c.Bind(slots[0]);
        // A record holds the name's offset, the moment count and then a step and an action offset
        // for each moment. A null name is used so that the count is what fails.
        c.Null();
        // At 8 bytes for each moment this count asks for 0x80000000 bytes, one more than a signed
        // 32-bit size can hold, so a check done in such a type could miss it.
        c.I32(0x10000000);  // more moments than the file holds
    }));
    EXPECT_FALSE(LoadWithChunk([](pack::Chunk& c) {
        std::vector<pack::Label> slots = c.OffsetList(1, "timeline");
        c.Bind(slots[0]);
        c.Null();
        // The count and the step are fine here, so the load has to follow the moment's own offset
        // to notice the error.
        c.I32(1);
        c.I32(0);
        c.U32(0xFFFFFF00u);  // the moment's action list lies past the end
    }));
    EXPECT_FALSE(LoadWithChunk([](pack::Chunk& c) {
        c.U32(5);  // five offsets announced, none written
    }));
    EXPECT_NE(console.text.find("TMLN: 5 timelines do not fit the chunk"), std::string::npos);
}

}  // namespace
