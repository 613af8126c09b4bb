// The rideable bucket played by key presses in stage 35's still water: its
// push clear of walls after a landing, beside the low obstacle on its left
// that only a bucket meets; and, with two players roaming free in it, its
// wider snap onto a rider.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BucketPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;


// The keys, the way into a stage and the jump into its bucket.
class BucketPush : public gametest::BucketPlay {};

// Stage 35's still water, one player: the bucket driven left onto the low
// obstacle that only a bucket meets bounces off it, and taps of left creep
// it back up to within a few pixels of it. The rider hops out to the right
// and back in from there: the landing starts the bucket's push clear of
// walls. Its right side is clear and moves nothing; the obstacle within
// five pixels on its left pushes bucket and rider five pixels right on the
// first frame, after which the obstacle is out of reach and the push moves
// them no more. The bucket never runs into the obstacle.
TEST_F(BucketPush, ALandingBesideAWallOnTheLeftPushesBucketAndRiderClear) {
    Into(a::s35, "0|-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket) && Exists(a::kBucketObstacle)) << "the stage holds no bucket or no obstacle";
    const Val bucket = First(a::oBucket), one = One(), obstacle = First(a::kBucketObstacle);
    JumpIn(bucket);
    if (HasFatalFailure()) return;
    G().Frames(20);
    auto gap = [&] { return V(bucket, bbox_left) - V(obstacle, bbox_right); };
    // Left held onto the obstacle: the bounce. Then left tapped, three frames
    // at a time, until the bucket rests within 3.5 pixels of it.
    Down(kLeft);
    const bool bounced = Until([&] { return V(one, accel_Move) > 0; }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(bounced) << "the ride never bounced off the obstacle" << Where();
    G().Frames(60);
    for (int t = 0; t < 30 && gap() > 3.5; ++t) {
        Down(kLeft);
        G().Frames(3);
        Up(kLeft);
        G().Frames(30);
    }
    ASSERT_LE(gap(), 3.5) << "the taps never brought the bucket up to the obstacle" << Where();
    ASSERT_GT(gap(), 0) << Where();
    // Out to the right, then back to a stand just right of the bucket.
    Down(kRight);
    Down(kJump);
    const bool out = Until([&] {
        return V(one, baseState) != kInBucket && OnGround(one) && V(one, x) > V(bucket, x) + 50;
    }, kRestFrames);
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(out) << "the hop never came out of the bucket" << Where();
    G().Frames(20);
    Down(kLeft);
    const bool back = Until([&] { return V(one, x) <= V(bucket, x) + 36; }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(back && Until([&] { return V(one, speed_H) == 0; }, kMoveFrames)) << Where();
    const double rest = V(bucket, x);
    // A hop left back in: jump held six frames, left eight.
    Down(kJump);
    Down(kLeft);
    int n = 0;
    const bool in = Until([&] {
        if (++n == 6) Up(kJump);
        if (n == 8) Up(kLeft);
        return V(one, baseState) == kInBucket;
    }, kMoveFrames);
    Up(kJump);
    Up(kLeft);
    ASSERT_TRUE(in) << "the hop did not land in the bucket" << Where();
    ASSERT_EQ(V(bucket, substate_PUSHING), 5) << "the landing started no push" << Where();
    ASSERT_EQ(V(bucket, x), rest) << "the bucket moved before the landing" << Where();
    const double landedGap = gap(), riderAt = V(one, x), riderSpeed = V(one, speed_H);
    ASSERT_LT(landedGap, 5) << "the landing is out of the obstacle's reach" << Where();
    // The first frame: both pushed five pixels right, the rider then nudged
    // half a pixel back towards the bucket's middle.
    G().Frames(1);
    EXPECT_EQ(V(bucket, substate_PUSHING), 4) << Where();
    EXPECT_GE(gap(), landedGap + 5 - 1e-6) << "the bucket was not pushed clear of the obstacle" << Where();
    EXPECT_NEAR(V(one, x) - riderAt - riderSpeed, 5, 0.5 + 1e-6) << "the rider was not pushed along" << Where();
    // Out of reach now: the push's later frames move the bucket only as its
    // rider carries it, never back towards the obstacle.
    bool clear = true;
    for (int k = 0; k < 4; ++k) {
        const double before = gap();
        G().Frames(1);
        clear = clear && gap() >= before - 2.5 - 1e-6 && gap() > 5;
    }
    EXPECT_EQ(V(bucket, substate_PUSHING), 0) << Where();
    EXPECT_TRUE(clear) << "the bucket came back towards the obstacle" << Where();
    EXPECT_EQ(V(one, baseState), kInBucket) << "the push took the rider out" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's still water, two players switched on from the pause menu and
// roaming free, both jumped into the bucket by their own keys, then the
// second steering it left and the first back right, and both letting go.
// At rest the two riders sit a few pixels apart, more than two and at most
// five: roaming free, each rider's frame snaps the bucket onto itself
// outright, so nobody is nudged, the riders stay as far apart as they
// came to rest, and the bucket sits exactly under one of them.
TEST_F(BucketPush, InFreeRoamTheBucketSnapsToARiderFivePixelsOff) {
    Into(a::s35, "0|1");
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    G().Frames(30);
    const Val one = One(), two = gametest::KeyPlay::First(a::kPlayerTwo), bucket = First(a::oBucket);
    ASSERT_TRUE(IsTrue(F().Of(one)[isMultiplayer_FreeRoam]) && IsTrue(F().Of(two)[isMultiplayer_FreeRoam]))
        << "the players do not roam free" << Where();
    JumpIn(bucket);
    if (HasFatalFailure()) return;
    Down(kSecondRight);
    const bool ran = Until([&] { return V(two, x) >= V(bucket, x) - 40; }, kWalkFrames);
    Down(kSecondJump);
    const bool over = ran && Until([&] { return V(two, x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kSecondJump);
    Up(kSecondRight);
    ASSERT_TRUE(over && Until([&] { return V(two, baseState) == kInBucket; }, kMoveFrames))
        << "the second's jump did not drop into the bucket" << Where();
    G().Frames(40);
    Down(kSecondLeft);
    G().Frames(20);
    Up(kSecondLeft);
    G().Frames(40);
    Down(kRight);
    G().Frames(20);
    Up(kRight);
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && V(two, speed_H) == 0; }, kRestFrames)) << Where();
    G().Frames(2);
    const double oneAt = V(one, x), twoAt = V(two, x), apart = std::abs(oneAt - twoAt);
    ASSERT_GT(apart, 2) << "the riders came to rest too close for the wider snap to show" << Where();
    ASSERT_LE(apart, 5) << "the riders came to rest too far apart" << Where();
    bool under = true, still = true;
    for (int k = 0; k < 30; ++k) {
        G().Frames(1);
        under = under && (V(bucket, x) == V(one, x) || V(bucket, x) == V(two, x));
        still = still && V(one, x) == oneAt && V(two, x) == twoAt;
    }
    EXPECT_TRUE(under) << "the bucket did not snap onto a rider" << Where();
    EXPECT_TRUE(still) << "a rider was nudged towards the bucket" << Where();
    EXPECT_EQ(V(one, baseState), kInBucket) << Where();
    EXPECT_EQ(V(two, baseState), kInBucket) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
