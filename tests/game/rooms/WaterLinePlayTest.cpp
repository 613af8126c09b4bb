// The water line met by key presses alone: the body of water hanging over
// the floor of the first moth hut's room, jumped up into from below, out of
// whose bottom the swimmer sinks and falls to the floor; and the shallow
// pool of stage 28's moving water behind its start, walked back into; and a
// swimmer's head held against a ledge in stage 38's first bonus pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr double kSwimming = 34;
// The water kind that moving water ignores.
constexpr double kLava = 2;

class WaterLine : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The splash effects alive now.
    std::vector<Val> Splashes() {
        std::vector<Val> made;
        for (const Val& s : All(a::kSplash)) {
            if (IsTrue(F().Of(s)[splash])) made.push_back(s);
        }
        return made;
    }
};

// The first moth hut's room: its water hangs over the floor, high enough for
// a walk to pass under it. A jump up from under its middle carries the
// player into it from below: it swims there, too deep for a splash. Let go,
// it sinks, and on the frame its head passes the water's bottom it stops
// swimming where it is: still sinking, with no hop out, no exit splash and
// no exit sound, as it was never at the surface. It falls on to the floor.
TEST_F(WaterLine, ASwimmerSinkingOutOfTheHangingWatersBottomStopsSwimmingAndFallsToTheFloor) {
    EnterAfreshOnFoot(a::m1);
    if (HasFatalFailure()) return;
    const std::vector<Val> bodies = All(a::oWater);
    ASSERT_EQ(bodies.size(), 1u) << "no single hanging body of water in the room";
    const Val water = bodies[0];
    const double middle = MidX(water);
    ASSERT_LT(V(water, bbox_bottom), 592) << "the water does not hang over the floor";
    Down(kRight);
    const bool under = Until([&] { return MidX(P()) >= middle - 2; }, 400);
    Up(kRight);
    ASSERT_TRUE(under) << "the walk never came under the water" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && std::abs(Of(speed_H)) < 0.01; }, 60)) << Where();
    EXPECT_EQ(Of(state_SWIM_ID), -4) << "the walk under the water went into it";
    Down(kJump);
    const bool in = Until([&] { return Of(state_SWIM_ID) == ToReal(water); }, 30);
    Up(kJump);
    ASSERT_TRUE(in) << "the jump never went up into the water" << Where();
    EXPECT_EQ(Of(baseState), kSwimming);
    EXPECT_TRUE(Splashes().empty()) << "a splash from under the water";
    // Sinking, it stays in while its head is inside.
    double topBefore = Of(bbox_top);
    const bool out = Until([&] {
        if (Of(baseState) != kSwimming) return true;
        topBefore = Of(bbox_top);
        EXPECT_EQ(Of(state_SWIM_ID), ToReal(water));
        EXPECT_EQ(Of(cooldown_Waterline), 0) << "held at the water line";
        return false;
    }, 120);
    ASSERT_TRUE(out) << "the swimmer never came out of the water" << Where();
    EXPECT_LE(topBefore, V(water, bbox_bottom)) << "it swam on below the water's bottom";
    EXPECT_GT(Of(bbox_top), V(water, bbox_bottom)) << "it stopped swimming inside the water";
    EXPECT_EQ(Of(state_SWIM_ID), -4) << "it still swims in the water it left";
    EXPECT_GT(Of(speed_V), 0) << "it hopped out instead of sinking on";
    EXPECT_EQ(Of(splashTimer), 0) << "an exit splash";
    EXPECT_FALSE(gametest::Sounding(a::kSoundWaterExit)) << "the exit's sound";
    EXPECT_TRUE(Splashes().empty()) << "a splash out of the water's bottom";
    ASSERT_TRUE(Until([&] { return OnGround(); }, 60)) << "it never came down on the floor" << Where();
    EXPECT_NE(Of(baseState), kSwimming);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's moving water, a shallow pool of it on the floor behind the
