// Stage 28's rising water played by key presses alone, up to its top: the
// run to the magma well and back into the lava bonus room, whose bonus is
// lost, sets the water rising from the default return's level; near the
// room's top it slows by its step to a stop and stays there. (A program of
// its own: the run from the restarted stage is played as the game's first.)
#include <gtest/gtest.h>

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

// Stage 28's rising water, as a player brings it about (the stage restarted
// from the pause menu, the run to the magma well and back into a bonus
// room, whose bonus is lost).
class Stage28Rise : public Stage28Return {
protected:
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// The default return: the lava bonus room lost in its lava. The water rises
// from the return's level at half a pixel a frame until its top comes
// within ten pixels under the room's stopping height, 160; there its target
// speed is 0, and its speed steps back by 0.005 a frame to a stop, set to 0
// once under a step; the last moving speed the water batcher keeps goes to
// 0 with it, and the water stays where it stopped.
TEST_F(Stage28Rise, TheRisingWaterSlowsToAStopNearTheRoomsTopAndStaysThere) {
    constexpr double kStopLevel = 160, kRange = 10, kStep = 0.005;
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kLeft); });
    if (HasFatalFailure()) return;
    const Val body = Placed(a::oWater, kWaterBody);
    ASSERT_TRUE(Alive(body)) << "the room's water is not in play";
    ASSERT_TRUE(Until([&] { return V(body, speed_V) <= -0.5 + 1e-6; }, 200)) << "the water never rose at its pace";
    ASSERT_TRUE(Until([&] { return V(body, setSpeed_V) == 0 || V(body, y) < kStopLevel - kRange; }, 1500))
        << "the water never came up to its stopping height: at " << V(body, y) << Where();
    EXPECT_EQ(V(body, setSpeed_V), 0) << "no stop at the stopping height, the water at " << V(body, y);
    EXPECT_LE(V(body, y), kStopLevel) << "the water stopped short of the stopping height";
    EXPECT_GE(V(body, y), kStopLevel - kRange) << "the water came past the stopping height's window";
    double speed = V(body, speed_V);
    int frames = 0;
    while (V(body, speed_V) != 0 && frames < 200) {
        G().Frames(1);
        ++frames;
        const double now = V(body, speed_V);
        if (now != 0) EXPECT_NEAR(now, speed + kStep, 1e-9) << "the water does not slow by its step, frame " << frames;
        speed = now;
    }
    ASSERT_EQ(V(body, speed_V), 0) << "the water never stopped" << Where();
    EXPECT_GT(frames, 90) << "the water stopped at once";
    EXPECT_EQ(ToReal(F().global[g::water_Speed_V]), 0) << "the kept moving speed did not stop";
    const double stopped = V(body, y);
    G().Frames(60);
    EXPECT_EQ(V(body, y), stopped) << "the stopped water moved on";
    EXPECT_EQ(V(body, speed_V), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace
