// Stage 59's third scenery change met in a cannon's flight by a party of
// both characters, played by key presses: the leader walks past the first
// two changes, the partner following, jumps into the cannon and is flown
// into the third. The change carries the leader and the partner 800 px
// down, into the stage's lower part, where both land on its floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kWalkFrames = 900, kMoveFrames = 120;
constexpr double kThirdChange = 100413;
constexpr double kInCannon = 7, kFlown = 8;
constexpr double kDrop = 800, kFloorTop = 608;

class Stage59PartyFlight : public gametest::PartyPlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool ChangeThere() { return IsTrue(F().Call(fn::instance_exists, Val(kThirdChange))); }
    bool Landed(const Val& who) {
        return IsTrue(F().Of(who)[onGround]) && std::abs(V(who, bbox_bottom) - (kFloorTop + kDrop)) <= 1;
    }
};

TEST_F(Stage59PartyFlight, TheThirdChangeCarriesTheFlownLeaderAndItsPartnerDownOntoTheLowerFloor) {
    EnterStage(a::s59);
    ASSERT_EQ(Leads(false), "");
    const Val leader = P();
    const Val partner = F().Of(leader)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, partner))) << "the leader has no partner";
    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::pCannon); }, kWalkFrames)) << "no cannon comes into play" << Where();
    const Val cannon = First(a::pCannon);
    const bool below = Until([&] { return V(leader, bbox_right) >= V(cannon, bbox_left) - 4; }, kWalkFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(below) << "the walk never reached the cannon" << Where();
    ASSERT_TRUE(ChangeThere()) << "the party met the third change on foot";
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool loaded = Until([&] { return V(leader, state) == kInCannon; }, kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(loaded) << "the jump did not take the leader into the cannon" << Where();
    G().Frames(10);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool fired = Until([&] { return V(leader, state) == kFlown; }, kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(fired) << "the cannon did not fire" << Where();
    double leaderY = V(leader, y), partnerY = V(partner, y);
    bool met = false;
    for (int n = 0; n < kMoveFrames && !met; ++n) {
        leaderY = V(leader, y);
        partnerY = V(partner, y);
        G().Frames(1);
        met = !ChangeThere();
    }
    ASSERT_TRUE(met) << "the flight never met the third change" << Where();
    EXPECT_EQ(V(leader, y), leaderY + kDrop) << "the flown leader was not carried down";
    // The partner moves on its own in that frame too: it is carried by the
    // drop, give or take its own step.
    EXPECT_NEAR(V(partner, y), partnerY + kDrop, kDrop / 20) << "the partner was not carried down";
    ASSERT_TRUE(Until([&] { return Landed(leader) && Landed(partner); }, kMoveFrames * 2))
        << "the pair did not land on the lower floor" << Where();
    EXPECT_TRUE(BothAlive()) << "a character was lost";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
