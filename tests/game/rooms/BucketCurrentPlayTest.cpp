// Stage 28's buckets on the water the magma well brings, played by key
// presses alone (a program of its own: the run from the restarted stage is
// played as the game's first): the run to the well and back into the
// swimmer's bonus room, whose bonus is lost, puts the water near the room's
// top with the top's bucket floating on it under the return point. The
// player comes down into it and rides the current; jumped out, the empty
// bucket is given the current's speed until the rider is back in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StageEventRowsPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace stageevents;

class BucketCurrent : public Stage28Return {
protected:
    static constexpr double kInBucket = 5;
    static constexpr int32_t kTopBucket = 133323;
};

// Back high in the room, the player drops into the top's bucket and rides
// it on the current, which speeds up as the ride goes on; the ridden
// bucket has no speed of its own (its rider has it). The rider jumps out:
// while the rider is up in the air, the bucket on the water under it takes
// the current's speed, frame by frame, and sails on under the rider, who
// comes down in it again; back in it, the bucket's own speed is 0 again.
TEST_F(BucketCurrent, TheBucketOnTheCurrentTakesTheCurrentsSpeedWhileItsRiderIsOut) {
    IntoTheBonusRoomAfterTheWell(a::s28b3);
    if (HasFatalFailure()) return;
    const Val swimmerChase = First(a::oEvent_VizivoZudoziChase);
    BackAfterTheBonusIsLost([&] {
        ASSERT_TRUE(WalkUntil([&] { return V(swimmerChase, isActive) == 1; }))
            << "no walk touches the swimmer's trigger" << Where();
    });
    if (HasFatalFailure()) return;
    const Val body = Placed(a::oWater, kWaterBody), bucket = Placed(a::oBucket, kTopBucket);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "the top's bucket is not in play";
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, 120)) << "the player never came down in the bucket" << Where();
    // On the current, until it has sped up.
    ASSERT_TRUE(Until([&] { return V(body, speed_H) > 1; }, 200)) << "the current never sped up" << Where();
    EXPECT_EQ(V(bucket, speed_H), 0) << "the ridden bucket has a speed of its own";

    Down(kJumpKey);
    const bool out = Until([&] { return Of(baseState) != kInBucket; }, 10);
    G().Frames(12);
    Up(kJumpKey);
    ASSERT_TRUE(out) << "the jump did not take the rider out" << Where();
    // The water's pass over the buckets on it runs every fifth frame: from
    // the first pass with the rider out, the bucket has the current's speed
    // (as the current then had it; it may still be speeding up).
    int outFrames = 0, passes = 0;
    bool given = true;
    double was = V(bucket, speed_H);
    const bool back = Until([&] {
        if (Of(baseState) == kInBucket) return true;
        ++outFrames;
        const double now = V(bucket, speed_H);
        if (now != was) ++passes;
        was = now;
        if (passes > 0) given = given && now > 1 && std::abs(now - V(body, speed_H)) < 0.2;
        return false;
    }, 120);
    EXPECT_GT(outFrames, 10) << "the rider was hardly out";
    EXPECT_GT(passes, 0) << "the bucket left on the current did not take the current's speed";
    EXPECT_TRUE(given) << "the bucket left on the current lost the current's speed";
    ASSERT_TRUE(back) << "the rider never came down in the bucket again" << Where();
    G().Frames(10);
    EXPECT_EQ(V(bucket, speed_H), 0) << "the bucket ridden again kept a speed of its own";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
