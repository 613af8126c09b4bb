// The third boss's last warp marker met by a dying player, played by keys
// on the stand-in package through the real start-up, on a settings file that
// binds the restart to R as the controls page stores it. The player fights
// through the first four stages and waits aside while the stars fall; once
// the last marker has opened just over the arena's floor it jumps at the
// marker from below and, a frame short of it, presses the restart. The
// body's death hop carries it up into the marker, which takes the dying
// touch as a death bonus: in the boss's arena it keeps the boss's music on,
// brought to its second layer, and no bonus is begun; the stage starts the
// encounter again once the bonus's card has run, the bonus room never
// entered.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/bosses/encounters/Boss3Fight.h"

namespace {

using namespace boss3fight;

constexpr int kRestartKey = 82;
const char* const kRestartSettings = R"([{"controls_Restart":"82|-1|-1|-1"}])";
// The stage's restart a death bonus holds back to, and the layer of the
// boss's music it brings up.
constexpr double kDeathBonusRestart = 537;
constexpr double kSecondLayer = 1;
// The player stands under the marker's middle within this.
constexpr double kUnder = 6;

class Boss3DeathBonus : public Boss3Fight {
protected:
    gametest::StartedGame& G() override {
        static auto* game = new gametest::StartedGame(
            game::BuildPackage(), gametest::OwnSaveAreaHolding({{"Settings.config", kRestartSettings}}));
        return *game;
    }
    void TearDown() override {
        IO_OnKeyUp(kRestartKey, 0);
        Boss3Fight::TearDown();
    }
    double Mid(const Val& who) { return (V(who, bbox_left) + V(who, bbox_right)) / 2; }
    double StageRestart() { return ToReal(F().Of(First(a::oStage))[names::alarm][0]); }
    bool Dying() { return IsTrue(F().Of(Player())[isDying]); }
};

TEST_F(Boss3DeathBonus, ADeathBonusAtTheLastMarkerKeepsTheBossMusicAndBeginsNoBonus) {
    ASSERT_EQ(ToReal(F().global[g::binding_Restart][0.0]), kRestartKey) << "the settings bound no restart key";
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    ASSERT_NO_FATAL_FAILURE(PlayTheFourStages());
    ASSERT_NO_FATAL_FAILURE(WaitOutTheShower());
    const Val marker = Val(double(kStages[4].marker));
    ASSERT_TRUE(IsTrue(F().global[g::isBoss])) << "the arena is no boss room" << Where();

    // Under the marker, standing.
    auto under = [&] {
        const double dx = Mid(marker) - Mid(Player());
        const bool still = V(Player(), speed_H) == 0;
        Hold(std::abs(dx) > (still ? kUnder : 4 * kUnder) ? (dx > 0 ? kRight : kLeft) : 0);
        G().Frames(1);
    };
    ASSERT_TRUE(Play(under, [&] { return std::abs(Mid(marker) - Mid(Player())) <= kUnder && V(Player(), speed_H) == 0; },
                     900))
        << "the walk never stood under the marker" << Where();
    Hold(0);
    G().Frames(10);
    const double bossTrack = ToReal(F().Of(First(a::oMusic))[track][0]);
    const double layer = ToReal(F().global[g::music_Track]);
    ASSERT_NE(layer, kSecondLayer) << Where();

    // The jump, and the restart pressed in the last frame before the
    // rising player would reach the marker.
    IO_OnKeyDown(kJump, 0, false);
    bool pressed = false;
    const bool touched = Until([&] {
        if (pressed) {
            IO_OnKeyUp(kRestartKey, 0);
        } else if (V(Player(), bbox_top) + V(Player(), speed_V) <= V(marker, bbox_bottom) + 1) {
            EXPECT_EQ(V(marker, collided), 0) << "the marker took the player alive" << Where();
            IO_OnKeyDown(kRestartKey, 0, false);
            pressed = true;
        }
        return V(marker, collided) > 0;
    }, 60);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kRestartKey, 0);
    ASSERT_TRUE(pressed) << "the jump never came up under the marker" << Where();
    ASSERT_TRUE(touched) << "the body never came into the marker" << Where();
    ASSERT_TRUE(Dying()) << "the marker was touched by a living player" << Where();
    EXPECT_EQ(V(marker, deathBonus), 1) << Where();
    EXPECT_EQ(StageRestart(), kDeathBonusRestart) << "the stage's restart was not held back" << Where();
    EXPECT_EQ(ToReal(F().global[g::music_Track]), kSecondLayer) << "the boss's music was not brought to its second layer";
    EXPECT_EQ(ToReal(F().global[g::isBonus]), 0) << "a bonus was begun in the boss's arena";
    EXPECT_EQ(ToReal(F().Of(First(a::oMusic))[track][0]), bossTrack) << "the boss's music was changed";

    // The card runs out and the stage starts again: all the while no bonus
    // is begun and the boss's music plays on; the bonus room is never
    // entered.
    int frames = 0;
    bool bonusBegun = false, trackChanged = false, entered = false;
    ASSERT_TRUE(Until([&] {
        ++frames;
        entered = entered || G().Room() == kStages[4].bonusRoom;
        if (G().Room() == a::s25 && Exists(a::oMusic)) {
            bonusBegun = bonusBegun || ToReal(F().global[g::isBonus]) != 0;
            trackChanged = trackChanged || ToReal(F().Of(First(a::oMusic))[track][0]) != bossTrack;
        }
        return G().Room() == a::s25 && frames > 1 && Exists(a::kPlayerOne) && !Dying() && TakesInput();
    }, int(kDeathBonusRestart) + 300)) << "the stage did not start again" << Where();
    EXPECT_GE(frames, kDeathBonusRestart - 1) << "the stage started again before the card had run";
    EXPECT_FALSE(bonusBegun) << "a bonus was begun in the boss's arena";
    EXPECT_FALSE(trackChanged) << "the boss's music was changed";
    EXPECT_FALSE(entered) << "the dying player was warped to the bonus room";
    EXPECT_EQ(D(isActive), 0) << "the encounter did not start again" << Where();
    EXPECT_EQ(D(warpCount), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
