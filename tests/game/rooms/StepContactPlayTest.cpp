// A contact played from a step of ground, with the keyboard, in a game of
// its own: stage 27's snow minchi, met from above by an attack dash off the
// step behind it. A hurt player with a partner in play hands the play to the
// partner, which the game keeps, so the case does not share a game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32, kAttack = 90;

class StepContacts : public gametest::OwnStagePlay {};

// Stage 27's snow minchi stands on the floor with a step of ground behind it
// as high as its top. It can be attacked but not jumped on. A player who
// hops onto the step and dashes into it with an attack comes at it from
// above, its feet level with the minchi's top. The attack does not count
// there, and since the minchi cannot be jumped on, the contact is a plain
// touch: the player is hurt and the minchi is not.
TEST_F(StepContacts, AnAttackFromAboveOnAMinchiThatCannotBeJumpedOnHurtsThePlayer) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().EnterAfresh(a::s27)) << PlayAt(m_errors);
    G().Frames(60);
    Down(kRight);
    const bool there = Until([&] { return Of(bbox_left) >= 930; }, 900);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came up to the minchi; the player is at " << Of(x) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 120));
    ASSERT_TRUE(Exists(a::oMinchi_Snow)) << "no minchi in play";
    const Val minchi = First(a::oMinchi_Snow);
    ASSERT_EQ(V(minchi, canBeJumped), 0);
    // A hop onto the step.
    Down(kJump);
    Down(kRight);
    Until([&] { return Of(bbox_left) >= 962; }, 100);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(Until([&] { return OnGround(); }, 100)) << PlayAt(m_errors);
    G().Frames(20);
    ASSERT_LE(Of(bbox_bottom), V(minchi, bbox_top) + 1) << "the hop did not come onto the step; the player is at "
                                                        << Of(x) << ", " << Of(y);
    const double hp0 = V(minchi, hp);
    // Up to the step's edge, stopped there, and an attack.
    Down(kRight);
    Until([&] { return Of(bbox_left) >= 986; }, 60);
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << PlayAt(m_errors);
    ASSERT_LE(Of(bbox_bottom), V(minchi, bbox_top) + 1) << "the player came off the step at " << Of(x);
    Down(kAttack);
    // The player's attack and height on the frame before the contact.
    double state = 0, bottom = 0;
    const bool met = Until([&] {
        if (Of(invincibility) > 0 || V(minchi, collisionPause) > 0) return true;
        state = Of(baseState);
        bottom = Of(bbox_bottom);
        return false;
    }, 60);
    Up(kAttack);
    ASSERT_TRUE(met) << "the dash never met the minchi; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_EQ(state, 1) << "the player was not attacking";
    EXPECT_LE(bottom, V(minchi, bbox_top) + 0.2 * (V(minchi, bbox_bottom) - V(minchi, bbox_top)))
        << "the player did not come from above";
    G().Frames(2);
    EXPECT_GT(Of(invincibility), 0) << "the player was not hurt";
    EXPECT_TRUE(Exists(a::oMinchi_Snow)) << "the minchi was beaten";
    EXPECT_EQ(V(minchi, hp), hp0) << "the minchi was hit";
    EXPECT_EQ(V(minchi, collisionSuccess), -1) << "the contact counted as the player's";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
