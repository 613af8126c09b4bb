// Stage 28's buckets on the water the magma well brings, played by key
// presses alone after the run to the well and back into a bonus room whose
// bonus is lost:
// - the swimmer's bonus room: the water put near the room's top, with the
//   top's bucket floating on it under the return point; the player comes
//   down into it and rides the current, and jumped out, the empty bucket is
//   given the current's speed until the rider is back in it; the current
//   under the ride speeds up to its top and holds there as the view goes
//   on to the room's right end; further on,
//   the current carries the rider under a pool of lava hanging over it,
//   whose bottom its head passes through unhurt until the one-way ledge in
//   that bottom touches its head, and the lava then kills it;
// - the enemies' bonus room: the water rising from the middle return's
//   level floats the bucket beside the return point, which the player
//   strokes up into; the current carries the ride under the lava, the water
//   still low, to the room's right wall, where the rider is held in the
//   bucket bouncing off the wall;
// - the lava bonus room: the water rising from the default return's level
//   floats the bucket at 400 up towards the block hanging over its left
//   side, and nudges it out from under it.
#include <gtest/gtest.h>

#include <algorithm>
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
    static constexpr int32_t kTopBucket = 133323, kMiddleBucket = 133327;
    static constexpr double kLava = 2;
    // Whether the player's box, moved up by dy, meets the instance's as the
    // masks meet: their overlap covers a pixel's centre both ways, so a
    // sliver of a pixel's overlap is no meeting.
    bool Meets(const Val& inst, double dy = 0) {
        const double l = std::max(Of(bbox_left), V(inst, bbox_left)), r = std::min(Of(bbox_right), V(inst, bbox_right));
        const double t = std::max(Of(bbox_top) - dy, V(inst, bbox_top)),
                     b = std::min(Of(bbox_bottom) - dy, V(inst, bbox_bottom));
        return l < r && t < b && std::floor(l + 0.49999) != std::floor(r + 0.5) &&
               std::floor(t + 0.49999) != std::floor(b + 0.5);
    }
    // Back at the middle return, swimming beside the bucket that floats on
    // the rising water: strokes (jump pressed every tenth frame) with left
    // held until the swimmer is over the bucket's middle take it out of the
    // water in hops, and it comes down in the bucket.
    void IntoTheMiddleBucket(const Val& bucket) {
        constexpr int kStroke = 10, kStrokeHeld = 3;
        int n = 0;
        for (; n < 600 && Of(baseState) != kInBucket && Of(isDead) == 0; ++n) {
            const double middle = (V(bucket, bbox_left) + V(bucket, bbox_right)) / 2;
            if (Of(x) > middle + 4) {
                Down(kLeftKey);
            } else {
                Up(kLeftKey);
            }
            if (n % kStroke == 0) Down(kJumpKey);
            if (n % kStroke == kStrokeHeld) Up(kJumpKey);
            G().Frames(1);
        }
        Up(kLeftKey);
        Up(kJumpKey);
        ASSERT_EQ(Of(baseState), kInBucket) << "the strokes never took the swimmer into the bucket" << Where();
    }
    // The middle return (the enemies' bonus room lost by holding right), the
    // strokes up into the bucket beside the return point, and the ride the
    // current carries to the room's right wall: a solid reaching the room's
    // right edge from its right half, as high as the rider. Gives the
    // wall's face, or a negative value on a failure, and the bucket.
    double ToTheRightWallInTheMiddleBucket(Val& bucket) {
        IntoTheBonusRoomAfterTheWell(a::s28b1);
        if (HasFatalFailure()) return -1;
        BackAfterTheBonusIsLost([&] { Down(kRight); });
        if (HasFatalFailure()) return -1;
        bucket = Placed(a::oBucket, kMiddleBucket);
        EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "the bucket beside the return is not in play";
        if (!IsTrue(F().Call(fn::instance_exists, bucket))) return -1;
        IntoTheMiddleBucket(bucket);
        if (HasFatalFailure()) return -1;
        const double width = Of(room_width);
        const Val wall = Find(a::pSolid, [&](const Val& s) {
            return V(s, bbox_left) > width / 2 && V(s, bbox_right) >= width && V(s, bbox_top) < Of(bbox_top) &&
                   V(s, bbox_bottom) > Of(bbox_bottom);
        });
        EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, wall))) << "no wall closes the room on the right";
        if (!IsTrue(F().Call(fn::instance_exists, wall))) return -1;
        const double face = V(wall, bbox_left);
        EXPECT_TRUE(Until([&] { return Of(isDead) != 0 || Of(bbox_right) >= face - 1; }, 900))
            << "the current never carried the ride to the wall" << Where();
        EXPECT_EQ(Of(isDead), 0) << "the rider died on the way to the wall" << Where();
        EXPECT_GT(ToReal(F().global[g::water_Speed_H]), 1) << "the current is not running";
        return HasFailure() ? -1 : face;
    }
};

