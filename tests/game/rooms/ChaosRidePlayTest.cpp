// Ziv ridden in a chaos-mode file, played through the real start-up on a
// game of its own: a new file started from the first chaos card, and stage
// 47, ridden on Ziv, entered from it. The rider is let be while the chaos
// clock draws modifiers into the HUD's slots, as the game's own generator
// gives them; when the modifier that presses jump on every even frame comes
// in, the idle rider jumps by itself, and when forced running comes in, the
// idle rider runs on along its facing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The first chaos card's file.
constexpr double kChaosFile = 6;
// The chaos modifiers: jump pressed on every even frame, forced running.
constexpr double kEvenJumps = 52, kForcedRunning = 55;
// How long the clock may take to draw a modifier in, and frames to watch it.
constexpr int kDrawFrames = 40000, kWatchFrames = 60;

class ChaosRide : public gametest::OwnStagePlay {
protected:
    std::string Where() {
        return PlayAt(m_errors) + ", slots" + Slots();
    }
    std::string Slots() {
        std::string slots;
        for (int k = 0; k < int(ToReal(F().global[g::option_Chaos_Capacity])); ++k) {
            slots += " " + std::to_string(int(ToReal(F().global[g::modifier_Chaos_Active][double(k)][0.0])));
        }
        return slots;
    }
    bool Active(double modifier) {
        for (int k = 0; k < int(ToReal(F().global[g::option_Chaos_Capacity])); ++k) {
            if (ToReal(F().global[g::modifier_Chaos_Active][double(k)][0.0]) == modifier) return true;
        }
        return false;
    }
};

TEST_F(ChaosRide, TheChaosJumpsAndForcedRunningDriveTheIdleZivRider) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kChaosFile), "") << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::mode_Chaos]) && !IsTrue(F().global[g::player_Warping]); }, 400))
        << "the chaos card did not start a chaos game" << Where();
    ASSERT_TRUE(G().Enter(a::s47)) << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && TakesInput(); }, 240)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv" << Where();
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

    // Forced running: the idle rider's walk builds along its facing.
    ASSERT_TRUE(Until([&] { return Active(kForcedRunning) && !Active(kEvenJumps); }, kDrawFrames))
        << "the clock never drew forced running" << Where();
    double facing = Of(object_Direction), start = Of(accel_Move) * facing, most = start;
    for (int n = 0; n < kWatchFrames && Active(kForcedRunning); ++n) {
        G().Frames(1);
        if (Of(object_Direction) != facing) break;
        most = std::max(most, Of(accel_Move) * facing);
    }
    EXPECT_GT(most, std::max(start, 0.0) + 0.5) << "the idle rider's walk did not build along its facing" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
