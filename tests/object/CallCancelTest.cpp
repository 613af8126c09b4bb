// call_cancel: pending call_later calls cancelled from outside, from their
// own callback and from another call's callback; what it says about sources
// it cannot reach; and the arguments it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Kwl.h"
#include "runner/object/TimeSource.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using objtest::Log;

namespace {

// Both handles are file globals because the script callbacks below take no arguments. A test fills
// them through Later() before its first Frame(), and the callback reads them when it runs.
RValue g_selfRef;   // the call cc_cancel_self cancels
RValue g_otherRef;  // the call cc_cancel_other cancels

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Calls built-in `name`; the result goes into out.
void CallBuiltin(RValue* out, const char* name, std::vector<RValue> args) {
    // The result travels through out because ASSERT_TRUE needs a function returning void. An
    // unknown name ends only this helper, leaving out untouched while the calling test goes on.
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    // The routine runs with its own row as the current built-in. The earlier row is put back
    // afterwards, so a call made from inside a script callback doesn't change what its
    // surroundings see.
    const BuiltinEntry* previous = g_CurrentBuiltin;
    g_CurrentBuiltin = Builtin_Row(id);
    routine(out, nullptr, nullptr, int(args.size()), args.data());
    g_CurrentBuiltin = previous;
}

// Drops the result of call_cancel; the tests judge a cancel by the log, the number of sources and
// the reported errors.
void Cancel(const RValue& handle) {
    TempValue r;
    CallBuiltin(&r.v, "call_cancel", {handle});
}

}  // namespace

// The entry after Cancel() shows that cancelling the running call doesn't cut its callback short.
KWL_ROUTINE(kwl_Script_cc_cancel_self, 0) {
    Log().push_back("self");
    Cancel(g_selfRef);
    Log().push_back("self done");
}
KWL_ROUTINE(kwl_Script_cc_cancel_other, 0) {
    Log().push_back("other");
    Cancel(g_otherRef);
}
KWL_ROUTINE(kwl_Script_cc_victim, 0) { Log().push_back("victim"); }

namespace {

// Script ids count up from the base in the order of the WriteScripts list in SetUp, so a script
// added or moved there must be matched here.
constexpr double kCancelSelf = kFunctionIdScriptBase + 0;
constexpr double kCancelOther = kFunctionIdScriptBase + 1;
constexpr double kVictim = kFunctionIdScriptBase + 2;

class CallCancel : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder.push_back(0);
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Script_cc_cancel_self", "kwl_Script_cc_cancel_other", "kwl_Script_cc_victim"});
        pack::WriteScripts(b, {{"cc_cancel_self", 0, false}, {"cc_cancel_other", 1, false}, {"cc_victim", 2, false}});
        pack::WriteObjects(b, {pack::ObjectInfo{}});
        m_package = b.Build();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        // Starts from zero sources, so that TimeSource_Count() in a test counts only what the test
        // made.
        TimeSource_DestroyAll();
    }
    void TearDown() override {
        TimeSource_DestroyAll();
        Game::TearDown();
    }

    // A pending call of the script every frame (loop) or once, after one frame.
    void Later(RValue* handle, double script, bool loop) {
        RValue yes;
        Value_InitBool(&yes, loop ? 1 : 0);
        CallBuiltin(handle, "call_later", {Num(1), Num(kTimeSourceFrames), Num(script), yes});
    }
    // Due callbacks run inside this call, so their log entries can be checked as soon as it
    // returns.
    void Frame() {
        TimeSource_FrameStart(16667);
        Events_TimeSources();
    }

    std::vector<uint8_t> m_package;
};

// The call loops every frame, so without the cancel the second Frame() would log the pair again.
TEST_F(CallCancel, AWholeCallbackRunsAndTheCallNeverComesBack) {
    Later(&g_selfRef, kCancelSelf, true);
    Frame();
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"self", "self done"}));
    EXPECT_EQ(TimeSource_Count(), 0);
}

// Both calls fall due in the first frame, and the one made first runs first. The victim loops, so
// it would show up in the second frame too if the cancel had merely delayed it. The cancelling
// call runs once and is gone by itself, which brings the count to 0.
TEST_F(CallCancel, ACallbackCancelsALaterCallOfTheSameFrame) {
    TempValue other;
    Later(&other.v, kCancelOther, false);
    Later(&g_otherRef, kVictim, true);
    Frame();
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"other"}));
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(CallCancel, SourcesOutsideTheCallsAreNotTouched) {
    RValue callback = Num(kVictim);
    // Made directly under the game's source rather than by call_later, so call_cancel reports its
    // index as unknown although the source exists.
    const int32_t made = TimeSource_Create(kTimeSourceGameId, 1, kTimeSourceFrames, &callback, nullptr, -1, 1);
    TimeSource_Start(made);
    RValue handle;
    Value_InitRefTyped(&handle, REF_TIME_SOURCE, made);
    Cancel(handle);
    EXPECT_NE(console.text.find("Error: Index " + std::to_string(made) +
                                " does not correspond to an existing time source"),
              std::string::npos);
    EXPECT_TRUE(TimeSource_Exists(made));
    Cancel(Num(kTimeSourceGlobalId));
    EXPECT_NE(console.text.find("Error: Index 0 does not correspond to an existing time source"), std::string::npos);
    Cancel(Num(kTimeSourceInternalId));
    EXPECT_NE(console.text.find("Error: Cannot destroy a built-in time source"), std::string::npos);
    // The refused cancel left the source running as well as existing: its callback still fires.
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"victim"}));
}

TEST_F(CallCancel, ArgumentsOfOtherKindsAreRuntimeErrors) {
    RValue sprite, undefined;
    Value_InitRefTyped(&sprite, REF_SPRITE, 0);
    Value_InitUndefined(&undefined);
    // Counting reports from here checks that the sprite reference and the undefined value raise
    // one error each; the text is compared only for the first.
    const int before = Error_ReportCount();
    Cancel(sprite);
    EXPECT_STREQ(Error_LastText(), "call_cancel argument 1 incorrect type (sprite) expecting a time_source");
    Cancel(undefined);
    EXPECT_EQ(Error_ReportCount(), before + 2);
}

}  // namespace
