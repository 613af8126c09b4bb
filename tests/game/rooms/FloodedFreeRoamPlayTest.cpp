// Stage 28 flooded by its rising water, two players roaming free in it, by
// key presses alone: the run to the magma well and back into the lava bonus
// room, whose bonus is lost, sets the water rising, and the view goes up
// with it; the two players, switched on from the pause menu, are left deep
// in the water below the view. A swimmer there that sinks is held where it
// is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StageEventRowsPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace stageevents;

// The swimming state, and how far under the view's bottom edge a free
// roamer's sinking is held.
constexpr double kSwimming = 34, kBelowTheView = 10;

class FloodedFreeRoam : public Stage28Return {};

// Back from the lost bonus with the water rising over the room's floor, the
// first player in it, and two players switched on to roam free: the view
// follows the water's top, far above the players. The first swims there,
// just over the floor, sinking, more than 10 px under the view's bottom
// edge, and every frame its move down is undone: it stays where it is, and
// does not come down onto the floor.
TEST_F(FloodedFreeRoam, ASwimmerSinkingFarUnderTheViewIsHeldWhereItIs) {
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kLeft); });
    if (HasFatalFailure()) return;
    const Val body = Find(a::oWater, [&](const Val& w) { return ToReal(w) == kWaterBody; });
    ASSERT_TRUE(Until([&] { return V(body, bbox_top) < 420; }, 1200)) << "the water never rose" << Where();
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    const Val one = First(a::kPlayerOne);
    ASSERT_TRUE(IsTrue(F().Of(one)[isMultiplayer_FreeRoam])) << "the first player does not roam free" << Where();
    auto held = [&] {
        return V(one, state) == kSwimming && V(one, speed_V) > 0 &&
               V(one, y) > ToReal(F().global[g::view_Y2]) + kBelowTheView;
    };
    int frames = 0;
    double most = 0;
    for (int k = 0; k < 60; ++k) {
        const double before = V(one, y);
        const bool sinking = held();
        G().Frames(1);
        if (!sinking || V(one, state) != kSwimming) continue;
        ++frames;
        most = std::max(most, V(one, y) - before);
    }
    EXPECT_GE(frames, 5) << "the first never swam sinking under the view: " << frames << Where();
    EXPECT_EQ(most, 0) << "the swimmer under the view sank on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
