// A bucket touched while the players warp, played by two players' keys in
// stage 35: the second sits in the bucket while the first jumps out of it
// and into the bonus warp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BucketPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

class BucketWarp : public gametest::BucketPlay {
protected:
    bool Overlap(const Val& p, const Val& q) {
        return V(p, bbox_left) < V(q, bbox_right) && V(q, bbox_left) < V(p, bbox_right) &&
               V(p, bbox_top) < V(q, bbox_bottom) && V(q, bbox_top) < V(p, bbox_bottom);
    }
    bool Warping() { return IsTrue(F().global[g::player_Warping]); }
};

// Stage 35, two players roaming free. The second jumps into the bucket on
// the still water, and the current's boarding brings the first into it as
// well. The first jumps out, walks back to the bonus warp hovering over the
// floor and jumps into it. The warp's capture takes both players: the
// second, still sitting in the bucket and touching it, is put out of its
// bucket state on the capture's first frame, and the bucket does not take
// it back while it is pulled to the warp.
TEST_F(BucketWarp, TheWarpsCaptureTakesTheSecondPlayerOutOfItsBucket) {
    IntoAsPair(a::s35);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two(), bucket = First(a::oBucket), warp = First(a::oBonus_Warp);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket)) && IsTrue(F().Call(fn::instance_exists, warp)))
        << "stage 35 lacks its bucket or its bonus warp";
    ASSERT_LT(V(warp, x), V(bucket, x)) << "the warp is not on the way back from the bucket";

    Down(kSecondRight);
    const bool ran = Until([&] { return V(two, x) >= V(bucket, x) - 40; }, kWalkFrames);
    Down(kSecondJump);
    const bool over = ran && Until([&] { return V(two, x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kSecondJump);
    Up(kSecondRight);
    ASSERT_TRUE(over && Until([&] { return V(two, baseState) == kInBucket; }, kMoveFrames))
        << "the second's jump did not drop into the bucket" << Where();
    G().Frames(30);

    // The first (in the bucket too, or still on the floor) goes back to the
    // warp and jumps into it.
    Down(kJump);
    G().Frames(8);
    Down(kLeft);
    G().Frames(20);
    Up(kJump);
    ASSERT_TRUE(Until([&] { return OnGround(one) && V(one, x) <= V(warp, x) + 24; }, kWalkFrames))
        << "the first never came back to the warp" << Where();
    Up(kLeft);
    G().Frames(10);
    ASSERT_EQ(V(two, baseState), kInBucket) << "the second left the bucket before the warp" << Where();
    ASSERT_TRUE(Overlap(two, bucket));
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Warping(); }, kMoveFrames)) << "the jump did not reach the warp" << Where();
    Up(kJump);
    EXPECT_TRUE(Overlap(two, bucket)) << "the capture took the second off the bucket at once";
    EXPECT_NE(V(two, baseState), kInBucket) << "the second stays in its bucket through the warp";
    const double from = V(two, x);
    bool outside = true;
    for (int k = 0; k < 40 && Warping(); ++k) {
        G().Frames(1);
        outside = outside && V(two, baseState) != kInBucket;
    }
    EXPECT_TRUE(outside) << "the bucket took the second back during the warp";
    EXPECT_LT(V(two, x), from - 20) << "the second was not pulled to the warp";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
