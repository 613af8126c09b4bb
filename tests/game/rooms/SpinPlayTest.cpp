// The duck's charged spin, played by keys on a stage's floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37;
constexpr int kAttack = 90;   // Z
constexpr int kTagTeam = 67;  // C

class SpinPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", charge " +
               std::to_string(Of(hold_Attack_Charge));
    }
};

// The duck's attack held past 23 frames charges the spin: the player spins
// in place, its speed dying away, for as long as the button is held; let
// go, the spin breaks out into a dashing attack the way it faces.
TEST_F(SpinPlay, TheDucksHeldAttackChargesTheSpinAndLettingGoDashes) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    if (!IsTrue(F().Of(P())[isDuck])) Press(kTagTeam);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[isDuck]) && OnGround(); }, 60))
        << "the duck does not lead" << Where();
    // Facing away from the stage's mount ahead of the start.
    Press(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(object_Direction) == -1; }, 60)) << Where();

    Down(kAttack);
    int frames = 0;
    const bool spinning = Until([&] {
        ++frames;
        return Of(state) == 3;
    }, 40);
    ASSERT_TRUE(spinning) << "the held attack never charged the spin" << Where();
    EXPECT_GT(frames, 23) << "the spin came before the charge";
    EXPECT_EQ(Of(hold_Attack_Charge), 9999);
    G().Frames(30);
    EXPECT_EQ(Of(state), 3) << "the spin did not hold while the button did" << Where();
    EXPECT_LT(std::abs(Of(speed_H)), 0.1) << "the spin did not slow the player";

    Up(kAttack);
    G().Frames(1);
    EXPECT_EQ(Of(state), 1) << "letting go did not break the spin out into an attack" << Where();
    EXPECT_TRUE(Until([&] { return Of(speed_H) < -1; }, 10)) << "no dash out of the spin" << Where();
    EXPECT_EQ(Of(object_Direction), -1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
