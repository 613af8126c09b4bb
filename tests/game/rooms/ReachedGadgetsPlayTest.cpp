// Gadgets a player reaches on the run, played by key presses alone. Stage
// 27's snow attack pillar stands with its platform just over the run: a jump
// from under it with an attack strikes the platform, which rises its full
// distance, rings the pillar's bell, waits at the top and sinks back to where
// it started. Stage 29's propeller platform hangs within a jump of the
// floor: a player landing on it starts it, with its start-up sound, and it
// shakes against its propeller while its delay runs down, then falls with the
// propeller drawn lower and lower. Stage 28's buckets rest on the floor ahead
// of the start: a jump into one boards it, and the bucket carries its rider
// as it bobs. Each test starts its stage afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls.
constexpr int kRight = 39;
constexpr int kAttack = 90;  // Z
// Frames any one walk or move may take.
constexpr int kWalkFrames = 400, kMoveFrames = 90;

// The pillar platform: unscaled, its pillar rings once it has risen 37 px,
// and the wait at the top lasts the pillar's default 150 steps.
constexpr double kPillarPlatformWidth = 48, kRingDistance = 37;
constexpr int kWait = 150;
// A rider's feet in a bucket: 10 px above the bucket's origin.
constexpr double kRiderAbove = 10;