// Back high in the room, the player drops into the top's bucket and rides
// it on the current, which speeds up as the ride goes on; the ridden
// bucket has no speed of its own (its rider has it). The rider jumps out:
// while the rider is up in the air, the bucket on the water under it takes
// the current's speed, frame by frame, and sails on under the rider, who
// comes down in it again; back in it, the bucket's own speed is 0 again.
TEST_F(BucketCurrent, TheBucketOnTheCurrentTakesTheCurrentsSpeedWhileItsRiderIsOut) {
    BackToTheTopAfterTheChase();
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

// Back high in the room, the top's bucket is boarded right of the room's
// middle and carried on right, the view coming up to the room's right end,
// far from the room's left side. From the boarding the current speeds up
// by 0.025 a frame to its top speed, 2.25 (ending at most a step over), and
// holds there, carrying the rider right by as much a frame: a current whose
// marker the stage manager put to sleep once the view had passed it stops
// speeding up where it stood then.
TEST_F(BucketCurrent, TheTopsRideSpeedsTheCurrentUpToItsTopSpeedAsTheViewGoesRight) {
    constexpr double kTopSpeed = 2.25, kStep = 0.025;
    constexpr int kSpeedUpFrames = 90, kWatched = 30;
    BackToTheTopAfterTheChase();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, 120)) << "the player never came down in the bucket" << Where();
    const auto current = [&] { return ToReal(F().global[g::water_Speed_H]); };
    const bool top = Until([&] { return current() >= kTopSpeed || Of(baseState) != kInBucket; }, kSpeedUpFrames + 10);
    ASSERT_EQ(Of(baseState), kInBucket) << "the rider left the bucket" << Where();
    ASSERT_TRUE(top) << "the current stopped speeding up at " << current() << ", the view at "
                     << ToReal(F().global[g::view_X]) << Where();
    EXPECT_LE(current(), kTopSpeed + kStep + 1e-9) << "the current sped up past its top";
    const double from = Of(x);
    bool held = true;
    for (int frame = 0; frame < kWatched; ++frame) {
        G().Frames(1);
        held = held && current() >= kTopSpeed && current() <= kTopSpeed + kStep + 1e-9;
    }
    EXPECT_TRUE(held) << "the current left its top speed, now " << current();
    EXPECT_GT(ToReal(F().global[g::view_X]), 900) << "the view never came to the room's right end" << Where();
    EXPECT_GE(Of(x) - from, kWatched * (kTopSpeed - kStep)) << "the current carried the rider slower" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The default return: the lava bonus room lost in its lava, behind the
// start, sets the water rising from the return's level; the bucket that
// stands at 400, floated up by it, rises towards the block hanging over the
// floor whose edge reaches a pixel over the bucket's left side. Twenty
// pixels short of it, while the water rises, the bucket is nudged out from
// under it, a pixel to the right, and every player with it (the player
// swimming back at the return among them); clear of the block, it floats
// on up past it.
TEST_F(BucketCurrent, TheRisingWaterNudgesAFloatingBucketOutFromUnderABlock) {
    constexpr int32_t kFloorBucket = 133327;
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kLeftKey); });
    if (HasFatalFailure()) return;
    const Val bucket = Placed(a::oBucket, kFloorBucket);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "the bucket at 400 is not in play";
    Val block(-4.0);
    for (const Val& each : All(a::pSolid)) {
        if (V(each, bbox_bottom) < 400 && V(each, bbox_right) > V(bucket, bbox_left) &&
            V(each, bbox_left) < V(bucket, bbox_left)) {
            block = each;
        }
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, block))) << "no block hangs over the bucket's left side";
    const double edge = V(block, bbox_right);
    ASSERT_GT(edge, V(bucket, bbox_left)) << "the block does not reach over the bucket";
    ASSERT_LT(edge, V(bucket, bbox_left) + 2) << "the block reaches too far over the bucket";
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::water_Speed_V]) < 0; }, 200)) << "the water never rose";

    const double startX = V(bucket, x), playerX = Of(x);
    int nudges = 0;
    bool together = true, rising = true;
    double was = startX, wasPlayer = playerX, nudgedAt = 0;
    const bool past = Until([&] {
        const double now = V(bucket, x), player = Of(x);
        if (now != was) {
            ++nudges;
            nudgedAt = V(bucket, bbox_top);
            together = together && std::abs(player - wasPlayer - (now - was)) < 1e-9;
            rising = rising && ToReal(F().global[g::water_Speed_V]) < 0;
        }
        was = now;
        wasPlayer = player;
        return V(bucket, bbox_top) < V(block, bbox_top);
    }, 1200);
    ASSERT_TRUE(past) << "the bucket never rose past the block; it is at " << V(bucket, x) << "," << V(bucket, y)
                      << Where();
    ASSERT_GT(nudges, 0) << "the bucket was not nudged";
    EXPECT_GE(V(bucket, bbox_left), edge) << "the nudge did not take the bucket out from under the block";
    EXPECT_LE(V(bucket, x) - startX, 2) << "the bucket was nudged further than clear of the block";
    EXPECT_GT(V(bucket, x), startX) << "the bucket was nudged the wrong way";
    EXPECT_GT(nudgedAt, V(block, bbox_bottom)) << "the nudge came only once the bucket was at the block";
    EXPECT_LE(nudgedAt, V(block, bbox_bottom) + 20) << "the nudge came from further than twenty pixels";
    EXPECT_TRUE(together) << "the player was not nudged with the bucket";
    EXPECT_TRUE(rising) << "a nudge came while the water did not rise";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Back high in the room, the player drops into the top's bucket, and the
