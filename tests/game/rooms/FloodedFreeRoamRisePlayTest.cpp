// Stage 28 flooded by its rising water, two players roaming free in it, by
// key presses alone, with the first stage's turtle in the party so that both
// characters play: the run to the magma well and back into the lava bonus
// room, whose bonus is lost, sets the water rising up to its stop under the
// room's top. Then the view, which follows the point between the two
// players' last grounds, is down on the floor with them, and a swimmer
// rising far over its partner is held under the view's top edge. (A program
// of its own: the turtle joined and two players switched on stay with the
// game, and the flood's other cases run one character.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StageEventRowsPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace stageevents;

// The swimming state, and how far under the view's top edge a free roamer's
// rising is held.
constexpr double kSwimming = 34, kUnderTheTop = 20;

class FloodedFreeRoamRise : public Stage28Return {
protected:
    double ViewTop() { return ToReal(F().global[g::view_Y]); }
};

// Back from the lost bonus, the water risen and stopped under the room's
// top, and two players switched on: the view, following the point between
// the two players' last grounds (a swimmer's is where it is each frame), is
// down on the floor with them. The first swims a little way right, clear of
// the chase trigger it came back in and of the warps hovering over the
// floor, and strokes upwards while the second stays on the floor: the view
// rises half as fast, and once the swimmer comes up to 20 px under the
// view's top edge each move up is undone, stroke after stroke (until the
// second, left far below, is drawn up after it).
TEST_F(FloodedFreeRoamRise, ASwimmerRisingFarOverItsPartnerIsHeldUnderTheViewsTop) {
    constexpr int kStroke = 40, kStrokeHeld = 30, kStrokeFrames = 320;
    constexpr double kClearOfTheTrigger = 232, kStillOnTheFloor = 580;
    ASSERT_EQ(Party(), "") << Where();
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kLeft); });
    if (HasFatalFailure()) return;
    const Val body = Find(a::oWater, [&](const Val& w) { return ToReal(w) == kWaterBody; });
    ASSERT_TRUE(Until([&] { return V(body, speed_V) < 0; }, 300)) << "the water never rose" << Where();
    ASSERT_TRUE(Until([&] { return V(body, speed_V) == 0; }, 2400)) << "the water never stopped" << Where();
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(one)[isMultiplayer_FreeRoam])) << "the first player does not roam free" << Where();
    ASSERT_TRUE(IsTrue(F().Of(two)[isPlayer]) && IsTrue(F().Of(two)[isMultiplayer_FreeRoam]))
        << "the second player does not roam free" << Where();
    ASSERT_TRUE(WalkUntil([&] { return V(one, x) >= kClearOfTheTrigger; })) << "the swim right never came" << Where();
    G().Frames(20);
    ASSERT_TRUE(Until([&] { return ViewTop() < V(one, y) && V(one, y) < ToReal(F().global[g::view_Y2]); }, 300))
        << "the view did not come back down to the players" << Where();
    int held = 0;
    bool crossed = false;
    double highest = V(one, y);
    for (int k = 0; k < kStrokeFrames && V(two, y) > kStillOnTheFloor; ++k) {
        if (k % kStroke == 0) Down(kJump);
        if (k % kStroke == kStrokeHeld) Up(kJump);
        const double before = V(one, y), line = ViewTop() + kUnderTheTop;
        const bool rising = V(one, state) == kSwimming && V(one, speed_V) < 0;
        G().Frames(1);
        if (!rising || V(one, state) != kSwimming || V(one, speed_V) >= 0) continue;
        if (V(one, y) == before) ++held;
        if (V(one, y) < line) crossed = true;
        highest = std::min(highest, V(one, y));
    }
    Up(kJump);
    EXPECT_GE(held, 10) << "the swimmer was never held under the view's top: it came up to " << highest << Where();
    EXPECT_FALSE(crossed) << "the swimmer rose over the line 20 px under the view's top" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
