// Stage 59's third scenery change met in a cannon's flight in a two-player
// game: both characters roam free (two players switched on from the pause
// menu's two-player page, the second on the keyboard's second column). The
// first walks to the cannon, the second coming along, and both are fired
// into the third change: the change carries the flown player 800 px down
// into the stage's lower part, and with it the other player and the
// two-player marker the camera follows; both players land on the lower
// floor.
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

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The first player's keys: the arrows, Space to jump.
constexpr int kRightKey = 39, kJumpKey = 32;
constexpr int kWalkFrames = 900, kMoveFrames = 120;
constexpr double kThirdChange = 100413;
constexpr double kInCannon = 7, kFlown = 8;
constexpr double kDrop = 800, kFloorTop = 608;

class Stage59TwoPlayerFlight : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool ChangeThere() { return IsTrue(F().Call(fn::instance_exists, Val(kThirdChange))); }
    bool Landed(const Val& who) {
        return IsTrue(F().Of(who)[onGround]) && std::abs(V(who, bbox_bottom) - (kFloorTop + kDrop)) <= 1;
    }
};

TEST_F(Stage59TwoPlayerFlight, TheThirdChangeCarriesTheFlownPlayerAndTheTwoPlayerMarkerDown) {
    // Two players are switched on in stage 30, then the stage is entered.
    ASSERT_EQ(BothRoamIn(a::s59, a::s30), "") << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(Exists(a::oPlayer_Multi)) << "the stage made no two-player marker";
    const Val marker = First(a::oPlayer_Multi);
    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::pCannon); }, kWalkFrames)) << "no cannon comes into play" << Where();
    const Val cannon = First(a::pCannon);
    const bool below = Until([&] { return V(one, bbox_right) >= V(cannon, bbox_left) - 4; }, kWalkFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(below) << "the walk never reached the cannon" << Where();
    ASSERT_TRUE(ChangeThere()) << "the first player met the third change on foot";
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool loaded = Until([&] { return V(one, state) == kInCannon; }, kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(loaded) << "the jump did not take the first player into the cannon" << Where();
    G().Frames(10);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool fired = Until([&] { return V(one, state) == kFlown; }, kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(fired) << "the cannon did not fire" << Where();
    double oneY = 0, markerY = 0, twoY = 0;
    bool met = false;
    for (int n = 0; n < kMoveFrames && !met; ++n) {
        oneY = V(one, y);
        markerY = V(marker, y);
        twoY = V(two, y);
        G().Frames(1);
        met = !ChangeThere();
    }
    ASSERT_TRUE(met) << "the flight never met the third change" << Where();
    EXPECT_EQ(V(one, y), oneY + kDrop) << "the flown player was not carried down";
    // The second player and the marker move on their own in that frame
    // too: each is carried by the drop, give or take its own step.
    EXPECT_NEAR(V(two, y), twoY + kDrop, kDrop / 20) << "the second player was not carried down";
    EXPECT_NEAR(V(marker, y), markerY + kDrop, kDrop / 20) << "the two-player marker was not carried down";
    ASSERT_TRUE(Until([&] { return Landed(one) && Landed(two); }, kMoveFrames * 2))
        << "the two did not land on the lower floor" << Where();
    EXPECT_TRUE(BothAlive()) << "a player was lost";
    EXPECT_GT(V(marker, y), kFloorTop + kDrop - kDrop / 4) << "the marker the camera follows stayed above";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