// current carries bucket and rider right, under the pool of lava that hangs
// over it near the right wall, the bucket clear below it. The rider's head
// passes through the pool's bottom: while nothing touches the head, the
// pool's exposure stays 0 (a rider is not exposed to lava as a swimmer
// is). Once the one-way ledge in the pool's right part is a pixel over the
// head, the rider is exposed by 2 a frame, which the pool drains by 1: 2 on
// the first frame, one more on each after it, and past 18 the lava kills
// the rider, still in the bucket the frame before.
TEST_F(BucketCurrent, ALavaPoolKillsARiderOnlyOnceALedgeInItTouchesTheRidersHead) {
    BackToTheTopAfterTheChase();
    if (HasFatalFailure()) return;
    const Val water = Placed(a::oWater, kWaterBody), bucket = Placed(a::oBucket, kTopBucket);
    const Val pool = Find(a::oWater, [&](const Val& w) {
        return V(w, waterType) == kLava && V(w, bbox_bottom) < V(water, bbox_top) && V(w, bbox_left) > Of(bbox_right);
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "no lava hangs over the current ahead of the return";
    const Val ledge = Find(a::oOneWay_T_Slope, [&](const Val& l) {
        return V(l, bbox_left) > V(pool, bbox_left) && V(l, bbox_right) <= V(pool, bbox_right) &&
               V(l, bbox_bottom) <= V(pool, bbox_bottom);
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, ledge))) << "no one-way ledge lies in the pool's bottom";
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, 120)) << "the player never came down in the bucket" << Where();

    int inLavaClear = 0, touched = 0;
    bool clearUnexposed = true, bucketClear = true, risingByOne = true, riding = true;
    double exposure = 0;
    // Until the rider is killed or carried out past the pool.
    Until([&] {
        const double now = V(pool, inWaterDuration);
        if (Of(isDead) != 0 || Of(bbox_left) > V(pool, bbox_right)) {
            exposure = now;
            return true;
        }
        riding = riding && Of(baseState) == kInBucket;
        bucketClear = bucketClear && V(bucket, bbox_top) > V(pool, bbox_bottom);
        if (Meets(ledge, 1)) {
            risingByOne = risingByOne && now == (touched == 0 ? 2 : exposure + 1);
            ++touched;
        } else if (touched == 0 && Meets(pool)) {
            ++inLavaClear;
            clearUnexposed = clearUnexposed && now == 0;
        }
        exposure = now;
        return false;
    }, 600);
    const bool killed = Of(isDead) != 0;
    EXPECT_GT(inLavaClear, 5) << "the rider's head was hardly in the lava before the ledge";
    EXPECT_TRUE(clearUnexposed) << "the rider was exposed in the lava before the ledge touched its head";
    EXPECT_TRUE(bucketClear) << "the bucket touched the lava";
    ASSERT_GT(touched, 0) << "the ledge never touched the rider's head" << Where();
    ASSERT_TRUE(killed) << "the rider pressed by the ledge came out past the lava alive; its exposure is " << exposure
                        << Where();
    EXPECT_TRUE(riding) << "the rider left the bucket before it was killed";
    EXPECT_TRUE(risingByOne) << "the exposure did not rise by one a frame from 2";
    EXPECT_GT(exposure, 18) << "the rider was killed short of the exposure limit";
    EXPECT_LE(touched, 18) << "the kill came later than the exposure limit";
    EXPECT_EQ(G().Errors(m_errors), "");
}


