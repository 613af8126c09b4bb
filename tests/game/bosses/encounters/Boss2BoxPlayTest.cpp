// The second boss's charge after a stomp, played by key presses through the
// real start-up on a new game, the first player alone, at full hit points
// while the boss walks from wall to wall. The hit turns the boss to charge
// away from the side of its middle the stomp came from. A player standing
// in its way jumps straight up as it comes on: come down on the half facing
// the player, the boss charges back the way it came; jumped later, come
// down on its back half once its middle has passed under the player's, it
// charges on ahead. Either way the charge sets off away from the player.
// The halves are read by the boxes' middles. The walking boss turns at the
// wall on the spot where it stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/bosses/encounters/Boss2Fight.h"

namespace {

using kwl::Val;

// A full jump (held for the fight's kJumpHeld frames): its falling feet meet
// the top of the boss on the floor this many frames after it is taken.
constexpr double kFallOnto = 36;
// The boss walks at this speed once under way.
constexpr double kWalkSpeed = 1.8;
// The stomp comes down this far into the half it is aimed at, from the
// boss's middle.
constexpr double kIntoTheHalf = 4;
// The fight's frames the stomp may take, and the frames the walk to the
// wall and the turn there may take.
constexpr int kStompFrames = 3000;
constexpr int kTurnFrames = 600;

class Boss2Box : public gametest::Boss2Fight {
protected:
    // Plays the fight until the first stomp: the player stands in the
    // walking boss's way and, as it comes on, jumps straight up, timed so
    // that its feet come down on the boss's front half (the half facing the
    // player) or, jumped later, on its back half once the boss's middle has
    // walked on past the player's. Empty once the boss is hit, with the side
    // of the boss's middle the player's middle was on as it came down (-1
    // left, 1 right), the side the jump was aimed at, and the boss's facing
    // after the hit; else what went wrong.
    std::string StompOn(bool backHalf, double& side, double& aimed, double& facing) {
        const Val b = Boss();
        const double offset = backHalf ? -kIntoTheHalf : kIntoTheHalf;
        bool jumped = false;
        m_jumpFor = 0;
        for (int n = 0; n < kStompFrames && V(b, hp) == 3; ++n) {
            const Val p = P();
            const double pm = MidX(p), bm = MidX(b), walk = V(b, object_Direction);
            const bool comingOn = (pm - bm) * walk > 0 && V(b, isTurning) == 0 && std::abs(V(b, speed_H)) >= kWalkSpeed;
            if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
            // Where the boss's middle will be, short of the player's, when
            // the jump comes down.
            if (!jumped && comingOn && IsTrue(F().Of(p)[onGround]) &&
                std::abs(bm - pm) - std::abs(V(b, speed_H)) * kFallOnto <= offset) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpFor = kJumpHeld;
                jumped = true;
                aimed = backHalf ? -walk : walk;
            }
            side = pm < bm ? -1 : 1;
            G().Frames(1);
            if (IsTrue(F().global[g::player_isDead][0])) return "the player died before the stomp";
            if (jumped && m_jumpFor == 0 && IsTrue(F().Of(P())[onGround]) && V(b, hp) == 3) return "the jump missed";
        }
        IO_OnKeyUp(kJump, 0);
        if (V(b, hp) == 3) return "no stomp came down on the boss";
        facing = V(b, object_Direction);
        return V(b, isAngry) == 1 ? "" : "the hit did not start the charge";
    }
    int m_jumpFor = 0;
};

// The stomp on the front half, facing the player, and the one on the back
// half, past the boss's middle: the charge sets off away from the player's
// side of the boss's middle each time (back the way the boss came, or on
// ahead).
TEST_F(Boss2Box, AStompOnEitherHalfSendsTheChargeAwayFromThePlayer) {
    for (const bool backHalf : {false, true}) {
        SCOPED_TRACE(backHalf ? "on the back half" : "on the front half");
        ASSERT_EQ(IntoTheFight(), "") << Where();
        double side = 0, aimed = 0, facing = 0;
        ASSERT_EQ(StompOn(backHalf, side, aimed, facing), "") << Where();
        ASSERT_EQ(side, aimed) << "the stomp came down on the other half" << Where();
        EXPECT_EQ(facing, -side) << "the charge set off toward the player's side of the boss" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

// The walking boss stops at the arena's right line and turns on the spot:
// its box stands where the boss stopped through the whole turn, not a box's
// width back toward the arena.
TEST_F(Boss2Box, TheWalkingBossTurnsAtTheWallWhereItStopped) {
    ASSERT_EQ(IntoTheFight(), "") << Where();
    const Val b = Boss();
    ASSERT_TRUE(Until([&] { return V(b, isTurning) != 0; }, kTurnFrames)) << "the boss never turned" << Where();
    const double stoppedAt = MidX(b), facing = V(b, object_Direction);
    double farthest = 0;
    const bool turned = Until([&] {
        farthest = std::max(farthest, std::abs(MidX(b) - stoppedAt));
        return V(b, isTurning) == 0;
    }, kTurnFrames);
    ASSERT_TRUE(turned) << "the turn never ended" << Where();
    EXPECT_EQ(V(b, object_Direction), -facing) << "the boss did not turn" << Where();
    EXPECT_LE(farthest, 0.5) << "the boss's box moved in its turn" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

