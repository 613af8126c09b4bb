// The locodile in stage 40's second bonus room, played by key presses: it
// floats on the open pool just past the floor's edge, so a player who beats
// the minchi and walks off the edge lands on it, becomes its rider, and is
// carried down and up with it as the tide moves it; a rider who takes the
// partner up on the back holds the tide while the lift plays. A player who
// walks on past it falls into the pool and swims in its water, and one who
// falls past its side as it rises pushes it down. Stage 41's locodiles,
// which no tide locks, sink out of water and rise in it no faster than
// their limits while the waiting twister holds them at the room's bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/LocodileRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace locodile_play;

// Where a walker into stage 41 stands, short of its projectile triggers.
constexpr double kStandShortOfTheTriggers = 400;
// Stage 41's height: its twister stacks its locodiles 10 px above it.
constexpr double kStage41Height = 720;

// From the floor's edge the player walks off onto the locodile below: the
// landing makes the locodile the player's platform. Carried by it, the
// rider goes down with it as the tide lowers it and up with it as the tide
// raises it, through a whole turn of the tide, never falling into the
// water; standing on it, the rider leaves it unpushed.
TEST_F(LocodileRide, APlayerLandsOnTheLocodileAndTheTideCarriesTheRider) {
    ToTheEdge();
    if (HasFatalFailure()) return;
    const Val locodile = First(a::oLocodile), pool = First(a::oWater);
    OntoTheLocodile(locodile);
    if (HasFatalFailure()) return;

    // Frame after frame the rider's feet stay at the locodile's top, which
    // the tide takes down and up again. Where the feet sink into its top the
    // rider touches it, standing, which never pushes it down.
    double lowest = Of(y), highest = Of(y);
    int touching = 0;
    for (int k = 0; k < kTideTurn + 10; ++k) {
        G().Frames(1);
        ASSERT_TRUE(Rides(locodile)) << "the rider lost the locodile after " << k << " frames" << Where(locodile);
        EXPECT_NEAR(Of(bbox_bottom), V(locodile, bbox_top), 10) << "the rider is not on the locodile" << Where(locodile);
        EXPECT_LT(Of(bbox_bottom), V(pool, bbox_top)) << "the rider went into the water" << Where(locodile);
        if (Of(bbox_bottom) > V(locodile, bbox_top) + 1 && Of(speed_V) < 2) ++touching;
        EXPECT_EQ(V(locodile, collisionPause), 0) << "a standing rider pushed the locodile" << Where(locodile);
        lowest = std::max(lowest, Of(y));
        highest = std::min(highest, Of(y));
    }
    EXPECT_GT(touching, 5) << "the rider never touched the locodile";
    EXPECT_GT(lowest - highest, 60) << "the rider did not ride the tide's swing";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The pool is open water between the floor's two parts: a player who walks
// on off the edge, past the locodile, falls into it and swims there, below
// the floor's top, over the pool's bed.
TEST_F(LocodileRide, APlayerWalkingOnPastTheLocodileFallsIntoThePoolAndSwims) {
    ToTheEdge();
    if (HasFatalFailure()) return;
    const Val locodile = First(a::oLocodile), pool = First(a::oWater);
    Down(kRight);
    const bool swims = Until([&] { return Of(baseState) == 34; }, 240);
    Up(kRight);
    ASSERT_TRUE(swims) << "the player never came into the pool's water" << Where(locodile);
    EXPECT_GT(Of(x), kFloorEdge) << "the water was met on the floor";
    EXPECT_LT(Of(x), kFarBank) << "the water was met past the pool";
    EXPECT_GT(Of(bbox_bottom), V(pool, bbox_top)) << "the swimmer is not in the water";
    EXPECT_GT(Of(bbox_top), kFloorEdge + 160) << "the swimmer is not below the floor's top";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A rider on the locodile who takes the partner up on the back holds the
// tide while the lift plays: the game runs on, unpaused, but frame after
// frame the tide's counter is taken back, and the pool and the locodile stay
// where they were, the locodile without speed. Once the lift is over the
// tide runs on from there.
TEST_F(LocodileRide, TheTideHoldsWhileItsRiderTakesThePartnerUp) {
    ToTheEdge();
    if (HasFatalFailure()) return;
    const Val locodile = First(a::oLocodile), pool = First(a::oWater), tide = First(a::oEvent_s40_WaterLevel);
    OntoTheLocodile(locodile);
    if (HasFatalFailure()) return;
    G().Frames(3);
    ASSERT_TRUE(Rides(locodile) && OnGround()) << "the rider did not stay on the locodile" << Where(locodile);

    Down(kPiggyback);
    G().Frames(1);
    ASSERT_TRUE(IsTrue(F().Of(P())[isAnimating])) << "X did not start the lift" << Where(locodile);
    const double counter = Counter(), level = V(pool, bbox_top), floater = V(locodile, y);
    int held = 0;
    for (int k = 0; k < 120; ++k) {
        if (k == 2) Up(kPiggyback);
        G().Frames(1);
        if (!IsTrue(F().Of(P())[isAnimating])) break;
        ASSERT_FALSE(IsTrue(F().global[g::pause_All])) << "the lift paused the game";
        ASSERT_TRUE(Rides(locodile)) << "the lifting rider left the locodile" << Where(locodile);
        EXPECT_EQ(Counter(), counter) << "the tide's counter ran on, " << k << " frames into the lift";
        EXPECT_EQ(V(tide, travelDistance), 0) << "the tide moved during the lift";
        EXPECT_EQ(V(pool, bbox_top), level) << "the pool moved during the lift";
        EXPECT_EQ(V(locodile, y), floater) << "the locodile moved during the lift";
        EXPECT_EQ(V(locodile, speed_V), 0) << "the held locodile kept a speed";
        ++held;
    }
    Up(kPiggyback);
    EXPECT_GE(held, 10) << "the lift held the tide for too short a time";
    EXPECT_FALSE(IsTrue(F().Of(P())[isAnimating])) << "the lift never ended";
    G().Frames(3);
    EXPECT_GT(Counter(), counter) << "the tide did not run on after the lift";
    EXPECT_NE(V(pool, bbox_top), level) << "the pool did not move after the lift";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Left alone, the locodile in view blinks now and then: its blink comes
// within the first wait its creation draws (300 to 480 frames), and once the
// blink has played it shows its own look again and waits 240 to 360 frames
// for the next.
TEST_F(LocodileRide, AnIdleLocodileBlinksAndLooksItselfAgain) {
    ToTheEdge();
    if (HasFatalFailure()) return;
    const Val locodile = First(a::oLocodile);
    auto shows = [&](int32_t sprite) { return Eq(F().Of(locodile)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite)); };
    ASSERT_TRUE(Until([&] { return shows(a::kSpriteLocodileBlink); }, 500)) << "the locodile never blinked" << Where(locodile);
    EXPECT_FALSE(Rides(locodile)) << "the blink came to a ridden locodile";
    const double wait = V(locodile, blinkTimer);
    EXPECT_GE(wait, 240);
    EXPECT_LE(wait, 360);
    EXPECT_TRUE(Until([&] { return shows(a::kSpriteLocodile); }, 30)) << "the blink never ended" << Where(locodile);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 41's twister, while it waits for a player, keeps the stage's two
// locodiles stacked at the room's bottom: the first out of any water, the
// second 5 px lower in the stage's water under the floor. A player who walks
// up to the projectile triggers and stands short of them has them in view
// on the way: unlocked (no tide here locks them), the dry one sinks ever faster, but
// never faster than its sinking limit, and the wet one rises ever faster,
// but never faster than its rising limit; each reaches its limit and keeps
// it while the stack holds it there.
struct StackedLocodile {
    const char* name;
    double placedX;
    double stackedAt;
    bool inWater;
};

class Stage41Stack : public LocodileRide, public ::testing::WithParamInterface<StackedLocodile> {};

TEST_P(Stage41Stack, TheStackedLocodileMovesNoFasterThanItsLimit) {
    const StackedLocodile& c = GetParam();
    // On foot from the title, watched from the stage's first frame.
    ASSERT_EQ(EnteredFromTheTitle(a::s41), "") << PlayAt(m_errors);
    Val locodile(-4.0);
    for (const Val& each : All(a::oLocodile)) {
        if (V(each, x) == c.placedX) locodile = each;
    }
    ASSERT_NE(ToReal(locodile), -4) << "the stage holds no locodile placed at " << c.placedX;
    const Val twister = First(a::oEvent_s41_Twister);
    const double bottom = kStage41Height - c.stackedAt;
    const auto limit = [&] { return V(locodile, c.inWater ? vSpeed_Min : vSpeed_Max); };
    // The walk up to the triggers, and the stand there; every frame the
    // locodile is in view at the stack's place (the wet one, 5 px lower, only
    // in the stage's first frames, before the first in-view marking), it is
    // unlocked, in water or out of it as its place says, and within its limit.
    bool there = false, limited = false;
    for (int k = 0; k < 500 && !(there && limited); ++k) {
        Of(x) < kStandShortOfTheTriggers ? Down(kRight) : Up(kRight);
        G().Frames(1);
        there = there || (Of(x) >= kStandShortOfTheTriggers && Of(speed_H) == 0 && OnGround());
        ASSERT_EQ(V(twister, isActive), 0) << "the twister did not wait";
        if (V(locodile, y) != bottom || !IsTrue(F().Of(locodile)[isInView])) continue;
        ASSERT_TRUE(IsTrue(F().Of(locodile)[isUnlocked])) << "the locodile is locked" << Where(locodile);
        ASSERT_EQ(IsTrue(F().Call(fn::place_meeting, F().Of(locodile)[x], F().Of(locodile)[y],
                                  kwl::Frame::AssetRef(REF_OBJECT, a::oWater))),
                  c.inWater)
            << Where(locodile);
        if (c.inWater) {
            ASSERT_GE(V(locodile, speed_V), limit()) << "it rose past its limit after " << k << " frames";
        } else {
            ASSERT_LE(V(locodile, speed_V), limit()) << "it sank past its limit after " << k << " frames";
        }
        limited = limited || V(locodile, speed_V) == limit();
    }
    Up(kRight);
    ASSERT_TRUE(there) << "the player never stood short of the triggers" << Where(locodile);
    ASSERT_TRUE(limited) << "the stacked locodile never reached its limit" << Where(locodile);
    EXPECT_TRUE(c.inWater ? limit() < 0 : limit() > 0) << limit();
    EXPECT_TRUE(Eq(F().Of(locodile)[mask_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteLocodileUnlockedMask)))
        << "an unlocked locodile without its mask";
    G().Frames(30);
    EXPECT_EQ(V(locodile, speed_V), limit()) << "the limit did not hold";
    EXPECT_EQ(V(locodile, y), bottom) << "the stack let go";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(LocodileRide, Stage41Stack,
                         ::testing::Values(StackedLocodile{"OutOfWaterSinking", 420, 10, false},
                                           StackedLocodile{"InWaterRising", 332, 5, true}),
                         [](const ::testing::TestParamInfo<StackedLocodile>& info) { return std::string(info.param.name); });


// A player who jumps over the locodile and comes down beside it, pressing
// back against it, falls past its side as the tide lifts it: the fall runs
// into it, and the locodile is pushed, its rise checked to the push's small
// speed down, and it takes no other push for a while. The jump is taken
// from the floor's edge as the tide turns at its highest, so that the fall
// comes past the locodile's side while the tide lifts it again, and tried
// again from the edge a frame later in the turn until the fall meets it.
TEST_F(LocodileRide, AFallPastTheLocodilesSidePushesItDown) {
    constexpr int kLeft = 37;
    constexpr double kPushSpeed = 0.2;
    bool pushed = false;
    double fallAt = 0, riseBefore = 0;
    for (int wait = 0; wait <= 2 && !pushed; ++wait) {
        ToTheEdge();
        if (HasFatalFailure()) return;
        const Val locodile = First(a::oLocodile);
        // The tide rising, then turning at its highest.
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) < 0; }, 2 * kTideTurn)) << Where(locodile);
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) >= 0; }, 2 * kTideTurn))
            << "the tide never turned at its highest" << Where(locodile);
        G().Frames(wait);
        // Over it, then back against it on the way down.
        Down(kRight);
        Down(kJump);
        for (int n = 0; n < 100 && !pushed; ++n) {
            if (n == 12) Up(kJump);
            if (Of(bbox_left) > V(locodile, bbox_right) + 2) {
                Up(kRight);
                Down(kLeft);
            }
            fallAt = Of(speed_V);
            riseBefore = V(locodile, speed_V);
            G().Frames(1);
            pushed = V(locodile, collisionPause) > 0;
        }
        for (int key : {kLeft, kRight, kJump}) Up(key);
        if (!pushed) continue;
        EXPECT_GE(fallAt, 2) << "the push came of a slow fall";
        EXPECT_LT(riseBefore, -kPushSpeed) << "the locodile was not rising";
        EXPECT_EQ(V(locodile, speed_V), kPushSpeed) << "the push did not check the rise";
        EXPECT_EQ(V(locodile, collisionPause), V(locodile, collisionPause_Window))
            << "the pushed locodile takes the next push at once";
        EXPECT_FALSE(Rides(locodile)) << "the fall landed on the locodile";
    }
    EXPECT_TRUE(pushed) << "no fall past the locodile's side ever pushed it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