// The middle return: the enemies' bonus room lost, the water rises from the
// return's level, and the player strokes up into the bucket floating beside
// the return point. The current carries the ride right, the water still low
// enough that the rider's head passes clear under the lava pool, to the
// room's right wall. There the bucket bounces off the wall, and the rider,
// whom the current drives on at its own speed every frame, is held at the
// wall (its box less than a pixel into it) in the bucket, seated over the
// bucket's middle: neither leaves the room, and the bucket stays in front of
// the wall, the water under it rising on to its stop meanwhile.
TEST_F(BucketCurrent, TheCurrentHoldsItsRiderInTheBucketAtTheRoomsRightWall) {
    constexpr int kHeld = 150;
    // The bounce moves bucket and rider apart by a few pixels for a frame
    // and may leave the bucket a few pixels in the wall.
    constexpr double kBounceApart = 5, kBounceDepth = 4;
    Val bucket;
    const double face = ToTheRightWallInTheMiddleBucket(bucket);
    if (face < 0) return;
    const double width = Of(room_width);
    int bounces = 0, aside = 0;
    double was = V(bucket, x), deepest = Of(bbox_right), bucketDeepest = V(bucket, bbox_right), offMiddle = 0;
    bool turned = false, alive = true, riding = true;
    for (int frame = 0; frame < kHeld; ++frame) {
        G().Frames(1);
        const double now = V(bucket, x);
        if (now < was && !turned) ++bounces;
        turned = now < was;
        was = now;
        alive = alive && Of(isDead) == 0;
        riding = riding && Of(baseState) == kInBucket;
        if (Of(bbox_right) <= V(bucket, bbox_left) || Of(bbox_left) >= V(bucket, bbox_right)) ++aside;
        const double middle = (V(bucket, bbox_left) + V(bucket, bbox_right)) / 2;
        offMiddle = std::max(offMiddle, std::abs((Of(bbox_left) + Of(bbox_right)) / 2 - middle));
        deepest = std::max(deepest, Of(bbox_right));
        bucketDeepest = std::max(bucketDeepest, V(bucket, bbox_right));
    }
    EXPECT_TRUE(alive) << "the rider died at the wall" << Where();
    EXPECT_LT(deepest, face + 1) << "the current took the rider " << deepest - face << " px into the wall" << Where();
    EXPECT_LT(Of(bbox_left), width) << "the rider left the room" << Where();
    EXPECT_TRUE(riding) << "the rider left the bucket at the wall" << Where();
    EXPECT_EQ(aside, 0) << "the rider was not over its bucket on " << aside << " frames; the bucket is at "
                        << V(bucket, x) << Where();
    EXPECT_LT(offMiddle, kBounceApart) << "the rider sat " << offMiddle << " px off its bucket's middle" << Where();
    EXPECT_LT(bucketDeepest, face + kBounceDepth) << "the bucket went " << bucketDeepest - face << " px into the wall";
    EXPECT_GT(bounces, 1) << "the bucket did not bounce off the wall";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The middle return again, the ride held at the room's right wall, far
// from the room's left side, while the water under it rises on from the
// return's level: the water still slows to a stop as its top comes within
// ten pixels under its last level, 160, and stays there, and the ride,
// borne on it, stays in the bucket inside the room, under the wall's top.
TEST_F(BucketCurrent, TheWaterUnderTheRideAtTheRightWallStopsAtItsLastLevel) {
    constexpr double kStopLevel = 160, kRange = 10;
    constexpr int kAfterStop = 300;
    Val bucket;
    const double face = ToTheRightWallInTheMiddleBucket(bucket);
    if (face < 0) return;
    const Val body = Placed(a::oWater, kWaterBody);
    const double width = Of(room_width);
    ASSERT_LT(V(body, setSpeed_V), 0) << "the water is not rising";
    ASSERT_GT(V(body, y), kStopLevel) << "the water is already past its last level";
    ASSERT_TRUE(Until([&] { return V(body, setSpeed_V) == 0 || V(body, y) < kStopLevel - 3 * kRange; }, 1200))
        << "the water never came up to its last level" << Where();
    EXPECT_EQ(V(body, setSpeed_V), 0) << "the water rose on past its last level, now at " << V(body, y) << Where();
    EXPECT_LE(V(body, y), kStopLevel) << "the water stopped short of its last level";
    EXPECT_GE(V(body, y), kStopLevel - kRange) << "the water came past its last level's window";
    ASSERT_TRUE(Until([&] { return V(body, speed_V) == 0; }, 300)) << "the water never came to a stop" << Where();
    const double stopped = V(body, y);
    bool inRoom = true, riding = true;
    for (int frame = 0; frame < kAfterStop; ++frame) {
        G().Frames(1);
        inRoom = inRoom && Of(bbox_left) < width && Of(bbox_right) <= face + 1 && Of(bbox_top) > 0;
        riding = riding && Of(isDead) == 0 && Of(baseState) == kInBucket;
    }
    EXPECT_EQ(V(body, y), stopped) << "the stopped water moved on";
    EXPECT_TRUE(inRoom) << "the ride left the room" << Where();
    EXPECT_TRUE(riding) << "the rider left the bucket or died" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
