// Stage scenes played to their ends by key presses, each stage entered by the
// game's own room change: stage 14's ship, brought in by a walker's touch of
// its zone, hovers its while, then sinks away with the sky family under it,
// the raybow's offset falling with it, and the scene ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 600;

class StageScenes : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // A walk right until the test holds, the walk then let go of; whether it
    // held.
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
};

// Stage 14: the ship a walker's touch brought in hovers for 600 frames; then
// it sinks, ever faster, and the family of sky elements with it, while the
// raybow's offset falls back; once the ship is low enough the scene is over
// and its zone goes.
TEST_F(StageScenes, TheShipHoversItsWhileThenSinksAwayAndTheSceneEnds) {
    constexpr double kHovering = 2, kLeaving = 3, kHoverFrames = 600, kGone = 450;
    EnterStage(a::s14);
    ASSERT_TRUE(Exists(a::oEvent_s14_PipShip));
    const Val zone = First(a::oEvent_s14_PipShip);
    const Val ship(103160.0);
    const Val raybow = First(a::oEvent_s14_Raybow);
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == 1; })) << "no walk touches the zone" << Where();
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == kHovering; }, kWalkFrames)) << "the ship never came in";
    // The hover: the count runs to its end, then the ship leaves.
    int hovered = 0;
    ASSERT_TRUE(Until([&] {
        ++hovered;
        return V(zone, isActive) == kLeaving;
    }, int(kHoverFrames) + 10)) << "the ship never left" << Where();
    EXPECT_NEAR(hovered, kHoverFrames, 2) << "the hover is not 600 frames long";
    const double raised = V(raybow, isActive);
    EXPECT_GT(raised, 0);
    // The sink: each frame deeper than the last.
    double before = V(ship, startY), step = 0;
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        const double now = V(ship, startY);
        EXPECT_GE(now - before, step) << "the ship's sink does not grow" << Where();
        step = now - before;
        before = now;
    }
    EXPECT_GT(step, 0) << "the ship does not sink";
    EXPECT_LT(V(raybow, isActive), raised) << "the raybow's offset did not fall";
    // Low enough, the scene is done and its zone goes.
    ASSERT_TRUE(Until([&] { return !Alive(zone); }, 400)) << "the scene never ended" << Where();
    EXPECT_GE(V(ship, startY), kGone);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
