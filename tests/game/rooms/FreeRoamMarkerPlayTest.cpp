// Two players roaming free, each on a column of the keyboard, played by key
// presses alone. In stage 38's first bonus room the first wades into the
// pool's current: the path marker that carries it on warps its partner,
// still standing at the start, to it after a short delay, so the two are
// carried on together rather than left a screen apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr double kWarping = 40;
constexpr int kWalkFrames = 600;

class FreeRoamMarker : public gametest::PairWalk {
protected:
    void TearDown() override {
        IO_OnKeyUp(kRight, 0);
        PairWalk::TearDown();
    }
};

}  // namespace

// The first player walks right into the pool until the current's marker
// takes it. In that frame its partner, who has touched no marker, starts
// the warp to it with the marker's short delay (15 frames, not the full
// 30 of a warp called for), and flies to it.
TEST_F(FreeRoamMarker, ThePartnerOfAPlayerTheCurrentTakesIsWarpedToIt) {
    BothRoamingIn(a::s38b1);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    ASSERT_TRUE(IsTrue(F().Of(two)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    ASSERT_TRUE(Exists(a::kMarkerPathH)) << "the room holds no current";
    const Val marker = First(a::kMarkerPathH);
    const double markerLeft = V(marker, bbox_left);
    ASSERT_LT(V(two, bbox_right), markerLeft - 32) << "the partner starts at the current" << At(two);
    IO_OnKeyDown(kRight, 0, false);
    double delay = -1, oneX = 0;
    const bool warped = Until([&] {
        if (V(two, state) != kWarping) return false;
        delay = V(two, warpDelay);
        oneX = V(one, x);
        return true;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(warped) << "the partner was never warped: " << At(one) << " / " << At(two);
    EXPECT_GE(V(one, bbox_right), markerLeft) << "the first had not reached the current" << At(one);
    EXPECT_GT(delay, 10) << "the partner's warp is not the marker's";
    EXPECT_LE(delay, 15) << "the partner's warp is not the marker's";
    const double gap = std::abs(V(two, x) - V(one, x));
    EXPECT_TRUE(Until([&] { return std::abs(V(two, x) - V(one, x)) < gap / 2; }, 120))
        << "the partner never came to the first: " << At(one) << " / " << At(two);
    EXPECT_EQ(G().Errors(m_errors), "");
}
