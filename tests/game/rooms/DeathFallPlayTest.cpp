// A dead player's fall met in play by key presses: a player killed upside
// down under stage 30's sticky ceiling is turned upright once its body has
// been knocked back out of the ceiling's sticky zone, set down by the
// flip's height; one killed clinging to the sticky wall falls with the wall
// splat held on its first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;


class DeathFallPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
};

// Stage 30's sticky ceiling: a jump at the left end of the ledge under it,
// facing right, turns the lone player upside down onto the ceiling into the
// thorn that hangs there, which kills. The body is knocked back left, out of
// the sticky zone: there it turns upright and drops by the flip's height,
// once, and falls on upright.
TEST_F(DeathFallPlay, APlayerKilledUpsideDownOnTheStickyCeilingTurnsUprightOffItsZone) {
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oOneWay_B)) << "stage 30 holds no ledge under its sticky ceiling";
    // Up to just inside the ledge's left end, under the thorn; the sticky
    // zone over the ledge starts where the ledge does.
    const double ledgeLeft = V(First(a::oOneWay_B), bbox_left);
    const double spot = ledgeLeft + 4;
    Down(kRightKey);
    const bool reached = Until([&] { return Of(x) >= spot - 16; }, 900);
    Up(kRightKey);
    ASSERT_TRUE(reached && Until([&] { return Of(speed_H) == 0; }, 90)) << "the walk did not reach the end" << Where();
    // Short steps to the spot.
    for (int n = 0; n < 12 && std::abs(Of(x) - spot) > 3; ++n) {
        const int key = Of(x) < spot ? kRightKey : kLeftKey;
        Down(key);
        G().Frames(1);
        Up(key);
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 90)) << Where();
    }
    ASSERT_NEAR(Of(x), spot, 3) << "the steps did not reach the ledge's end" << Where();
    ASSERT_EQ(Of(object_Direction), 1) << Where();
    Down(kJumpKey);
    const bool turned = Until([&] { return Of(direction_V) == -1; }, 90);
    Up(kJumpKey);
    ASSERT_TRUE(turned) << "the jump did not turn the player" << Where();
    const Val body = P();
    auto Dead = [&] { return IsTrue(F().Of(body)[isDead]); };
    const bool killed = Until([&] { return Dead(); }, 120);
    ASSERT_TRUE(killed) << "the thorn on the ceiling did not kill" << Where();
    EXPECT_EQ(V(body, direction_V), -1) << "the player was not upside down when it died" << Where();
    // The body followed frame by frame until it has come to rest or gone.
    double flipDrop = 0, flipX = 0;
    int flips = 0;
    for (int n = 0; n < 300 && IsTrue(F().Call(fn::instance_exists, body)); ++n) {
        const double wasV = V(body, direction_V), before = V(body, y);
        G().Frames(1);
        if (!IsTrue(F().Call(fn::instance_exists, body)) || !Dead()) break;
        if (wasV == -1 && V(body, direction_V) == 1) {
            ++flips;
            flipDrop = V(body, y) - before;
            flipX = V(body, bbox_right);
        }
    }
    EXPECT_EQ(flips, 1) << "the body was not turned upright once" << Where();
    // The flip's 25 px, with the fall's step of that frame.
    EXPECT_NEAR(flipDrop, 25, 4) << "the upright body was not set down by the flip's height" << Where();
    EXPECT_LT(flipX, ledgeLeft) << "the body turned upright inside the sticky zone" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The lone player turned back past stage 30's hanging wall jumps into its
// right face and clings there, the wall splat drawn by it and animating, and
// slides down into the thorn low on the face, which kills. The dead body
// still clings in its drawing, but once its fall has begun each step swaps
// the wall splat away before it is drawn again, so the splat drawn over the
// body holds its first frame.
TEST_F(DeathFallPlay, APlayerKilledClingingToTheStickyWallHoldsItsSplatStill) {
    constexpr double kClinging = 33;
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oSticky_V)) << "stage 30 holds no sticky wall";
    // The sticky zone over the wall's right face is the rightmost one.
    Val zone = First(a::oSticky_V);
    for (const Val& each : All(a::oSticky_V)) {
        if (V(each, x) > V(zone, x)) zone = each;
    }
    const double face = (V(zone, bbox_left) + V(zone, bbox_right) + 1) / 2;
    Down(kRightKey);
    const bool passed = Until([&] { return Of(x) >= face + 24; }, 900);
    Up(kRightKey);
    ASSERT_TRUE(passed && Until([&] { return Of(speed_H) == 0 && OnGround(); }, 90)) << "the walk did not pass the wall" << Where();
    Down(kLeftKey);
    Down(kJumpKey);
    const bool clung = Until([&] { return Of(state) == kClinging; }, 90);
    Up(kLeftKey);
    Up(kJumpKey);
    ASSERT_TRUE(clung) << "no cling to the wall's right face" << Where();
    const Val body = P();
    const Val wallSplat = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteStickyDraw);
    auto Splat = [&] { return IsTrue(F().Of(body)[drawSticky]) && Eq(F().Of(body)[drawStickySprite], wallSplat); };
    auto Dead = [&] { return IsTrue(F().Of(body)[isDead]); };
    // Alive on the wall the splat animates.
    double livingFrame = 0;
    const bool killed = Until([&] {
        if (!Dead() && Splat()) livingFrame = std::max(livingFrame, V(body, drawStickyFrame));
        return Dead();
    }, 400);
    ASSERT_TRUE(killed) << "the thorn on the wall did not kill" << Where();
    EXPECT_GT(livingFrame, 0) << "the wall splat never animated on the living player" << Where();
    // The strike's freeze first, then the fall.
    ASSERT_TRUE(Until([&] { return V(body, speed_V) > 0; }, 120)) << "the dead body's fall never began" << Where();
    int drawn = 0;
    double deadFrame = 0;
    for (int n = 0; n < 60 && IsTrue(F().Call(fn::instance_exists, body)) && Dead(); ++n) {
        G().Frames(1);
        if (!Splat()) continue;
        ++drawn;
        deadFrame = std::max(deadFrame, V(body, drawStickyFrame));
    }
    ASSERT_GT(drawn, 20) << "the dead body drew no wall splat" << Where();
    EXPECT_EQ(deadFrame, 0) << "the wall splat over the dead body animated on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
