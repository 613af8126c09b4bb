// The Rirar ridden in a chaos game, started as a player starts one: the walk
// along the title's file strip into the first chaos card (a new game in
// file 6), and stage 49, which turns every player into a Rirar, entered from
// it. With the chaos page of the pause menu set to one modifier changed every
// second, the rider is let be until the clock draws forced running: with no
// arrow held the Rirar then pushes its walk and its run in the way it faces,
// a tenth and a twentieth a frame, up to their caps, and sets off.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The chaos modifier that holds the run in the way the rider faces.
constexpr double kForcedRunning = 55;
// The chaos page's fewest modifiers and fastest changes (one a second).
constexpr double kOneSlot = 1, kFastest = 9;
// How long the clock may take to draw forced running; the frames watched.
constexpr int kDrawFrames = 60000, kRunFrames = 20;
// The Rirar's pushes a frame and the caps of its walk and its run.
constexpr double kMovePush = 0.1, kRunPush = 0.05, kMoveCap = 1.305, kRunCap = 0.81;

class ChaosRirar : public ChaosPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    std::string Where() {
        return PlayAt(m_errors) + SlotsText() + ", at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) +
               " accel " + std::to_string(Of(accel_Move)) + "/" + std::to_string(Of(accel_Run)) + " speed " +
               std::to_string(Of(speed_H)) + " mount " + std::to_string(Of(state_MOUNT_ID));
    }
    // A new chaos game from its card, and stage 49 entered in it, its Rirar
    // under the player's keys.
    void RideStage49InAChaosGame() {
        IntoAChaosGameAt(a::s49);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && Of(state_MOUNT_ID) == a::kRirar && TakesInput(); },
                          kRestFrames))
            << "the stage turned no one into a Rirar" << Where();
    }
};

// Forced running drawn in, the idle Rirar's walk and run grow by their
// pushes every frame in the way it faces, held at their caps, and it moves
// that way.
TEST_F(ChaosRirar, TheChaosForcedRunningPushesTheIdleRirarTheWayItFaces) {
    RideStage49InAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ChaosOptions(kOneSlot, kFastest), "") << Where();

    ASSERT_TRUE(Until([&] { return Active(kForcedRunning); }, kDrawFrames))
        << "the clock never drew forced running" << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kRirar) << Where();
    const double facing = Of(object_Direction);
    ASSERT_NE(facing, 0) << Where();
    double walk = Of(accel_Move), run = Of(accel_Run);
    const double startX = Of(x);
    int pushed = 0;
    for (int n = 0; n < kRunFrames && Active(kForcedRunning); ++n) {
        G().Frames(1);
        if (!Active(kForcedRunning) || Of(object_Direction) != facing) break;
        walk = std::clamp(walk + facing * kMovePush, -kMoveCap, kMoveCap);
        run = std::clamp(run + facing * kRunPush, -kRunCap, kRunCap);
        EXPECT_DOUBLE_EQ(Of(accel_Move), walk) << "frame " << n << Where();
        EXPECT_DOUBLE_EQ(Of(accel_Run), run) << "frame " << n << Where();
        if (HasFailure()) break;
        ++pushed;
    }
    EXPECT_GE(pushed, 15) << "forced running held too few frames to watch" << Where();
    EXPECT_GT((Of(x) - startX) * facing, 10) << "the idle Rirar did not move the way it faces" << Where();

    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
