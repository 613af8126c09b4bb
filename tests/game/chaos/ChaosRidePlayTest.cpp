// Ziv ridden in a chaos game, started as a player starts one: the walk along
// the file strip into the first chaos card (a new game in file 6), and
// stage 47, ridden on Ziv, entered from it. The rider is let be while the
// chaos clock draws modifiers in at the options' defaults, as the runner's
// fixed seed gives them; when the modifier that presses jump on every even
// frame comes in, the idle rider jumps by itself; with one modifier at a time
// changed every second, forced running comes in and sets the rider off.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The chaos modifier that presses jump on every even frame.
constexpr double kEvenJumps = 52;
// How long the clock may take to draw a modifier in, and frames to watch it.
constexpr int kDrawFrames = 40000, kWatchFrames = 60;
// The chaos modifier that holds the run in the way the rider faces.
constexpr double kForcedRunning = 55;
// The chaos page's fewest modifiers and fastest changes (one a second).
constexpr double kOneSlot = 1, kFastest = 9;
constexpr int kForcedDrawFrames = 60000, kRunFrames = 20;

class ChaosRide : public ChaosPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    bool Active(double modifier) {
        const std::vector<double> slots = Slots();
        return std::find(slots.begin(), slots.end(), modifier) != slots.end();
    }
    // A new game in the first chaos card, and stage 47 entered from it on Ziv.
    void RideStage47InAChaosGame() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(Until([&] { return Global(g::mode_Chaos) == 1 && !IsTrue(F().global[g::player_Warping]); },
                          kRoomChangeFrames))
            << "the chaos card did not start a chaos game" << Where();
        ASSERT_TRUE(G().Enter(a::s47)) << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv" << Where();
    }
    std::string Where() {
        std::string slots;
        for (double id : Slots()) slots += " " + std::to_string(int(id));
        return PlayAt(m_errors) + ", slots" + slots;
    }
};

TEST_F(ChaosRide, TheChaosJumpsDriveTheIdleZivRider) {
    RideStage47InAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage shows no chaos HUD" << Where();

    // Jump pressed by the modifier: the idle rider rises off the ground.
    ASSERT_TRUE(Until([&] { return Active(kEvenJumps); }, kDrawFrames)) << "the clock never drew the jumps" << Where();
    bool rose = false;
    for (int n = 0; n < kWatchFrames && Active(kEvenJumps) && !rose; ++n) {
        const bool grounded = OnGround();
        G().Frames(1);
        rose = grounded && Of(speed_V) < 0;
    }
    EXPECT_TRUE(rose) << "the idle rider never jumped under the chaos jumps" << Where();

    EXPECT_EQ(G().Errors(m_errors), "");
}

// One modifier at a time, changed every second (the chaos page of the pause
// menu): when the clock draws forced running, the rider let be sets off in
// the way it faces and speeds up, and the rider left at rest before it
// stood still. (The clock draws it some 2,300 frames after the options.)
TEST_F(ChaosRide, TheChaosForcedRunningSetsTheIdleZivRiderOff) {
    RideStage47InAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ChaosOptions(kOneSlot, kFastest), "") << Where();

    ASSERT_TRUE(Until([&] { return Active(kForcedRunning); }, kForcedDrawFrames))
        << "the clock never drew forced running" << Where();
    const double facing = Of(object_Direction);
    const double before = Of(speed_H);
    G().Frames(kRunFrames);
    ASSERT_TRUE(Active(kForcedRunning)) << Where();
    EXPECT_GT(Of(speed_H) * facing, std::abs(before) + 1) << "the idle rider did not run under forced running" << Where();

    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
