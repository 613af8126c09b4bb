// The rideable bucket ridden by key presses alone:
// - stage 35's bucket in still water with both players of a free-roaming
//   pair in it: the one who holds a direction alone steers both, and the
//   two holding opposite ways hold the bucket still;
// - stage 35's bucket ridden left onto the low obstacle that only a bucket
//   meets: the ride bounces off it with the shell's sound and is carried
//   back clear;
// - stage 35's bucket thrown up by the fountain and falling back through
//   the falling water beside it, which drives it down faster;
// - stage 40's second bonus room, whose tide gives the bucket on its floor
//   the pool's level and carries it with the water, and whose stop marker
//   for buckets holds a bucket ridden up to the wall back off it; the way
//   to that bucket is a jump from the locodile, since the pool's water
//   kills a swimmer; ridden back into the pool's opening, the bucket lets
//   the rising tide over its rider's head;
// - stage 28's floor bucket on the current with both players of a
//   free-roaming pair in it: the turtle hops out and starts a ground pound,
//   and the current carries the rider on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BucketPlay.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/LocodileRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;


class BucketRide : public gametest::BucketPlay {
protected:
    // Stage 40's second bonus room's floor edges and tide.
    static constexpr double kFloorEdge = locodile_play::kFloorEdge, kFarBank = locodile_play::kFarBank;
    static constexpr int kTideTurn = locodile_play::kTideTurn;
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Stage 40's second bonus room: the minchi walking up to the first player
    // is beaten by hopping onto it.
    void BeatTheMinchi() {
        const Val one = One(), minchi = First(a::oMinchi);
        const bool beaten = Until([&] {
            if (!Alive(minchi)) return true;
            V(one, bbox_right) < V(minchi, bbox_left) + 4 ? Down(kRight) : Up(kRight);
            if (OnGround(one)) {
                Up(kJump);
                G().Frames(1);
                Down(kJump);
            }
            return false;
        }, kWalkFrames);
        Up(kJump);
        Up(kRight);
        ASSERT_TRUE(beaten) << "the hops never beat the minchi" << Where();
    }
    // Stage 40's second bonus room: past the minchi and over the pool to the
    // bucket on the far floor, and into it. The pool's water hurts a
    // swimmer: the way over is the locodile. On to the floor's edge; with
    // the tide low and turning to rise, a step off the edge onto the
    // locodile; carried up to the tide's highest, a jump on to the far bank;
    // on along it, and the jump into the bucket.
    void IntoTheFarBucket(const Val& bucket) {
        BeatTheMinchi();
        if (HasFatalFailure()) return;
        const Val one = One(), locodile = First(a::oLocodile);
        const bool atEdge = Until([&] {
            V(one, bbox_right) < kFloorEdge - 2 ? Down(kRight) : Up(kRight);
            return V(one, bbox_right) >= kFloorEdge - 2 && V(one, speed_H) == 0 && OnGround(one);
        }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(atEdge) << "the walk never came to the floor's edge" << Where();
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) < 0 && V(locodile, y) > 675; }, kRestFrames))
            << "the tide never turned at its lowest" << Where();
        Down(kRight);
        G().Frames(6);
        Up(kRight);
        auto rides = [&] { return Eq(F().Of(one)[onMovingPlatform], locodile) && OnGround(one); };
        ASSERT_TRUE(Until(rides, 40)) << "the step off the edge missed the locodile" << Where();
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) >= 0; }, kMoveFrames) && rides())
            << "the rider never came up with the tide" << Where();
        Down(kRight);
        Down(kJump);
        const bool over = Until([&] { return V(one, bbox_left) > kFarBank && OnGround(one); }, kMoveFrames);
        Up(kJump);
        ASSERT_TRUE(over) << "the jump from the locodile never reached the far bank" << Where();
        const bool near = Until([&] { return V(one, x) >= V(bucket, x) - 120; }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(near) << "the walk never came up to the bucket" << Where();
        JumpIn(bucket);
    }
};

