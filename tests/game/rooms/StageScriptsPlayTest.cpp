// The stage scripts as a player meets them: with the particles switched off
// in the options, a Ziv rider's speed count runs on its own, climbing while
// the rider goes fast and back to 0 once it slows; a Rivaza rider's is
// counted the same way and throws no speed particle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(part_particles_count);

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kEscape = 27, kRight = 39, kJump = 32, kAttack = 90;
// The pause menu's options row, the options' video page and its particles
// switch, by their label keys.
constexpr double kOptionsRow = 131, kVideoPage = 170, kParticlesRow = 197;
constexpr int kMenuFrames = 60, kMoveFrames = 120;

class StageScripts : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kRight}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    // Escape opens the pause menu, the options' video page flips the
    // particles switch, Escape backs out to the play. Empty when the play
    // takes input again, else the step that did not come.
    std::string FlipTheParticles() {
        for (int tries = 0; tries < 10 && !Exists(a::oMenu); ++tries) Press(kEscape);
        if (!Until([&] { return MenuTakesInput(); }, kMenuFrames)) return "Escape opened no pause menu";
        if (!ChooseByKeys(kOptionsRow)) return "no options row";
        if (!ChooseByKeys(kVideoPage)) return "no video page";
        if (!ChooseByKeys(kParticlesRow)) return "no particles row";
        for (int tries = 0; tries < 10 && Exists(a::oMenu); ++tries) {
            Press(kEscape);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        if (!Until([&] { return TakesInput(); }, kMenuFrames)) return "the menu did not close";
        return "";
    }
};

}  // namespace

// Stage 47, ridden on Ziv, with the particles switched off in the options:
// the tongue shot at the flower ahead pulls the rider on faster than twice
// its top attack speed, and the speed count climbs with it; once the rider
// has slowed below that, the count is back to 0 (with the particles on the
// petals' count would keep its value).
TEST_F(StageScripts, WithTheParticlesOffTheZivRidersSpeedCountClimbsAndFallsBackToZero) {
    EnterAfresh(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 2 * kMenuFrames)) << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 1) << "the particles start switched off";
    ASSERT_EQ(FlipTheParticles(), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 0) << "the row did not switch the particles off";

    Down(kRight);
    G().Frames(2);
    Press(kAttack);
    double most = 0;
    const bool fast = Until([&] {
        most = std::max(most, Of(challenge_StarSpeed));
        return most > 1;
    }, kMoveFrames);
    Up(kRight);
    EXPECT_TRUE(fast) << "the speed count never climbed, at most " << most << Where();
    const bool slowed = Until([&] { return std::abs(Of(speed_H)) <= 2 * Of(accel_Attack_Max) - 1e-6; }, 4 * kMoveFrames);
    ASSERT_TRUE(slowed) << "the rider never slowed" << Where();
    G().Frames(2);
    EXPECT_EQ(Of(challenge_StarSpeed), 0) << "slowed down, the count kept its value" << Where();

    ASSERT_EQ(FlipTheParticles(), "") << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 1) << "the particles were not switched back on";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20 on foot, with the particles switched off in the options: a jump
// and the right arrow get the player onto the Rivaza, whose run goes faster
// than twice the rider's top attack speed. The speed count climbs with it,
// and the speed particles' system holds no particle all along.
TEST_F(StageScripts, WithTheParticlesOffTheRivazaRidersSpeedCountClimbsWithoutSpeedParticles) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 2 * kMenuFrames)) << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 1) << "the particles start switched off";
    ASSERT_EQ(FlipTheParticles(), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 0) << "the row did not switch the particles off";

    const Val system = F().Of(First(a::kSpeedParticles))[particle_System];
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRivaza; }, kMoveFrames)) << "no walk gets on the mount" << Where();
    double most = 0, particles = 0;
    const bool counted = Until([&] {
        most = std::max(most, Of(challenge_StarSpeed));
        particles = std::max(particles, ToReal(F().Call(part_particles_count, system)));
        return most > 30;
    }, 4 * kMoveFrames);
    Up(kRight);
    EXPECT_TRUE(counted) << "the run's speed count never climbed, at most " << most << Where();
    EXPECT_EQ(particles, 0) << "speed particles fly with the particles off";

    ASSERT_EQ(FlipTheParticles(), "") << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Gameplay_Particles]), 1) << "the particles were not switched back on";
    EXPECT_EQ(G().Errors(m_errors), "");
}
