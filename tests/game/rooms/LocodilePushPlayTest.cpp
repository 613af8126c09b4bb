// The locodile in stage 40's second bonus room pushed by a fall while the
// tide lowers it: a push adds to its sinking rather than checking it. Its
// own program, so that the cases riding the locodile meet the room as they
// always have.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game/rooms/LocodileRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace locodile_play;

// A player who walks across the locodile as the tide lowers it, on off its
// far end, and once falling fast presses back against it, runs into its side
// while it sinks: the push adds its small speed to the sinking the tide gave
// it on that frame, rather than checking it, and the locodile takes no other
// push for a while. The walk is started at a point of the tide's turn, and
// tried again from the floor a little later in the turn until the fall meets
// the locodile sinking faster than the push.
TEST_F(LocodileRide, AFallAgainstTheSinkingLocodilePushesItDownFaster) {
    constexpr int kLeft = 37;
    constexpr double kPushSpeed = 0.2;
    bool pushed = false;
    for (int wait = 0; wait < kTideTurn && !pushed; ++wait) {
        ToTheEdge();
        if (HasFatalFailure()) return;
        const Val locodile = First(a::oLocodile), tide = First(a::oEvent_s40_WaterLevel);
        ASSERT_TRUE(Until([&] { return V(locodile, speed_V) < 0 && V(locodile, y) > 675; }, 2 * kTideTurn))
            << "the tide never turned at its lowest" << Where(locodile);
        G().Frames(wait);
        Down(kRight);
        bool off = false;
        double fallAt = 0;
        for (int n = 0; n < 120 && !pushed; ++n) {
            if (!off && Of(bbox_left) > V(locodile, bbox_right)) {
                off = true;
                Up(kRight);
            }
            if (off && Of(speed_V) >= 2) Down(kLeft);
            fallAt = Of(speed_V);
            G().Frames(1);
            pushed = V(locodile, collisionPause) > 0;
        }
        for (int key : {kLeft, kRight}) Up(key);
        if (!pushed) continue;
        // The locodile moves with the water: the tide set its speed to the
        // water's travel on the push's frame, before the push.
        const double sinking = -V(tide, travelDistance);
        if (sinking <= kPushSpeed) {
            pushed = false;  // met rising, or sinking slower than the push
            continue;
        }
        EXPECT_GE(fallAt, 2) << "the push came of a slow fall";
        EXPECT_DOUBLE_EQ(V(locodile, speed_V), sinking + kPushSpeed)
            << "the push did not add to the sinking" << Where(locodile);
        EXPECT_EQ(V(locodile, collisionPause), V(locodile, collisionPause_Window))
            << "the pushed locodile takes the next push at once";
        EXPECT_FALSE(Rides(locodile)) << "the fall landed on the locodile";
    }
    EXPECT_TRUE(pushed) << "no fall ever pushed the sinking locodile";
    G().Frames(60);  // the faller comes to rest in the pool, as a walker on past it does
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
