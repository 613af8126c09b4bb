// Two players roaming free, each on its own keyboard column, the second
// following the first as its companion. In stage 30 the second warps to the
// first while the first is in the air, so it arrives as the first's
// companion and follows its trail; the first then takes hold of the pole.
// When the companion's trail brings it onto the pole, the second's player is
// handed its own control there and climbs the pole itself. In stage 51 the
// duck carries the turtle up the stair and throws it off the top: the shell
// falling far below the view warps back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
// The second player's column: K to jump, L for the tag team (the warp to the
// partner while roaming free).
constexpr int kSecondJump = 75, kSecondTagTeam = 76;
constexpr int kWalkFrames = 700, kMoveFrames = 120;
// Climbing a vertical climbable, and the jump.
constexpr double kClimbing = 12, kJumping = 24;
// Carrying the partner, and warping to the partner.
constexpr double kCarrying = 26, kWarping = 40;
// How far below the view's bottom edge a thrown shell may fall before it
// is sent back to its thrower.
constexpr double kBelowView = 70;

class FreeRoamClimb : public gametest::PairWalk {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kPiggyback, kSecondJump, kSecondTagTeam}) IO_OnKeyUp(key, 0);
        PairWalk::TearDown();
    }
    std::string Show(const Val& who) {
        return " " + std::to_string(V(who, x)) + "," + std::to_string(V(who, y)) + " state " +
               std::to_string(V(who, state)) + " player " + std::to_string(V(who, isPlayer)) + " companion " +
               std::to_string(V(who, isCompanion)) + " control " + std::to_string(V(who, hasControl));
    }
    bool Companion(const Val& who) { return IsTrue(F().Of(who)[isCompanion]) && !IsTrue(F().Of(who)[hasControl]); }
};

}  // namespace