// start, of the plain kind. A walk back into it from the start takes the
// player in: it swims in the pool, with the splash of a run into water a
// little above the surface, turned the way it walks, and the splash's
// sound.
TEST_F(WaterLine, AWalkBackIntoStage28sMovingWaterSwimsInItWithASplash) {
    EnterAfreshOnFoot(a::s28);
    if (HasFatalFailure()) return;
    const Val pool = Find(a::kMovingWater, [&](const Val& w) { return V(w, bbox_top) == 592; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "no moving water on the floor behind the start";
    ASSERT_NE(V(pool, waterType), kLava) << "the moving water is of the kind it ignores";
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_EQ(Of(state_SWIM_ID), -4);
    Down(kLeft);
    const bool in = Until([&] { return Of(state_SWIM_ID) != -4; }, 200);
    Up(kLeft);
    ASSERT_TRUE(in) << "the walk back never went into water" << Where();
    EXPECT_EQ(Of(state_SWIM_ID), ToReal(pool)) << "it swims in other water than the pool";
    EXPECT_EQ(Of(baseState), kSwimming) << "it does not swim in the pool";
    const double speed = Of(speed_H);
    const std::vector<Val> splashes = Splashes();
    ASSERT_EQ(splashes.size(), 1u) << "no single splash as it went in";
    const Val made = splashes[0];
    const double sprite = std::abs(speed) >= 1 ? a::kSpriteSplashRunning : a::kSpriteSplashStill;
    EXPECT_EQ(V(made, sprite_index), sprite) << "not the splash of a walk in at " << speed;
    EXPECT_NEAR(V(made, y), V(pool, bbox_top) - 14, 1e-6) << "the splash is not just above the surface";
    EXPECT_EQ(V(made, image_xscale), -1) << "the splash is not turned the way the walk went";
    EXPECT_TRUE(gametest::Sounding(a::kSoundSplash)) << "no splash sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's first bonus room: a ledge solid from below lies in the pool
// short of its current. A swimmer standing on the pool's floor beneath it
// strokes up and is held with its head against the ledge's underside. A
// press of jump there gives no stroke: the rise it still has keeps slowing,
// the press is spent at once (the buffer full, the button locked) and,
// held on, it gives none later either. Let go, the swimmer sinks clear of
// the ledge, and a new press there strokes up again.
TEST_F(WaterLine, ASwimmerPressingJumpWithItsHeadAgainstALedgeGetsNoStroke) {
    EnterAfreshOnFoot(a::s38b1);
    if (HasFatalFailure()) return;
    const Val ledge = Find(a::oOneWay_B, [&](const Val& l) { return V(l, y) == 572; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, ledge))) << "no ledge in the pool";
    const double under = V(ledge, bbox_bottom);
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    Down(kRight);
    const bool beneath = Until([&] { return Of(baseState) == kSwimming && Of(bbox_left) > V(ledge, bbox_left) + 12; }, 300);
    Up(kRight);
    ASSERT_TRUE(beneath) << "the walk never came under the ledge" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && std::abs(Of(speed_H)) < 0.01; }, 60)) << Where();
    ASSERT_LT(Of(bbox_right), V(ledge, bbox_right)) << "the swimmer drifted out from under the ledge" << Where();
    ASSERT_GT(Of(bbox_top), under + 2) << "the swimmer on the floor touches the ledge";

    // A stroke up from the floor: the head comes against the underside.
    Down(kJump);
    G().Frames(3);
    Up(kJump);
    ASSERT_LT(Of(speed_V), -1) << "no stroke from the pool's floor" << Where();
    double top = Of(bbox_top);
    const bool held = Until([&] {
        const bool still = Of(bbox_top) == top;
        top = Of(bbox_top);
        return still;
    }, 30);
    ASSERT_TRUE(held) << "the stroke was never stopped" << Where();
    ASSERT_NEAR(Of(bbox_top), under, 1) << "the head is not against the ledge" << Where();
    ASSERT_EQ(Of(baseState), kSwimming) << Where();

    // Jump pressed and held there: no stroke on any frame.
    double speed = Of(speed_V);
    Down(kJump);
    G().Frames(1);
    EXPECT_GT(Of(speed_V), speed) << "the press under the ledge gave a stroke" << Where();
    EXPECT_EQ(Of(buffer_Jump), Of(buffer_Jump_Window)) << "the blocked press was not spent";
    EXPECT_EQ(Of(hold_Jump_Lock), 1);
    for (int n = 0; n < 20; ++n) {
        speed = Of(speed_V);
        G().Frames(1);
        EXPECT_GE(Of(speed_V), speed) << "a stroke while the blocked press was held, frame " << n << Where();
    }
    Up(kJump);

    // Clear of the ledge, a press strokes.
    ASSERT_TRUE(Until([&] { return Of(bbox_top) > under + 3; }, 120)) << "the swimmer never sank clear" << Where();
    EXPECT_EQ(Of(baseState), kSwimming);
    Down(kJump);
    G().Frames(1);
    Up(kJump);
    EXPECT_LT(Of(speed_V), -1) << "no stroke clear of the ledge" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
