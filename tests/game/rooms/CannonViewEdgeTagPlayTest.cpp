// A tag team set off beside a cannon at the view's edge, played by keys in a
// two-player game: both characters roam free (two players switched on from
// the pause menu's two-player page). In stage 16's second bonus room a
// cannon hangs just over the second player's head at the start, and a
// tag-team trigger lies on the floor far ahead. The second player stays put
// while the first walks on to the trigger; the camera follows the pair's
// middle, so the second is left at the view's left edge, still half in view.
// The trigger tags every player who has a companion, the second first: a
// player beside a cannon at the view's edge is not freed into the view
// before the tag, so the second comes back out of the tag where it stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The first player's right arrow.
constexpr int kRight = 39;
constexpr int kWalkFrames = 400;
// How near a cannon the freeing of a player looks for one.
constexpr double kCannonReach = 5;

class CannonViewEdgeTag : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kRight, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    double ViewLeft() { return ToReal(F().global[g::view_X]); }
    // The gap between the boxes of two instances, 0 when they overlap.
    double Gap(const Val& p, const Val& q) {
        const double h = std::max({0.0, V(q, bbox_left) - V(p, bbox_right), V(p, bbox_left) - V(q, bbox_right)});
        const double v = std::max({0.0, V(q, bbox_top) - V(p, bbox_bottom), V(p, bbox_top) - V(q, bbox_bottom)});
        return std::sqrt(h * h + v * v);
    }
};

TEST_F(CannonViewEdgeTag, APlayerBesideACannonAtTheViewsEdgeIsNotFreedIntoTheView) {
    // Two players are switched on in stage 30, then the room is entered.
    ASSERT_EQ(BothRoamIn(a::s16b2, a::s30), "") << Where();
    const Val walker = First(a::kPlayerOne), stayer = First(a::kPlayerTwo);
    ASSERT_TRUE(Exists(a::oTagTeam)) << "the room holds no tag-team trigger";
    ASSERT_TRUE(Exists(a::pCannon)) << "the room holds no cannon";
    const Val cannon = First(a::pCannon);
    ASSERT_LT(Gap(stayer, cannon), kCannonReach) << "the second player does not stand beside the cannon" << Where();
    ASSERT_GT(Gap(stayer, cannon), 0) << "the second player touches the cannon" << Where();
    const double stood = V(stayer, x);
    // The walk on to the trigger, until it fires.
    IO_OnKeyDown(kRight, 0, false);
    double viewAtTheTag = 0;
    const bool fired = Until([&] {
        viewAtTheTag = ViewLeft();
        return !Exists(a::oTagTeam);
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(fired) << "the walk never set the trigger off" << Where();
    // The second player stood at the view's left edge, its box still partly
    // in view, when the trigger tagged the players.
    ASSERT_LE(stood, viewAtTheTag) << "the view had not reached the second player" << Where();
    ASSERT_GT(V(stayer, bbox_right), viewAtTheTag) << "the second player had left the view" << Where();
    ASSERT_NE(V(stayer, state_CANNON_ID), V(cannon, id)) << Where();
    EXPECT_EQ(V(stayer, x), stood) << "the second player was freed into the view" << Where();
    EXPECT_GT(V(walker, x), viewAtTheTag + 160) << "the first player was brought back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