// Stage 35's still water, one player: the rider holds left, and the bucket
// runs along the floor onto the low obstacle that only a bucket meets, left
// of it. Coming onto it, the ride bounces off with the shell's sound: the
// rider's push turned back, the bucket pushed back off the obstacle, never
// into it, and carried on away from it with the rider still in it.
TEST_F(BucketRide, TheRiddenBucketDrivenOntoAnObstacleBouncesOffIt) {
    Into(a::s35, "0|-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
    ASSERT_TRUE(Exists(a::kBucketObstacle)) << "the stage holds no bucket obstacle";
    const Val bucket = First(a::oBucket), one = One(), obstacle = First(a::kBucketObstacle);
    ASSERT_LT(V(obstacle, bbox_right), V(bucket, bbox_left)) << "the obstacle is not left of the bucket";
    JumpIn(bucket);
    if (HasFatalFailure()) return;
    G().Frames(20);
    // Low on the floor: the bucket meets it, the rider sitting in it not.
    ASSERT_GT(V(obstacle, bbox_top), V(one, bbox_bottom)) << "the obstacle reaches up to the rider";

    Down(kLeft);
    bool clear = true;
    const bool bounced = Until([&] {
        clear = clear && V(bucket, bbox_left) >= V(obstacle, bbox_right) - 1e-6;
        return V(one, accel_Move) > 0;
    }, kWalkFrames);
    const bool heard = Sounding(a::kSoundShell);
    const double at = V(bucket, bbox_left);
    ASSERT_TRUE(bounced) << "the ride never bounced; the bucket's left side at " << at << Where();
    EXPECT_TRUE(heard) << "the bounce is silent";
    EXPECT_LT(at, V(obstacle, bbox_right) + 5) << "the ride bounced short of the obstacle";
    EXPECT_GT(V(one, speed_H), 0) << "the rider's speed was not turned back";
    G().Frames(10);
    Up(kLeft);
    EXPECT_TRUE(clear) << "the bucket ran into the obstacle";
    EXPECT_GT(V(bucket, bbox_left), at) << "the bucket was not carried back off the obstacle";
    EXPECT_EQ(V(one, baseState), kInBucket) << "the bounce took the rider out" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's still water, two players switched on from the pause menu and
// roaming free, both jumped into the bucket by their own keys, the first
// and then the second. The one who holds a direction alone steers both: the
// second holding left turns the first to face left and takes it and the
// bucket along; the first holding right turns the second round. Holding
// opposite ways, they hold the bucket where it is.
TEST_F(BucketRide, TwoPlayersInOneBucketSteerItTogether) {
    IntoAsPair(a::s35);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
    const Val bucket = First(a::oBucket);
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
    G().Frames(30);
    ASSERT_EQ(V(one, baseState), kInBucket) << "the second's boarding put the first out" << Where();
    ASSERT_EQ(V(F().Of(two)[state_BUCKET_ID], id), V(F().Of(one)[state_BUCKET_ID], id)) << "two buckets ridden";
    ASSERT_EQ(V(one, object_Direction), 1) << Where();

    // The second steers alone: the first turns with it and goes along.
    double from = V(bucket, x);
    Down(kSecondLeft);
    const bool turned = Until([&] { return V(one, object_Direction) == -1; }, 5);
    G().Frames(20);
    Up(kSecondLeft);
    EXPECT_TRUE(turned) << "the second's steering did not turn the first" << Where();
    EXPECT_LT(V(bucket, x), from - 10) << "the second's steering did not move the bucket" << Where();
    EXPECT_LT(V(one, accel_Move), 0) << "the first was not pushed along left";

    // The first steers alone: the second turns round.
    Down(kRight);
    const bool round = Until([&] { return V(two, object_Direction) == 1 && V(two, move_Direction_H) == 1; }, 5);
    G().Frames(20);
    EXPECT_TRUE(round) << "the first's steering did not turn the second" << Where();

    // Opposite ways: the bucket stays where it is (it rocks between the two
    // riders by a pixel or two, but goes nowhere).
    Down(kSecondLeft);
    G().Frames(2);
    const double oneAt = V(one, x), twoAt = V(two, x), bucketAt = V(bucket, x);
    G().Frames(30);
    Up(kSecondLeft);
    Up(kRight);
    EXPECT_LT(std::abs(V(one, x) - oneAt), 4) << "the first steering against the second moved on" << Where();
    EXPECT_LT(std::abs(V(two, x) - twoAt), 4) << "the second steering against the first moved on" << Where();
    EXPECT_LT(std::abs(V(bucket, x) - bucketAt), 4) << "the bucket went on";
    EXPECT_EQ(V(one, baseState), kInBucket) << Where();
    EXPECT_EQ(V(two, baseState), kInBucket) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28, two players roaming free: the second, the turtle, walks up
// behind the first, who jumps into the floor bucket; the boarding brings the
// turtle into it too, and the current takes the ride along. The turtle hops
// out of the bucket and, in the air, starts a ground pound, which marks the
// ride as left by a player. The first, riding on, takes the ride up again
// at its next touch of the bucket: the ride stays active, frame after frame
// the current carries the rider on right, and the current speeds on up to
// its top.
TEST_F(BucketRide, APartnersGroundPoundOutOfTheBucketLeavesTheRiderOnTheCurrent) {
    constexpr double kActive = 1, kPounding = 21, kCurrentTop = 2.25;
    constexpr int kWatched = 30;
    IntoAsPair(a::s28);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    ASSERT_TRUE(IsTrue(F().Of(two)[isTurtle])) << "the second player is not the turtle" << Where();
    const Val bucket = Find(a::oBucket, [&](const Val& b) { return V(b, bbox_bottom) >= 600 && V(b, x) < 500; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket stands on the floor" << Where();
    Down(kSecondRight);
    const bool behind = Until([&] { return V(two, x) >= V(bucket, x) - 80; }, kWalkFrames);
    Up(kSecondRight);
    ASSERT_TRUE(behind) << "the turtle never came up behind the bucket" << Where();
    JumpIn(bucket);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return V(two, baseState) == kInBucket; }, kRestFrames))
        << "the boarding did not bring the turtle into the bucket" << Where();
    G().Frames(5);
    ASSERT_EQ(ToReal(F().global[g::activeBucket]), kActive) << Where();

    // Up out of the bucket, and the ground pound from the top of the hop.
    Down(kSecondJump);
    const bool out = Until([&] { return V(two, baseState) != kInBucket; }, 10);
    G().Frames(12);
    Up(kSecondJump);
    ASSERT_TRUE(out) << "the hop did not take the turtle out" << Where();
    Down(kSecondDown);
    const bool pound = Until([&] { return V(two, baseState) == kPounding; }, 10);
    Up(kSecondDown);
    ASSERT_TRUE(pound) << "the turtle started no ground pound" << Where();

    int stopped = 0, held = 0;
    double was = V(one, x), current = ToReal(F().global[g::water_Speed_H]);
    for (int k = 0; k < kWatched; ++k) {
        G().Frames(1);
        if (ToReal(F().global[g::activeBucket]) != kActive) ++stopped;
        if (V(one, x) - was < 1) ++held;
        was = V(one, x);
        current = std::max(current, ToReal(F().global[g::water_Speed_H]));
    }
    EXPECT_EQ(stopped, 0) << "the ride was left stopped on " << stopped << " frames of the pound" << Where();
    EXPECT_EQ(held, 0) << "the current did not carry the rider on " << held << " frames" << Where();
    EXPECT_GE(current, kCurrentTop) << "the current did not speed on up to its top";
    EXPECT_EQ(V(one, baseState), kInBucket) << "the rider left the bucket" << Where();
    EXPECT_EQ(V(one, isDead), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 40's second bonus room, whose tide runs fast: its bucket stands on
// the floor far along the run, above the pool in the floor. Frame after
// frame the tide gives the bucket the pool's surface as its water level,
// and carries the falling bucket with the water: as the pool rises the
// bucket is lifted off the floor, and as it sinks again the bucket comes
// back down onto the floor.
TEST_F(BucketRide, TheTideGivesTheBucketItsLevelAndCarriesItWithTheWater) {
    Into(a::s40b2, "0|-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket)) << "the room holds no bucket";
    ASSERT_TRUE(Exists(a::oEvent_s40_WaterLevel)) << "the room holds no tide";
    const Val bucket = First(a::oBucket), pool = First(a::oWater);
    const double floor = V(bucket, bbox_bottom);
    bool levelled = true, lifted = false, backDown = false;
    double lowest = V(pool, bbox_top), highest = lowest;
    // Two turns of the tide, about 57 frames each.
    for (int k = 0; k < 120; ++k) {
        const double before = V(pool, bbox_top);
        G().Frames(1);
        const double surface = V(pool, bbox_top);
        levelled = levelled && std::abs(V(bucket, waterLevel_Y) - surface) < 1e-6;
        lowest = std::max(lowest, surface);
        highest = std::min(highest, surface);
        if (surface < before && V(bucket, bbox_bottom) < floor - 20) lifted = true;
        if (lifted && V(bucket, bbox_bottom) >= floor - 1) backDown = true;
    }
    EXPECT_GT(lowest - highest, 40) << "the tide did not run";
    EXPECT_TRUE(levelled) << "the bucket's water level does not follow the pool's surface";
    EXPECT_TRUE(lifted) << "the rising tide did not lift the bucket";
    EXPECT_TRUE(backDown) << "the bucket never came back down onto the floor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's still water, one player: the rider drives the bucket right
// onto the fountain, which throws it up, and on, so that it falls back
// beside the fountain through the falling water that pours down there,
// above a walker's head. Falling in the falling water, the bucket gathers
// speed three times as fast as in the air (the water's push on top of its
// own weight), and it comes down on the floor with its rider.
TEST_F(BucketRide, TheFallingWaterDrivesTheBucketTheFountainThrowsUpDownFaster) {
    constexpr double kWeight = 0.04, kPush = 0.08;
    Into(a::s35, "0|-1");
    if (HasFatalFailure()) return;
    const Val fountain = First(a::oWaterFountain);
    // The falling water right of the fountain (the waterfall's own body, in
    // its column left of the fountain, is another of the kind).
    const Val fall = Find(a::kWaterfall, [&](const Val& w) { return V(w, bbox_left) > V(fountain, x); });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, fall))) << "the stage holds no falling water by the fountain";
    const Val bucket = First(a::oBucket), one = One();
    ASSERT_GT(V(fall, bbox_bottom), 0);
    ASSERT_LT(V(fall, bbox_bottom), V(one, bbox_top)) << "the falling water reaches down to a walker";
    JumpIn(bucket);
    if (HasFatalFailure()) return;
    G().Frames(20);
    // A pixel or more into the falling water (a sliver less is not a
    // meeting of the masks).
    auto inTheFall = [&] {
        return V(bucket, bbox_right) > V(fall, bbox_left) + 1 && V(bucket, bbox_left) < V(fall, bbox_right) - 1 &&
               V(bucket, bbox_bottom) > V(fall, bbox_top) + 1 && V(bucket, bbox_top) < V(fall, bbox_bottom) - 1;
    };
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(bucket, inFountain) == V(fountain, id); }, kWalkFrames))
        << "the fountain never took the bucket" << Where();
    // Up and over, then down through the falling water: each frame's gain
    // of speed, in the water and out of it, while it falls.
    int inWater = 0, pushed = 0;
    double last = V(bucket, speed_V);
    bool wasIn = inTheFall();
    const bool down = Until([&] {
        const double now = V(bucket, speed_V);
        if (wasIn && last > 0 && now > last) {
            ++inWater;
            if (std::abs(now - last - (kWeight + kPush)) < 1e-6) ++pushed;
        }
        last = now;
        wasIn = inTheFall();
        return V(bucket, speed_V) > 0 && V(bucket, bbox_left) > V(fall, bbox_right);
    }, kMoveFrames * 2);
    Up(kRight);
    ASSERT_TRUE(down) << "the bucket never fell clear of the falling water; at " << V(bucket, x) << Where();
    ASSERT_GE(inWater, 3) << "the bucket never fell through the falling water" << Where();
    EXPECT_EQ(pushed, inWater) << "the falling water did not drive the falling bucket down";
    EXPECT_TRUE(Until([&] { return V(bucket, y) >= 592 - 1e-6 && V(bucket, speed_V) < 0.2; }, kMoveFrames))
        << "the bucket never came down on the floor" << Where();
    EXPECT_EQ(V(one, baseState), kInBucket) << "the rider left the bucket" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 40's second bonus room: its bucket ridden right along the floor,
// the tide lifting it now and then, to the stop marker for buckets at the
// floor's end, against the room's right-hand wall. With the wall within its
// reach, the marker pushes the bucket and its rider back a pixel a frame:
// however long the rider drives on, the bucket is held off the wall.
TEST_F(BucketRide, TheStopMarkerHoldsTheRiddenBucketOffTheWall) {
    constexpr double kReach = 10;
    Into(a::s40b2, "0|-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oStopPlayer_Bucket)) << "the room holds no stop marker for buckets";
    const Val bucket = First(a::oBucket), one = One(), stop = First(a::oStopPlayer_Bucket);
    ASSERT_LT(V(bucket, bbox_right), V(stop, bbox_left)) << "the bucket starts at the marker";
    IntoTheFarBucket(bucket);
    if (HasFatalFailure()) return;
    G().Frames(20);
    const double wall = V(stop, bbox_right) + 1;
    Down(kRight);
    const bool there = Until([&] { return V(bucket, bbox_right) >= wall - 3; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(there) << "the ride never came up to the wall; bucket at " << V(bucket, x) << Where();
    // Let go: the marker pushes the bucket back until the wall is out of its
    // reach, and there the bucket stays.
    const bool back = Until([&] { return V(bucket, bbox_right) <= wall - kReach + 1; }, kMoveFrames);
    EXPECT_TRUE(back) << "the marker did not push the bucket back off the wall; its right at "
                      << V(bucket, bbox_right) << ", the wall at " << wall;
    const double at = V(bucket, x);
    G().Frames(60);
    EXPECT_LT(std::abs(V(bucket, x) - at), 2) << "the bucket did not stay where the marker left it";
    EXPECT_GT(V(bucket, bbox_right), wall - kReach - 3) << "the marker pushed the bucket on past its reach";
    EXPECT_EQ(V(one, baseState), kInBucket) << "the rider left the bucket" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 40's second bonus room: its bucket ridden back left from the far
// floor into the pool's opening, where it floats on the tide, and let be.
// Out on the floor the rider's head stays over the water. In the opening,
// as the tide turns to rise, the water rises over the rider's head faster
// than it lifts the bucket: while the head is under the surface and the
// bucket is not yet rising fast, the rider is exposed by 5 a frame, which
// the pool drains by 1; once the bucket rises at more than a quarter of a
// pixel a frame, or the head is out of the water, the exposure only drains.
TEST_F(BucketRide, TheRisingTideOverARidersHeadExposesItOnlyWhileTheBucketRisesSlowly) {
    constexpr double kRisingFast = -0.25, kInRider = 5, kDrain = 1;
    Into(a::s40b2, "0|-1");
    if (HasFatalFailure()) return;
    const Val bucket = First(a::oBucket), one = One(), pool = First(a::oWater);
    IntoTheFarBucket(bucket);
    if (HasFatalFailure()) return;
    G().Frames(20);
    bool dryOnTheFloor = true;
    Down(kLeft);
    const bool inTheOpening = Until([&] {
        dryOnTheFloor = dryOnTheFloor && V(pool, inWaterDuration) == 0;
        return V(bucket, bbox_right) < kFarBank;
    }, 2 * kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(inTheOpening) << "the ride back never came into the pool's opening" << Where();
    EXPECT_TRUE(dryOnTheFloor) << "the rider was exposed on the floor";

    // A tide's turn takes about 57 frames: watch six rises. The water comes
    // over the rider's head only on some of them, as the bucket bobs.
    int rises = 0;
    bool riding = true, risesUnderTheSurface = true, drainsWhileRisingFast = true;
    double was = V(pool, inWaterDuration);
    for (int k = 0; k < 12 * kTideTurn; ++k) {
        G().Frames(1);
        const double now = V(pool, inWaterDuration), lift = V(bucket, speed_V);
        riding = riding && V(one, baseState) == kInBucket;
        if (now > was) {
            ++rises;
            risesUnderTheSurface = risesUnderTheSurface && V(one, bbox_top) > V(pool, bbox_top) &&
                                   now == std::max(was - kDrain, 0.0) + kInRider;
        }
        // A frame's change of the lift either way of the bound is left out.
        if (lift < kRisingFast - 0.05) drainsWhileRisingFast = drainsWhileRisingFast && now <= std::max(was - kDrain, 0.0);
        was = now;
    }
    EXPECT_TRUE(riding) << "the rider left the bucket" << Where();
    EXPECT_GT(rises, 1) << "the rising tide never exposed the rider in the opening" << Where();
    EXPECT_TRUE(risesUnderTheSurface) << "the rider was exposed other than by 5 a frame with its head under water";
    EXPECT_TRUE(drainsWhileRisingFast) << "the rider was exposed while the bucket rose fast";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 40's second bonus room: its pool's water is of the harmful kind. A
// player who beats the minchi and walks on, right, into the pool, and swims
// on there, lasts only a few frames before its water hurts and, at the
// file's one hit, kills: the swimmer dies in the pool, and the room starts
// afresh with the player back at the start, the game meeting no error on
// the way.
TEST_F(BucketRide, TheStage40BonusPoolKillsASwimmerAndTheRoomStartsAfresh) {
    Into(a::s40b2, "0|-1");
    if (HasFatalFailure()) return;
    const double start = V(One(), x);
    BeatTheMinchi();
    if (HasFatalFailure()) return;
    const Val one = One(), pool = First(a::oWater);
    // Walked on, off the floor's edge, into the water; there on, right,
    // swimming with taps of the jump key.
    Down(kRight);
    const bool swims = Until([&] { return V(one, baseState) == 34; }, kWalkFrames);
    ASSERT_TRUE(swims) << "the walk never came into the pool" << Where();
    int strokes = 0;
    const bool died = Until([&] {
        if (!Alive(one)) return true;
        if (++strokes % 10 == 0) Down(kJump);
        if (strokes % 10 == 2) Up(kJump);
        return IsTrue(F().Of(one)[isDying]);
    }, kMoveFrames);
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(died) << "the swimmer was never killed" << Where();
    ASSERT_TRUE(Alive(one)) << "the swimmer went before it was seen dying";
    EXPECT_GT(V(one, bbox_bottom), V(pool, bbox_top)) << "the player died out of the water" << Where();
    EXPECT_GT(V(one, x), 448) << "the player died on the floor" << Where();
    // The room starts afresh: a new first player, at the start, on its feet.
    ASSERT_TRUE(Until([&] { return !Alive(one); }, kRestFrames)) << "the dead swimmer stayed" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s40b2 && Exists(a::kPlayerOne) && TakesInput(); }, kRestFrames))
        << "the room never started again" << Where();
    EXPECT_NEAR(V(One(), x), start, 16) << "the player did not start again at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
