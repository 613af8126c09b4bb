// The end credits (s62) played by key presses: the roll rises half a pixel a
// frame, and ten and a half while jump is held; held to its end, the closing
// text stops at the middle of the screen between its two pictures, the hold
// on it is cut short while jump stays held, and the roll leaves for the
// title; only watched, the hold and the way out take their full time. Pause
// pressed during the roll leaves at once for the title, and from then on a
// held jump no longer speeds the roll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kPause = 27;
constexpr double kScroll = 0.5, kFastScroll = 10.5;
// Where the closing text and its pictures stop; the hold's last step, and the
// step a held button cuts it to.
constexpr double kPinY = 90, kHoldSteps = 420, kHoldSkipTo = 390;
constexpr int kRollFrames = 3000, kLeaveFrames = 400;
// The whole roll at its own pace, and the wait of the way out after a hold
// on which no button was held.
constexpr int kWatchFrames = 30000, kUnhurriedLeave = 180;

class CreditsRoll : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kPause, 0);
        StagePlay::TearDown();
    }
    Val Roll() { return First(a::oEvent_Credits); }
    double Roll(const kwl::VarAt& name) { return V(Roll(), name); }
    Val Farewell(int n) { return F().Of(Roll())[farewell][double(n)]; }
    // The way out: the first room, and on from it to the title.
    void LeavesForTheTitle() {
        ASSERT_TRUE(InRoom(a::rmBoot, kLeaveFrames)) << "the roll did not leave for the first room" << Where();
        EXPECT_TRUE(InRoom(a::sTitle, kLeaveFrames)) << "the first room did not go on to the title" << Where();
    }
    std::string Where() { return " in room " + std::to_string(G().Room()) + G().Errors(m_errors); }
    // Into the credits, past the room's opening frames, over which the roll
    // waits.
    void IntoTheCredits() {
        ASSERT_TRUE(G().Enter(a::s62)) << "the credits were not entered";
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]); }, 60)) << "the room never settled";
        ASSERT_EQ(G().Room(), a::s62);
        ASSERT_TRUE(Exists(a::oEvent_Credits)) << "the room holds no credits roll";
        // The closing text lies far below the screen, out of play until it
        // rises into reach.
        ASSERT_GT(V(Farewell(2), y), kPinY) << "the roll has no closing text";
    }
};

TEST_F(CreditsRoll, HeldJumpSpeedsTheRollToItsClosingTextCutsTheHoldAndLeavesForTheTitle) {
    IntoTheCredits();
    if (HasFatalFailure()) return;
    const Val closing = Farewell(2);
    double before = V(closing, y);
    G().Frames(1);
    EXPECT_DOUBLE_EQ(before - V(closing, y), kScroll) << "the roll does not rise half a pixel a frame";

    Down(kJumpKey);
    G().Frames(2);
    before = V(closing, y);
    G().Frames(1);
    EXPECT_DOUBLE_EQ(before - V(closing, y), kFastScroll) << "held jump does not speed the roll";
    ASSERT_TRUE(Until([&] { return Roll(finishUp) != 0; }, kRollFrames)) << "the roll never reached its end" << Where();
    // The closing text and both pictures stand at the middle of the screen.
    EXPECT_EQ(V(closing, y), kPinY);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(V(Farewell(side), y), kPinY) << side;
    }
    // Jump still held cuts the hold short; it runs on to its last step and
    // then the roll leaves.
    G().Frames(1);
    EXPECT_GE(Roll(finishUp), kHoldSkipTo) << "the held jump did not cut the hold";
    ASSERT_TRUE(Until([&] { return Roll(finishUp) > kHoldSteps; }, 60)) << "the hold never ended" << Where();
    EXPECT_TRUE(IsTrue(F().Of(Roll())[cancelled]));
    G().Frames(5);
    EXPECT_EQ(V(closing, y), kPinY) << "the closing text moved on during the hold";
    Up(kJumpKey);
    LeavesForTheTitle();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A player who only watches: the roll rises at its own pace to the closing
// text, the hold on it runs its full 420 steps, and the way out waits its
// full delay before the roll leaves for the title.
TEST_F(CreditsRoll, WatchedToItsEndTheRollHoldsItsFullTimeAndThenLeavesForTheTitle) {
    IntoTheCredits();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Roll(finishUp) != 0; }, kWatchFrames)) << "the roll never reached its end" << Where();
    int held = 0;
    ASSERT_TRUE(Until([&] {
        ++held;
        return Roll(finishUp) > kHoldSteps;
    }, int(kHoldSteps) + 60)) << "the hold never ended" << Where();
    EXPECT_EQ(held, kHoldSteps) << "the hold did not run its full time";
    EXPECT_TRUE(IsTrue(F().Of(Roll())[cancelled]));
    int waited = 0;
    ASSERT_TRUE(Until([&] {
        ++waited;
        return G().Room() != a::s62;
    }, kLeaveFrames)) << "the roll never left" << Where();
    EXPECT_GE(waited, kUnhurriedLeave) << "the way out did not wait its full delay";
    LeavesForTheTitle();
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(CreditsRoll, PauseLeavesTheRollForTheTitleAndAHeldJumpNoLongerSpeedsIt) {
    IntoTheCredits();
    if (HasFatalFailure()) return;
    G().Frames(30);
    Down(kPause);
    G().Frames(1);
    Up(kPause);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Roll())[cancelled]); }, 5)) << "pause did not leave" << Where();
    const Val closing = Farewell(2);
    Down(kJumpKey);
    G().Frames(2);
    const double before = V(closing, y);
    G().Frames(1);
    EXPECT_DOUBLE_EQ(before - V(closing, y), kScroll) << "the roll sped up after it was left";
    Up(kJumpKey);
    LeavesForTheTitle();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
