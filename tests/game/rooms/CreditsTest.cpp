// The credits roll on the stand-in package: the column its creation builds,
// the scroll with fast-forward, the hold on the closing text and the way out.
// The players' skip input and the return to the title are recorders here.
#include <memory>
#include <vector>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(instance_find);

namespace {

// What the players do this step: 0 nothing, 1 hold jump or confirm, 2 press
// pause or cancel (counted only while leaving is allowed).
double g_action = 0;
std::vector<double> g_leaves;

RValue* FakeHoldToSkip(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    const bool allowLeave = argc > 1 && Value_ToReal(argv[1]) > 0.5;
    Value_SetReal(result, g_action == 2 && !allowLeave ? 0 : g_action);
    return result;
}
RValue* RecordLeave(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    g_leaves.push_back(argc > 0 ? Value_ToReal(argv[0]) : -1);
    return result;
}

class Credits : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_action = 0;
        g_leaves.clear();
        skip = std::make_unique<gametest::ScriptSwap>(cutscene_HoldToSkip, FakeHoldToSkip);
        leave = std::make_unique<gametest::ScriptSwap>(menu_ReturnToTitle, RecordLeave);
        global[g::room_JustStarted] = 0;
        roll = Create(0, 0, a::oEvent_Credits);
        closing = Of(roll)[farewell][2];
    }
    void TearDown() override {
        skip.reset();
        leave.reset();
        Stage::TearDown();
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    Val Box(int n) { return frame->Call(instance_find, Obj(a::oTextBox), n); }
    // Steps until the closing text is pinned, at most limit; the count.
    int UntilPinned(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (V(roll, finishUp) != 0) return n;
        }
        return -1;
    }

    std::unique_ptr<gametest::ScriptSwap> skip, leave;
    Val roll, closing;
};

TEST_F(Credits, TheRollIsBuiltAsOneColumnBelowTheScreen) {
    // 21 headings, 20 name blocks, 25 name lists and the closing text.
    EXPECT_EQ(Count(a::oTextBox), 67);
    EXPECT_EQ(Count(a::kCreditsPicture), 2);
    EXPECT_EQ(V(roll, bottom), 195);
    // Nothing drawn, everything below the screen.
    for (auto box : frame->With(Obj(a::oTextBox))) {
        EXPECT_EQ(Real(frame->self[draw]), 0);
        EXPECT_GE(Real(frame->self[y]), 195);
    }
    // A two-line heading, then section 1's single name, which advances 36.
    EXPECT_EQ(V(Box(0), y), 203);
    EXPECT_EQ(V(Box(0), breaks), 2);
    EXPECT_EQ(V(Box(0), distance), 28);
    EXPECT_EQ(V(Box(0), colour), 5752309);
    EXPECT_EQ(V(Box(1), y), 231);
    EXPECT_EQ(V(Box(1), breaks), 1);
    EXPECT_EQ(V(Box(2), y), 267);
    // A block of two names advances 12 + 24.
    EXPECT_EQ(V(Box(3), breaks), 1);
    EXPECT_EQ(V(Box(4), y), V(Box(3), y) + 12 + 24);
    // A list of 49 names.
    const Val list = Box(39);
    EXPECT_EQ(V(list, breaks), 49);
    EXPECT_EQ(V(list, distance), 49 * 14);
    EXPECT_EQ(V(Box(40), y), V(list, y) + 49 * 8);
    // The closing text stands at its pictures' y, 204 below the last block.
    const Val last = Box(65);
    EXPECT_EQ(V(last, breaks), 6);
    EXPECT_EQ(V(closing, y), V(last, y) - 8 + 12 * 6 + 204);
    EXPECT_EQ(V(closing, colour), 15789713);
    for (int side = 0; side < 2; ++side) {
        Val picture = Of(roll)[farewell][side];
        EXPECT_EQ(V(picture, y), V(closing, y)) << side;
        EXPECT_EQ(V(picture, x), side == 0 ? 133 : 183) << side;
        EXPECT_EQ(V(picture, image_index), side) << side;
        EXPECT_EQ(V(picture, image_xscale), side == 0 ? 1 : -1) << side;
    }
}

TEST_F(Credits, TheRollScrollsHoldsOnTheClosingTextAndLeaves) {
    const double start = V(closing, y);
    // Nothing moves in the room's opening frames, and the bars stay.
    Val hud = Create(0, 0, a::oGUI_BehindTransition);
    Of(hud)[cinematicShift] = 0;
    global[g::room_JustStarted] = 1;
    for (auto each : frame->With(roll)) frame->Call(fn::event_perform, 3, 0);
    EXPECT_EQ(V(closing, y), start);
    EXPECT_EQ(V(hud, cinematicShift), 0);
    global[g::room_JustStarted] = 0;
    for (auto each : frame->With(roll)) frame->Call(fn::event_perform, 3, 0);
    EXPECT_EQ(V(closing, y), start - 0.5);
    EXPECT_EQ(V(hud, cinematicShift), 9999);
    // Held: 10.5 a step; released: 0.5 again. An entry is drawn once it is
    // above the bottom.
    g_action = 1;
    Step();
    EXPECT_EQ(V(closing, y), start - 11);
    EXPECT_EQ(V(Box(0), draw), 1);
    g_action = 0;
    Step();
    EXPECT_EQ(V(closing, y), start - 11.5);
    // Fast to the pin: the entries gone above the top are destroyed.
    g_action = 1;
    ASSERT_GT(UntilPinned(2000), 0);
    EXPECT_EQ(V(closing, y), 90);
    EXPECT_EQ(V(Of(roll)[farewell][0], y), 90);
    EXPECT_EQ(V(Of(roll)[farewell][1], y), 90);
    EXPECT_LT(Count(a::oTextBox), 10);
    // The hold: 420 steps, then the way out with the long delay.
    g_action = 0;
    Step(419);
    EXPECT_EQ(V(roll, finishUp), 420);
    EXPECT_TRUE(g_leaves.empty());
    EXPECT_EQ(V(closing, y), 90);
    Step();
    EXPECT_EQ(g_leaves, (std::vector<double>{180}));
    EXPECT_EQ(V(roll, cancelled), 1);
    Step(5);
    EXPECT_EQ(g_leaves.size(), 1u);
}

TEST_F(Credits, PauseLeavesOnceAndAHeldButtonShortensTheHold) {
    g_action = 2;
    Step();
    const double y0 = V(closing, y);
    Step(3);
    EXPECT_EQ(g_leaves, (std::vector<double>{60}));
    EXPECT_EQ(V(closing, y), y0 - 1.5);  // still rising at the slow pace

    // A fresh roll: held when the hold counter is 100, it jumps to 390 and
    // the roll leaves 31 steps later with the short delay.
    for (auto each : frame->With(Obj(a::oTextBox))) frame->Call(fn::instance_destroy);
    for (auto each : frame->With(Obj(a::kCreditsPicture))) frame->Call(fn::instance_destroy);
    frame->Call(fn::instance_destroy, roll);
    g_leaves.clear();
    g_action = 0;
    roll = Create(0, 0, a::oEvent_Credits);
    closing = Of(roll)[farewell][2];
    g_action = 1;
    ASSERT_GT(UntilPinned(2000), 0);
    g_action = 0;
    Step(99);
    EXPECT_EQ(V(roll, finishUp), 100);
    g_action = 1;
    Step();
    EXPECT_EQ(V(roll, finishUp), 390);
    Step(30);
    EXPECT_TRUE(g_leaves.empty());
    Step();
    EXPECT_EQ(g_leaves, (std::vector<double>{60}));
}

}  // namespace