class ReachedGadgets : public gametest::HopsTheGrabber<gametest::OneGamePlay> {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        OneGamePlay::TearDown();
    }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    void EnterStage(int32_t stage) {
        ASSERT_EQ(EnteredAfresh(stage), "");
        G().Frames(60);
        ASSERT_EQ(G().Room(), stage);
    }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    // Walks right until the left of the player's box reaches `to`, then stands.
    void WalkTo(double to) {
        Down(kRight);
        ASSERT_TRUE(Until([&] { return Of(bbox_left) >= to; }, kWalkFrames)) << Where();
        Up(kRight);
        ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

// Under the platform, a jump and an attack strike it from below: it starts
// with the strike sound, rises steadily its full distance, rings the bell
// (the ring sound, the bell's frames), waits at the top for the length the
// pillar gave it and sinks back onto its starting height, where it stays.
TEST_F(ReachedGadgets, AStruckPillarPlatformRisesRingsWaitsAndSinksBack) {
    EnterStage(a::s27);
    ASSERT_TRUE(Exists(a::oAttackPillar_Snow)) << "the stage holds no snow pillar";
    const Val pillar = First(a::oAttackPillar_Snow);
    const Val pad = F().Of(pillar)[names::platform];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pad))) << "the pillar made no platform";
    EXPECT_EQ(V(pad, bbox_right) - V(pad, bbox_left), kPillarPlatformWidth);
    const double originY = V(pad, y);
    EXPECT_EQ(V(pad, origin_Y), originY);

    WalkTo(V(pad, x) + 12);
    EXPECT_LT(Of(bbox_top), V(pad, bbox_bottom) + 44) << "the platform is out of a jump's reach";
    Down(kJumpKey);
    G().Frames(6);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return V(pad, isMoving) > 0; }, kMoveFrames)) << "the strike never came" << Where();
    EXPECT_TRUE(Sounding(a::kPillarSound)) << "no strike sound";
    EXPECT_GT(Of(bbox_bottom), V(pad, bbox_top) + 2) << "the strike did not come from below";
    Up(kJumpKey);
    Up(kAttack);

    // Up steadily, to the ring.
    double last = V(pad, y);
    ASSERT_TRUE(Until([&] {
        EXPECT_LE(V(pad, y), last) << "the platform fell back while rising";
        last = V(pad, y);
        return V(pad, dingTime) > 0;
    }, kMoveFrames)) << "the platform never rang the bell: at " << V(pad, y) << " moved " << V(pad, moveDistance);
    const double topY = V(pad, y);
    EXPECT_LE(topY, originY - kRingDistance);
    EXPECT_GT(topY, originY - kRingDistance - 3);
    EXPECT_EQ(topY, std::round(topY)) << "the stop did not round the platform's height";
    EXPECT_EQ(V(pad, dingTime), kWait);
    EXPECT_EQ(V(pad, mSpeed), 0);
    EXPECT_TRUE(Sounding(a::kSoundPillarRing)) << "no ring sound";
    // The bell: struck in the ring's step, its next frame after the next
    // animation loop, back at rest after the one after that.
    EXPECT_EQ(V(pillar, dingTime), 2);
    EXPECT_EQ(V(pillar, image_index), 1);
    G().Frames(1);
    EXPECT_EQ(V(pillar, image_index), 2);
    G().Frames(1);
    EXPECT_EQ(V(pillar, image_index), 0);

    // The wait: still at the top, the gear standing, for the whole wait; it
    // sinks on the step after the last one of the wait.
    int steps = 2;
    ASSERT_TRUE(Until([&] {
        ++steps;
        if (V(pad, y) == topY) EXPECT_EQ(V(pad, gearFrame), 0);
        return V(pad, y) != topY;
    }, kWait + 10)) << "the platform never sank";
    EXPECT_EQ(steps, kWait + 1) << "the wait at the top was not the pillar's";

    // Down, and put back on its starting height.
    last = V(pad, y);
    ASSERT_TRUE(Until([&] {
        // Put back on its starting height once past it, its only step up.
        EXPECT_TRUE(V(pad, y) >= last || V(pad, y) == originY) << "the platform rose while sinking";
        last = V(pad, y);
        return V(pad, y) == originY;
    }, kMoveFrames)) << "the platform never came back down: at " << V(pad, y);
    G().Frames(10);
    EXPECT_EQ(V(pad, y), originY);
    EXPECT_EQ(V(pad, mSpeed), 0);
    EXPECT_EQ(V(pad, moveDistance), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump from the floor lands on the propeller platform: it is activated at
// once, with its start-up sound, and freezes its frame; while its delay runs
// down the body and the propeller shake against each other by sin(delay);
// then it falls, the propeller drawn 0.1 px lower for each step fallen.
TEST_F(ReachedGadgets, ALandingStartsThePropellerPlatformWhichShakesAndFalls) {
    EnterStage(a::s29);
    Down(kRight);
    // Out of view, the platform is put away until the player nears it.
    ASSERT_TRUE(UntilPastTheGrabber([&] { return Exists(a::pPlatform_Propeller); }, kWalkFrames)) << Where();
    const Val pad = First(a::pPlatform_Propeller);
    ASSERT_TRUE(UntilPastTheGrabber([&] { return Of(x) >= V(pad, x) - 70; }, kWalkFrames)) << Where();
    EXPECT_EQ(V(pad, isActive), 0);
    EXPECT_EQ(V(pad, isActiveFrame), -1);
    EXPECT_EQ(V(pad, drawOffset_X), V(pad, x));
    EXPECT_EQ(V(pad, drawOffset_X2), V(pad, x));
    const double originY = V(pad, y);

    Down(kJumpKey);
    ASSERT_TRUE(Until([&] {
        if (Of(x) >= V(pad, x) - 25) Up(kRight);
        return V(pad, isActive) != 0;
    }, kMoveFrames)) << "the jump never landed on the platform" << Where();
    Up(kRight);
    Up(kJumpKey);
    EXPECT_EQ(V(pad, isActive), 2) << "the landing did not start the platform";
    EXPECT_TRUE(Sounding(a::kSoundPropellerStart)) << "no start-up sound";
    EXPECT_NEAR(Of(bbox_bottom), V(pad, bbox_top), 5) << "the player is not on the platform" << Where();
    const double frame = V(pad, isActiveFrame);
    EXPECT_GE(frame, 0);

    // The shake while the delay runs down.
    double widest = 0;
    ASSERT_TRUE(Until([&] {
        const double wobble = std::sin(V(pad, isDelayed));
        EXPECT_NEAR(V(pad, drawOffset_X), V(pad, x) + wobble, 1e-9);
        EXPECT_NEAR(V(pad, drawOffset_X2), V(pad, x) - wobble, 1e-9);
        EXPECT_NEAR(V(pad, drawOffset_Y2),
                    V(pad, y) + wobble + (V(pad, fallDuration) - V(pad, pausePlatforms)) * 0.1, 1e-9);
        EXPECT_EQ(V(pad, image_index), frame) << "the frame did not stay frozen";
        widest = std::max(widest, std::abs(V(pad, drawOffset_X) - V(pad, x)));
        return V(pad, isDelayed) == 0;
    }, kMoveFrames)) << "the delay never ran down";
    EXPECT_GT(widest, 0.5) << "the platform did not shake";

    // The fall, the propeller trailing.
    ASSERT_TRUE(Until([&] { return V(pad, y) > originY + 40; }, kMoveFrames)) << "the platform did not fall";
    const double fallen = V(pad, fallDuration);
    EXPECT_GT(fallen, 20);
    EXPECT_EQ(V(pad, drawOffset_X), V(pad, x)) << "the platform still shakes";
    EXPECT_NEAR(V(pad, drawOffset_Y2) - V(pad, y), (fallen - V(pad, pausePlatforms)) * 0.1, 1e-9);
    EXPECT_EQ(V(pad, isActive), 2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The bucket resting on the floor ahead of the start: a jump falling into it
// boards it (the bucket states with this bucket, the game's active bucket,
// the bucket dipping under the landing), and from then on the rider goes
// with the bucket, on its centre line, as it bobs and drifts on the current.
TEST_F(ReachedGadgets, AJumpIntoABucketBoardsItAndTheBucketCarriesItsRider) {
    EnterStage(a::s28);
    WalkTo(330);
    Val bucket(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBucket)))); k < n; ++k) {
        const Val b = F().Call(fn::instance_find, Obj(a::oBucket), k);
        if (V(b, x) > 360 && V(b, x) < 440 && std::abs(V(b, bbox_bottom) - 608) < 2) bucket = b;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket rests on the floor ahead";
    EXPECT_EQ(Of(state_BUCKET_ID), -4);
    EXPECT_NE(ToReal(F().global[g::activeBucket]), 1);

    Down(kRight);
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] {
        if (Of(bbox_right) >= V(bucket, x) - 6) Up(kRight);
        return Of(state_BUCKET_ID) != -4;
    }, kMoveFrames)) << "the jump never boarded the bucket" << Where();
    Up(kRight);
    Up(kJumpKey);
    EXPECT_EQ(Of(state_BUCKET_ID), ToReal(bucket)) << "the player boarded another bucket";
    EXPECT_EQ(Of(baseState), 5) << "the player is not in the bucket state";
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1);
    EXPECT_EQ(V(bucket, speed_V), 0.5) << "the bucket did not dip under the landing";

    // Carried: onto the bucket's centre line, then with it as it bobs. The
    // stage's current moves the bucket along, the rider a step of the
    // current ahead of the bucket's line at most.
    double was = V(bucket, x);
    const auto onLine = [&] { return std::abs(Of(x) - V(bucket, x)) <= std::abs(V(bucket, x) - was) + 0.05; };
    ASSERT_TRUE(Until([&] {
        const bool on = onLine();
        was = V(bucket, x);
        return on;
    }, 30)) << Where() << " bucket at " << V(bucket, x);
    double low = V(bucket, y), high = low;
    for (int k = 0; k < 40; ++k) {
        was = V(bucket, x);
        G().Frames(1);
        ASSERT_EQ(Of(state_BUCKET_ID), ToReal(bucket)) << "the rider left the bucket" << Where();
        EXPECT_TRUE(onLine()) << "frame " << k << ": rider at " << Of(x) << ", bucket at " << V(bucket, x);
        EXPECT_NEAR(V(bucket, y) - Of(y), kRiderAbove, 0.5) << "frame " << k;
        low = std::min(low, V(bucket, y));
        high = std::max(high, V(bucket, y));
    }
    EXPECT_GT(high - low, 0.1) << "the bucket did not bob";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