// The first stands right of the pole facing it. The second's tag key warps
// it over; the first jumps as it nears, so the warp ends in the air behind
// it as its companion. The first steers left onto the pole (letting go of
// the key before it takes hold, so it keeps its facing) and holds on. The
// companion follows onto the pole: there the second plays on its own again,
// takes hold of the pole beside the first, and its own jump key takes it
// off while the first climbs on.
TEST_F(FreeRoamClimb, ACompanionFollowingOntoThePoleTakesItsOwnControlThere) {
    ASSERT_EQ(BothRoamIn(a::s30), "") << Where();
    const Val one = One(), two = Two();
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the stage holds no pole";
    const Val pole = First(a::kClimbableVertical);
    const double poleRight = V(pole, bbox_right);
    ASSERT_TRUE(WalkOnTo(one, kRight, kJump, poleRight + 60, 2 * kWalkFrames)) << "the first never got past the pole" << Show(one);
    IO_OnKeyDown(kLeft, 0, false);
    const bool turned = Until([&] { return V(one, bbox_right) < poleRight + 44; }, kMoveFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(turned) << Show(one);
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && OnGround(one); }, kMoveFrames)) << Show(one);
    ASSERT_GT(V(one, bbox_left), poleRight + 8) << "the first stands at the pole" << Show(one);

    IO_OnKeyDown(kSecondTagTeam, 0, false);
    G().Frames(6);
    IO_OnKeyUp(kSecondTagTeam, 0);
    int held = 0;
    const bool behind = Until([&] {
        if (held > 0 && --held == 0) IO_OnKeyUp(kJump, 0);
        const double apart = std::abs(V(two, x) - V(one, x)) + std::abs(V(two, y) - V(one, y));
        if (held == 0 && OnGround(one) && apart < 200) {
            IO_OnKeyDown(kJump, 0, false);
            held = 14;
        }
        return Companion(two);
    }, 3 * kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(behind) << "the warp never made the second the first's companion" << Show(two);
    ASSERT_FALSE(OnGround(one)) << "the warp ended with the first standing" << Show(one);

    IO_OnKeyDown(kLeft, 0, false);
    bool let = false, handed = false, companionOnPole = false;
    const bool onPole = Until([&] {
        if (!let && V(one, bbox_left) <= poleRight + 3) {
            IO_OnKeyUp(kLeft, 0);
            let = true;
        }
        return V(one, state) == kClimbing;
    }, kMoveFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(onPole) << "the first never took hold of the pole" << Show(one);
    ASSERT_TRUE(Companion(two)) << "the second stopped following before the pole" << Show(two);
    const bool taken = Until([&] {
        companionOnPole = companionOnPole || (Companion(two) && V(two, state) == kClimbing);
        handed = IsTrue(F().Of(two)[hasControl]);
        return handed;
    }, kMoveFrames);
    ASSERT_TRUE(taken) << "the companion on the pole was never handed its control" << Show(two);
    EXPECT_TRUE(companionOnPole) << "the companion did not follow onto the pole";
    EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << Show(two);
    EXPECT_EQ(V(one, state), kClimbing) << "the first let go of the pole" << Show(one);
    EXPECT_TRUE(IsTrue(F().Of(one)[hasControl])) << "the first lost its own control" << Show(one);
    G().Frames(10);
    EXPECT_FALSE(IsTrue(F().Of(two)[isCompanion])) << "the second still follows" << Show(two);
    EXPECT_EQ(V(two, state), kClimbing) << "the second does not hold the pole itself" << Show(two);
    G().Frames(30);
    EXPECT_EQ(V(two, state), kClimbing) << "the second let go of the pole by itself" << Show(two);

    // Its own jump key takes the second off the pole; the first holds on.
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool off = Until([&] { return V(two, state) != kClimbing; }, 10);
    IO_OnKeyUp(kSecondJump, 0);
    EXPECT_TRUE(off) << "the second's jump key did not take it off the pole" << Show(two);
    EXPECT_EQ(V(two, state), kJumping) << Show(two);
    EXPECT_EQ(V(one, state), kClimbing) << "the first let go with the second's jump" << Show(one);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 51, the duck roaming free with the turtle: X takes the turtle up,
// and the duck carries it up the stair to the top step, 432 px above the
// floor. Z throws it right, off the step: the shell falls on, still thrown,
// until it is more than 70 px below the view's bottom edge; then it is sent
// back, warping to the duck, and the duck's throw ends.
TEST_F(FreeRoamClimb, AShellThrownOffTheTopOfTheStairWarpsBackOnceFarBelowTheView) {
    ASSERT_EQ(BothRoamIn(a::s51), "") << Where();
    const Val duck = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(turtle)[isTurtle])) << "the first is not the duck";
    G().Frames(20);
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool carrying = Until([&] { return V(duck, baseState) == kCarrying; }, kMoveFrames);
    G().Frames(30);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(carrying) << "the duck did not take the turtle up" << Show(duck);
    ASSERT_TRUE(WalkOnTo(duck, kRight, kJump, 772, 3 * kWalkFrames)) << "the duck never came up the stair" << Show(duck);
    ASSERT_EQ(V(duck, baseState), kCarrying) << "the turtle was dropped on the way up" << Show(duck);
    const double top = V(duck, y);
    ASSERT_LT(top, 200) << "the duck is not on the top step" << Show(duck);
    G().Frames(30);

    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return V(duck, substate_THROW_PLAYER) > 0; }, kMoveFrames)) << "no throw" << Show(duck);
    double lastY = V(turtle, y), lastBottom = ToReal(F().global[g::view_Y2]);
    double deepestThrown = -1e9;
    bool sentBack = false, throwEnded = false;
    for (int k = 0; k < 2 * kMoveFrames && !sentBack; ++k) {
        G().Frames(1);
        if (V(turtle, baseState) == kWarping) {
            sentBack = true;
            throwEnded = V(duck, substate_THROW_PLAYER) == 0;
            break;
        }
        ASSERT_GT(V(duck, substate_THROW_PLAYER), 0) << "the throw ended before the shell was sent back" << Show(turtle);
        deepestThrown = std::max(deepestThrown, lastY - lastBottom);
        lastY = V(turtle, y);
        lastBottom = ToReal(F().global[g::view_Y2]);
    }
    ASSERT_TRUE(sentBack) << "the shell falling below the view was never sent back" << Show(turtle);
    EXPECT_TRUE(throwEnded) << "the duck still throws";
    EXPECT_GT(lastY, lastBottom + kBelowView - 4) << "the shell was sent back before it fell far below the view";
    EXPECT_LE(deepestThrown, kBelowView) << "the shell fell on past the line without being sent back";
    EXPECT_GT(lastY, top + 150) << "the shell did not fall off the stair" << Show(turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}
