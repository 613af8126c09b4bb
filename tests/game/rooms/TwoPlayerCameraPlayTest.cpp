// The two-player marker the camera follows, with both characters roaming
// free (two players switched on from the pause menu's two-player page, the
// second on the keyboard's second column). In stage 28, whose current
// drifts from the start, the second walks to the bucket on the floor ahead
// and jumps into it while the first stays behind: the marker leaves the
// point between them and stands on the rider.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The second player's keys: D right, K jump.
constexpr int kSecondRight = 68, kSecondJump = 75;
constexpr int kMoveFrames = 300;
constexpr double kInBucket = 5;
// The bucket on the floor ahead of the start: the run to it, and where the
// jump from the run is let go of over it.
constexpr double kRunTo = 360, kLetGo = 392;

class TwoPlayerCamera : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kSecondRight, 0);
        IO_OnKeyUp(kSecondJump, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
};

TEST_F(TwoPlayerCamera, TheMarkerStandsOnTheSecondPlayerRidingABucketOnTheCurrent) {
    ASSERT_EQ(BothRoamIn(a::s28, a::s30), "") << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(Exists(a::oPlayer_Multi)) << "the stage made no two-player marker";
    const Val marker = First(a::oPlayer_Multi);
    ASSERT_NE(ToReal(F().global[g::water_Speed_H]), 0) << "the stage's current does not drift";
    ASSERT_LT(V(two, x), kRunTo) << "the second player starts past the run to the bucket";
    // The run to the bucket, a jump, and let go over it.
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool ran = Until([&] { return V(two, x) >= kRunTo; }, kMoveFrames);
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool over = ran && Until([&] { return V(two, x) >= kLetGo; }, kMoveFrames);
    IO_OnKeyUp(kSecondJump, 0);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(over && Until([&] { return V(two, baseState) == kInBucket; }, kMoveFrames))
        << "the second player never dropped into the bucket" << Where();
    ASSERT_NE(V(one, baseState), kInBucket);
    ASSERT_GT(std::abs(V(two, x) - V(one, x)), 40) << "the players stand together";
    G().Frames(2);
    // The rider drifts on after the marker has taken its place: a step's
    // drift apart at most, and far from the point between the two.
    EXPECT_NEAR(V(marker, x), V(two, x), 2) << "the marker is not on the bucket's rider";
    EXPECT_GT(std::abs(V(marker, x) - (V(one, x) + V(two, x)) / 2), 20) << "the marker stays between the two";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
