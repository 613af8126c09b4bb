// Stage 28's bucket trigger, met the first time by a player who comes back
// from the chase's bonus room at the top return point: in that start the
// bucket dropped from above never crashes the floor bucket, so the floor
// bucket is still there when the player, swimming down the flooded room,
// touches the trigger. That first touch keeps it and removes the other
// three; the player staying on the trigger then draws the kept bucket in
// towards the room's left part, a pixel a frame. In the same start the
// magma well refuses the player, the sinking block before it untouched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game/rooms/StageEventRowsPlay.h"

namespace stageevents {
namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The floor bucket the trigger keeps, the other three, and where the
// trigger draws the buckets to.
constexpr double kKeptBucket = 133326, kSpareBucket = 133323, kExtraBuckets[] = {133324, 133327};
constexpr double kBucketsMeet = 320;

class MagmaWellBucket : public Stage28Return {
protected:
    bool Present(double id) { return IsTrue(F().Call(fn::instance_exists, Val(id))); }
};

TEST_F(MagmaWellBucket, AFirstTouchWhileTheFloorBucketStandsKeepsItAndRemovesTheSpare) {
    BackToTheTopAfterTheChase();
    if (HasFatalFailure()) return;
    const Val trigger = First(a::oEvent_s28_MoveBucket);
    ASSERT_EQ(V(trigger, isActive), 0) << "the trigger was touched before the player came down";
    // Right along the top to above the trigger, then down through the water.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(trigger, x); }, kWalkFrames)) << "the swim never came over the trigger" << Where();
    Up(kRight);
    Down(kDown);
    const bool touched = Until([&] { return V(trigger, isActive) == 1 || Of(isDead) != 0; }, kWalkFrames);
    ASSERT_TRUE(touched && V(trigger, isActive) == 1) << "the dive never touched the trigger" << Where();
    EXPECT_TRUE(Present(kKeptBucket)) << "the floor bucket was not kept";
    EXPECT_FALSE(Present(kSpareBucket)) << "the spare bucket was kept as well";
    for (double id : kExtraBuckets) EXPECT_FALSE(Present(id)) << "extra bucket " << id << " was kept";
    // The player stays on the trigger, and the kept bucket comes in.
    const double from = V(Val(kKeptBucket), x);
    ASSERT_GT(from, kBucketsMeet);
    G().Frames(10);
    Up(kDown);
    EXPECT_NEAR(V(Val(kKeptBucket), x), from - 10, 1) << "the kept bucket was not drawn in a pixel a frame";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Back at the top return the flooded room's well is held back by the sinking
// block before it, which no one has stood on in this start: the player who
// swims down onto the well, and rests on the floor against it, does not set
// it off, and the block stays as it was.
TEST_F(MagmaWellBucket, TheWellRefusesAPlayerWhileTheSinkingBlockBeforeItIsUntouched) {
    constexpr double kGuard = 133350, kOverShoot = 20;
    BackToTheTopAfterTheChase();
    if (HasFatalFailure()) return;
    const Val well = First(a::oEvent_s28_ZudozIell), guard(kGuard);
    ASSERT_TRUE(Present(kGuard)) << "the sinking block is not in play";
    ASSERT_EQ(V(well, isActive), 0);
    // The swim right carries on a little past the key's release.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(well, x) - kOverShoot; }, kWalkFrames)) << Where();
    Up(kRight);
    Down(kDown);
    auto onTheWell = [&] {
        return V(P(), bbox_right) >= V(well, bbox_left) && V(P(), bbox_left) <= V(well, bbox_right) &&
               V(P(), bbox_bottom) >= V(well, bbox_top) && V(P(), bbox_top) <= V(well, bbox_bottom);
    };
    ASSERT_TRUE(Until([&] { return onTheWell() && OnGround(); }, kWalkFrames)) << "the dive never came to the well" << Where();
    for (int n = 0; n < 60; ++n) {
        G().Frames(1);
        ASSERT_TRUE(onTheWell()) << "the player left the well, frame " << n << Where();
        EXPECT_EQ(V(well, isActive), 0) << "the well went off with its block untouched, frame " << n;
        if (HasFailure()) break;
    }
    Up(kDown);
    EXPECT_EQ(V(guard, isActive), 0) << "the sinking block was set";
    EXPECT_FALSE(gametest::Sounding(a::kSoundRumble)) << "the rumble started";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
}  // namespace stageevents
