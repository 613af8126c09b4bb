// Two players roaming free, each on a column of the keyboard, played by key
// presses alone. In stage 29 the first jumps onto the trapdoor with its
// piggyback and tag keys pressed in mid-air and held, so both lock; the
// turtle's ground pound onto the trapdoor pauses the whole game, and the held
// keys' locks and counts are dropped then. In the first stage both attack at
// once, out of each other's reach: neither bounces off the other. In stage
// 30 the turtle's ground pound pressed as its jump meets the climbable
// ceiling waits instead, and the turtle takes hold of the ceiling. In stage
// 27 a player left of the view, walking on out of it, has each step undone.
// In stage 13's secret-exit room the goal one of them falls onto warps its
// partner to it; in the first stage a partner thrown back and left behind
// the view is pushed back towards it. In stage 23's second bonus room a
// player sliding down the long slippery slope from the climbable's top is
// warped to its partner after a second of slipping.
// In stage 29's first bonus room a strike made while the partner hangs
// from a hook keeps the striker off the hooks a while.
// On a file whose settings link the characters' souls, in stage 13 a
// taptap knocked away by the second player kills the first in its way and,
// while the first lies dead, takes the coins beyond for the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88, kTagTeam = 67;
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondDown = 83, kSecondJump = 75, kSecondAttack = 74;
// The taptap knocked away by a player.
constexpr double kKnockedAway = 9999;
constexpr int kWalkFrames = 600, kMoveFrames = 120;

class FreeRoam : public gametest::PairWalk {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kPiggyback, kTagTeam, kSecondLeft, kSecondRight, kSecondDown,
                        kSecondJump, kSecondAttack}) {
            IO_OnKeyUp(key, 0);
        }
        PairWalk::TearDown();
    }
};

}  // namespace

// The first player jumps onto the trapdoor's right half, pressing X and C
// in mid-air and holding them: a press in the air takes no partner and warps
// to none, and held past its window each key locks. The turtle then jumps up
// beside it and ground-pounds onto the trapdoor, which pauses the whole
// game; in those frames the held keys' locks and counts are dropped, though
// both keys are still held.
TEST_F(FreeRoam, TheLocksOfKeysHeldAreDroppedWhileTheWholeGameIsPaused) {
    BothRoamingIn(a::s29);
    if (HasFatalFailure()) return;
    const Val walker = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    ASSERT_TRUE(Exists(a::oTrapdoor)) << "the stage holds no trapdoor";
    const Val door = First(a::oTrapdoor);
    const double doorLeft = V(door, bbox_left), doorRight = V(door, bbox_right), doorTop = V(door, bbox_top);

    ASSERT_TRUE(WalkOnTo(walker, kRight, kJump, doorLeft - 40, 2 * kWalkFrames)) << "the first never came near" << At(walker);
    ASSERT_TRUE(Until([&] { return V(walker, speed_H) == 0; }, kMoveFrames)) << At(walker);
    const double target = doorRight - 14;
    IO_OnKeyDown(kJump, 0, false);
    int frame = 0;
    bool pressedAloft = false;
    const bool landed = Until([&] {
        ++frame;
        if (frame == 2) {
            pressedAloft = !OnGround(walker);
            IO_OnKeyDown(kTagTeam, 0, false);
            IO_OnKeyDown(kPiggyback, 0, false);
        }
        if (frame == 14) IO_OnKeyUp(kJump, 0);
        if (frame > 4 && OnGround(walker)) return true;
        const double left = V(walker, bbox_left);
        if (left < target - 1) IO_OnKeyDown(kRight, 0, false); else IO_OnKeyUp(kRight, 0);
        if (left > target + 1) IO_OnKeyDown(kLeft, 0, false); else IO_OnKeyUp(kLeft, 0);
        return false;
    }, kMoveFrames);
    for (int key : {kJump, kLeft, kRight}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(landed) << At(walker);
    ASSERT_TRUE(pressedAloft) << "the keys were pressed on the ground";
    G().Frames(20);
    ASSERT_NEAR(V(walker, bbox_bottom), doorTop, 1) << "the first does not stand on the trapdoor " << At(walker);
    EXPECT_EQ(V(walker, hold_TagTeam_Lock), 1) << "the held tag key did not lock";
    EXPECT_EQ(V(walker, hold_Piggyback_Lock), 1) << "the held piggyback key did not lock";

    ASSERT_TRUE(WalkOnTo(turtle, kSecondRight, kSecondJump, doorLeft - 48, 2 * kWalkFrames)) << "the turtle never came near" << At(turtle);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) == 0; }, kMoveFrames)) << At(turtle);
    ASSERT_EQ(V(walker, hold_TagTeam_Lock), 1) << "the tag key's lock went before the pause";
    ASSERT_EQ(V(walker, hold_Piggyback_Lock), 1) << "the piggyback key's lock went before the pause";
    IO_OnKeyDown(kSecondRight, 0, false);
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool over = Until([&] {
        if (V(turtle, bbox_left) >= doorLeft - 6) IO_OnKeyUp(kSecondRight, 0);
        return V(turtle, bbox_left) >= doorLeft - 4 && V(turtle, bbox_bottom) < doorTop - 4 && V(turtle, speed_V) > -1;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondRight, 0);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(over) << "the turtle's jump never got above the trapdoor " << At(turtle);
    IO_OnKeyDown(kSecondDown, 0, false);
    bool paused = false;
    const bool dropped = Until([&] {
        paused = paused || IsTrue(F().global[g::pause_All]);
        return paused && V(walker, hold_TagTeam_Lock) == 0 && V(walker, hold_Piggyback_Lock) == 0;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondDown, 0);
    ASSERT_TRUE(paused) << "the pound onto the trapdoor never paused the game " << At(turtle);
    EXPECT_TRUE(dropped) << "the held keys stayed locked through the pause: tag "
                         << V(walker, hold_TagTeam_Lock) << ", piggyback " << V(walker, hold_Piggyback_Lock);
    EXPECT_EQ(V(walker, buffer_TagTeam), 0) << "the tag key's count was kept";
    EXPECT_EQ(V(walker, buffer_Piggyback), 0) << "the piggyback key's count was kept";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the first stage the first player walks on ahead of the turtle, well out
// of its reach; then both press attack on the same frame. Each attack goes
// its own way to its end: neither player is bounced off, as two attacks
// that meet would be.
TEST_F(FreeRoam, TwoAttacksMadeOutOfEachOthersReachDoNotClash) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val one = One(), two = Two();
    ASSERT_TRUE(IsTrue(F().Of(two)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    const double start = V(two, x);
    IO_OnKeyDown(kRight, 0, false);
    const bool ahead = Until([&] { return V(one, x) > start + 100; }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(ahead) << "the first never walked on ahead " << At(one);
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_GT(V(one, bbox_left) - V(two, bbox_right), 2 * V(one, object_Width)) << At(one) << " / " << At(two);
    IO_OnKeyDown(kAttack, 0, false);
    IO_OnKeyDown(kSecondAttack, 0, false);
    bool together = false, bounced = false;
    int frame = 0;
    const bool ended = Until([&] {
        if (++frame == 5) {
            IO_OnKeyUp(kAttack, 0);
            IO_OnKeyUp(kSecondAttack, 0);
        }
        together = together || (V(one, baseState) == 1 && V(two, baseState) == 1);
        bounced = bounced || V(one, collisionPause) != 0 || V(two, collisionPause) != 0;
        return together && V(one, baseState) != 1 && V(two, baseState) != 1;
    }, kMoveFrames);
    ASSERT_TRUE(together) << "the two never attacked at once " << At(one) << " / " << At(two);
    ASSERT_TRUE(ended) << "the attacks never ended " << At(one) << " / " << At(two);
    EXPECT_FALSE(bounced) << "attacks made apart bounced the players off each other";
    EXPECT_GT(V(one, x), start + 100) << "the first was thrown back " << At(one);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 30 the turtle walks under the climbable ceiling hung over the
// floor past the pole and jumps straight up. Down (its ground pound) is
// pressed on the frame its jump's next step reaches the ceiling: the press
// only waits in the buffer, no ground pound starts, and the turtle takes
// hold of the ceiling and hangs from it.
TEST_F(FreeRoam, AGroundPoundPressedAsTheJumpMeetsAClimbableWaitsAndTheTurtleHangsOn) {
    BothRoamingIn(a::s30);
    if (HasFatalFailure()) return;
    const Val turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle])) << "the second player is not the turtle";
    ASSERT_TRUE(Exists(a::kClimbBlocker)) << "the stage holds no climbable ceiling";
    const Val ceiling = First(a::kClimbBlocker);
    const double under = (V(ceiling, bbox_left) + V(ceiling, bbox_right)) / 2;
    ASSERT_TRUE(WalkOnTo(turtle, kSecondRight, kSecondJump, under, 2 * kWalkFrames)) << "the turtle never came under it" << At(turtle);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) == 0; }, kMoveFrames)) << At(turtle);
    ASSERT_LT(V(turtle, bbox_right), V(ceiling, bbox_right)) << "the turtle walked past the ceiling " << At(turtle);
    IO_OnKeyDown(kSecondJump, 0, false);
    const double ceilingBottom = V(ceiling, bbox_bottom);
    const bool meets = Until([&] {
        return V(turtle, speed_V) < 0 && V(turtle, bbox_top) + V(turtle, speed_V) <= ceilingBottom;
    }, kMoveFrames);
    ASSERT_TRUE(meets) << "the jump never reached the ceiling " << At(turtle);
    ASSERT_NE(V(turtle, baseState), 21) << "the turtle pounded before the press";
    IO_OnKeyDown(kSecondDown, 0, false);
    G().Frames(1);
    EXPECT_EQ(V(turtle, buffer_GroundPound), 4) << "the press was not kept waiting " << At(turtle);
    bool pounded = false;
    const bool hangs = Until([&] {
        pounded = pounded || V(turtle, baseState) == 21;
        return V(turtle, state) == 11;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondDown, 0);
    IO_OnKeyUp(kSecondJump, 0);
    EXPECT_FALSE(pounded) << "a ground pound started under the climbable ceiling";
    EXPECT_TRUE(hangs) << "the turtle did not take hold of the ceiling " << At(turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27, both roaming free: the second player walks left into the tall
// one-way slope left of the start, which it can stand in, and stops there;
// the first walks on right until the view has left the second behind. The
// second, still touching the slope and left of the view, walks on left, out
// of it: each step is undone, so it stays where it stands, and nothing else
// of the pass runs, so no edge stop resets its walk, whose speed builds.
TEST_F(FreeRoam, APlayerLeftOfTheViewWalkingOnOutOfItHasEachStepUndone) {
    constexpr double kHeldFrames = 20;
    BothRoamingIn(a::s27);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    const Val slope = Find(a::oOneWay_T_Slope, [&](const Val& s) { return V(s, bbox_bottom) - V(s, bbox_top) > 20; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, slope))) << "the stage holds no tall one-way slope";
    IO_OnKeyDown(kSecondLeft, 0, false);
    const bool in = Until([&] { return V(two, bbox_left) <= V(slope, bbox_left) + 4; }, kMoveFrames);
    IO_OnKeyUp(kSecondLeft, 0);
    ASSERT_TRUE(in) << "the second never walked into the slope " << At(two);
    ASSERT_TRUE(Until([&] { return V(two, speed_H) == 0 && OnGround(two); }, kMoveFrames)) << At(two);
    ASSERT_TRUE(Overlaps(two, slope)) << "the second stopped out of the slope " << At(two);
    const auto viewX = [&] { return ToReal(F().global[g::view_X]); };
    IO_OnKeyDown(kRight, 0, false);
    const bool behind = Until([&] { return viewX() > V(two, x) + 4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(behind) << "the view never left the second behind; view at " << viewX() << Where();
    const double heldX = V(two, x);
    IO_OnKeyDown(kSecondLeft, 0, false);
    double slowest = 0;
    for (int n = 0; n < kHeldFrames; ++n) {
        G().Frames(1);
        EXPECT_EQ(V(two, x), heldX) << "a step out of the view was made, frame " << n << " " << At(two);
        slowest = std::min(slowest, V(two, speed_H));
    }
    IO_OnKeyUp(kSecondLeft, 0);
    EXPECT_LT(slowest, -1) << "the walk was reset: an edge stop ran " << At(two);
    EXPECT_LT(V(two, x), viewX()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's secret-exit room drops the two roaming players onto its goal.
// The first of them to come down on the spring takes the goal, and its
// partner, still coming down beside it, is warped to it at once: held still
// in the warp, it is brought to the lander before the goal launches them.
TEST_F(FreeRoam, ThePartnerOfThePlayerWhoTakesTheGoalIsWarpedToIt) {
    constexpr double kWarping = 40;
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_TRUE(G().Enter(a::s13x)) << Where();
    ASSERT_TRUE(Exists(a::oGoal_Spring)) << "the room holds no goal";
    const Val spring = First(a::oGoal_Spring);
    bool warpedEarlier = false;
    const bool taken = Until([&] {
        if (V(spring, isActive) != 0) return true;
        warpedEarlier = warpedEarlier || V(One(), state) == kWarping || V(Two(), state) == kWarping;
        return false;
    }, kMoveFrames);
    ASSERT_TRUE(taken) << "the fall never took the goal: " << At(One()) << " / " << At(Two());
    EXPECT_FALSE(warpedEarlier) << "a player was warped before the goal was taken";
    const bool oneWarps = V(One(), state) == kWarping, twoWarps = V(Two(), state) == kWarping;
    EXPECT_NE(oneWarps, twoWarps) << "not the one partner warped: " << At(One()) << " / " << At(Two());
    const Val partner = twoWarps ? Two() : One();
    EXPECT_EQ(V(partner, warpDelay), 30) << "the partner's warp is not the full one";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the first stage the first player, facing back towards the start, takes
// the turtle up on its back and throws it that way, then runs on ahead. The
// view follows the runner and leaves the thrown turtle behind: where its
// slide comes to rest it lies left of the view, and it is pushed back along
// the floor towards the view at once, not left lying there.
TEST_F(FreeRoam, AThrownPartnerLeftBehindTheViewIsPushedBackTowardsIt) {
    constexpr double kThrownPose = 54, kPush = 4.35;
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val runner = One(), turtle = Two();
    // Turned back, the turtle taken up and thrown back.
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kLeft, 0);
    IO_OnKeyDown(kPiggyback, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kPiggyback, 0);
    ASSERT_TRUE(Until([&] { return V(turtle, isCompanion) == 1 && V(runner, baseState) == 26; }, kMoveFrames))
        << "X did not take the turtle up " << At(runner) << " / " << At(turtle);
    G().Frames(30);
    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < -1; }, 30)) << "Z did not throw the turtle back " << At(turtle);
    // On ahead, until the thrown turtle is pushed.
    IO_OnKeyDown(kRight, 0, false);
    double before = 0, viewLeft = 0;
    const bool pushed = Until([&] {
        if (V(turtle, speed_H) == kPush) return true;
        before = V(turtle, x);
        viewLeft = ToReal(F().global[g::view_X]);
        return false;
    }, 2 * kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(pushed) << "the thrown turtle was never pushed " << At(turtle) << ", the view from "
                        << ToReal(F().global[g::view_X]);
    EXPECT_LT(before, viewLeft) << "the turtle was pushed while in the view";
    EXPECT_EQ(V(turtle, object_Sprite), kThrownPose) << "the pushed turtle is not in its thrown pose";
    EXPECT_EQ(V(turtle, throw_Timer), 0) << "the push kept the thrown turtle's count";
    EXPECT_EQ(V(turtle, isExposed), 0) << "the pushed turtle lies exposed";
    G().Frames(10);
    EXPECT_GT(V(turtle, x), before + 20) << "the turtle did not slide back towards the view " << At(turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23's second bonus room, all ice, both roaming free. The first player
// climbs the tall climbable right of the start to its middle and holds on
// there; the turtle climbs past it to the top and jumps off to the right onto
// the long slippery slope beside it. The turtle slides down the slope a block
// a frame, never standing; its partner, holding on above it, is not flown
// after it. After a second of slipping the turtle is warped to its partner,
// before it has come down to the slope's foot.
TEST_F(FreeRoam, APlayerSlippingDownASlopeForASecondIsWarpedToItsPartner) {
    constexpr int kUp = 38, kSecondUp = 87;
    constexpr double kClimbing = 12, kWarping = 40, kSlipLimit = 60;
    BothRoamingIn(a::s23b2);
    if (HasFatalFailure()) return;
    const Val holder = One(), turtle = Two();
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the room holds no climbable";
    ASSERT_TRUE(Exists(a::oSlippery_Slope)) << "the room holds no slippery slope";
    const Val climbable = First(a::kClimbableVertical);
    const double middle = (V(climbable, bbox_top) + V(climbable, bbox_bottom)) / 2;
    double foot = 0;
    const Val slope = Obj(a::oSlippery_Slope);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, slope))); k < n; ++k) {
        foot = std::max(foot, V(F().Call(fn::instance_find, slope, k), bbox_right));
    }
    // A walk up to the climbable on the given keys, a jump onto it and a climb
    // until the climber's top is at or over to, or it stops climbing.
    const auto climb = [&](const Val& who, int right, int jump, int up, double to) {
        IO_OnKeyDown(right, 0, false);
        const bool near = Until([&] { return V(who, bbox_right) >= V(climbable, bbox_left) - 12; }, kWalkFrames);
        IO_OnKeyUp(right, 0);
        if (!near) return false;
        IO_OnKeyDown(jump, 0, false);
        const bool holds = Until([&] { return V(who, state) == kClimbing; }, kMoveFrames);
        IO_OnKeyUp(jump, 0);
        if (!holds) return false;
        IO_OnKeyDown(up, 0, false);
        double last = V(who, y);
        int still = 0;
        Until([&] {
            still = V(who, y) == last ? still + 1 : 0;
            last = V(who, y);
            return V(who, bbox_top) <= to || still >= 5;
        }, 4 * kMoveFrames);
        IO_OnKeyUp(up, 0);
        G().Frames(10);
        return V(who, state) == kClimbing;
    };
    ASSERT_TRUE(climb(holder, kRight, kJump, kUp, middle)) << "the first did not climb to the middle " << At(holder);
    ASSERT_LT(V(holder, bbox_top), middle + 8) << At(holder);
    ASSERT_TRUE(climb(turtle, kSecondRight, kSecondJump, kSecondUp, 0)) << "the turtle did not climb " << At(turtle);
    ASSERT_LT(V(turtle, bbox_top), V(climbable, bbox_top) + 8) << "the turtle stopped short of the top " << At(turtle);
    ASSERT_EQ(V(holder, state), kClimbing) << "the first let go of the climbable " << At(holder);

    // Off to the right, onto the slope, and down it.
    IO_OnKeyDown(kSecondRight, 0, false);
    IO_OnKeyDown(kSecondJump, 0, false);
    double slipped = 0, lowest = 0;
    bool stood = false;
    int frame = 0;
    const bool warped = Until([&] {
        if (++frame == 8) IO_OnKeyUp(kSecondJump, 0);
        if (frame == 12) IO_OnKeyUp(kSecondRight, 0);
        if (V(turtle, state) == kWarping) return true;
        slipped = std::max(slipped, V(turtle, slipping_Duration));
        lowest = std::max(lowest, V(turtle, bbox_bottom));
        stood = stood || (frame > 2 && OnGround(turtle));
        return false;
    }, 3 * kMoveFrames);
    IO_OnKeyUp(kSecondJump, 0);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(warped) << "the slide never warped the turtle; it slipped " << slipped << " frames " << At(turtle);
    EXPECT_FALSE(stood) << "the turtle stood before the warp " << At(turtle);
    EXPECT_EQ(slipped, kSlipLimit) << "the warp did not come after a second of slipping";
    EXPECT_EQ(V(turtle, slipping_Duration), 0) << "the warp kept the slip count";
    EXPECT_LT(V(turtle, bbox_right), foot) << "the turtle had slid to the slope's foot " << At(turtle);
    EXPECT_EQ(V(holder, state), kClimbing) << "the partner left the climbable " << At(holder);
    ASSERT_TRUE(Until([&] { return V(turtle, state) != kWarping; }, 2 * kMoveFrames)) << "the warp never ended " << At(turtle);
    EXPECT_LT(std::abs(V(turtle, y) - V(holder, y)), 32) << "the warp did not bring the turtle to its partner " << At(turtle) << " / " << At(holder);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 29's first bonus room the first player walks back to the crate
// by the left wall while the second walks on below the dropping hook and
// jumps up to it. With the second held there, the first, never on a hook
// itself, attacks the crate: its strike marks it as just off a hook, for
// its partner hangs from one, so no hook takes it for the next 15 frames.
TEST_F(FreeRoam, AStrikeWhileThePartnerHangsFromAHookKeepsTheStrikerOffTheHooks) {
    BothRoamingIn(a::s29b1);
    if (HasFatalFailure()) return;
    const Val one = One(), two = Two();
    ASSERT_TRUE(Exists(a::pCrate)) << "no crate by the left wall";
    const Val crate = First(a::pCrate);
    IO_OnKeyDown(kLeft, 0, false);
    const bool near = Until([&] { return V(one, bbox_left) <= V(crate, bbox_right) + 12; }, kMoveFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(near) << "the first never came up to the crate" << At(one);
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && OnGround(one); }, kMoveFrames)) << At(one);

    // The second on its own keys to below the dropping hook (the run slides
    // on a little once let go), then up to it.
    Val hook(-4.0);
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool below = Until([&] {
        for (const Val& g : All(a::oGrabba)) {
            if (ToReal(hook) < 0 && IsTrue(F().Of(g)[isDrop])) hook = g;
        }
        return ToReal(hook) >= 0 && V(two, bbox_left) >= V(hook, bbox_left) - 14;
    }, kWalkFrames);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(below) << "the second never came below the dropping hook" << At(two);
    G().Frames(20);
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool held = Until([&] { return V(two, baseState) == 19; }, 60);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(held) << "the hook never took the second" << At(two);
    ASSERT_EQ(V(one, wasImpacting), 0);

    IO_OnKeyDown(kAttack, 0, false);
    const bool struck = Until([&] { return V(one, wasImpacting) > 0 || !IsTrue(F().Call(fn::instance_exists, crate)); },
                              20);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(struck) << "the attack never struck the crate" << At(one);
    EXPECT_EQ(V(two, baseState), 19) << "the second had left the hook";
    EXPECT_NE(V(one, baseState), 19);
    EXPECT_EQ(V(one, wasHook), 0) << "the first was itself just off a hook";
    EXPECT_EQ(V(one, wasImpacting), 15) << "the strike did not keep the striker off the hooks";
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, crate)); }, 20)) << "the crate stood";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file whose settings link the two characters' souls (so that a hit
// kills), both roam free in stage 13. The first jumps over the taptap
// walking towards them and waits short of the two coins beyond; the second
// waits behind, jumps onto the taptap and knocks it away ahead with the
// bounce. The knocked taptap kills the first in its way and flies on
// through the coins while the first lies dead: with no player credited on
// the coins and the first player dead, it takes them for the second.
TEST_F(FreeRoam, ATaptapKnockedThroughTheCoinsWhileTheFirstPlayerLiesDeadTakesThemForTheSecond) {
    constexpr double kWaitLeftOfTheWarps = 420, kShortOfTheCoins = 636;
    constexpr int kJumpGap = 24, kOverGap = 24;
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}}), R"([{"assist_SoulLink":1}])"), "") << Where();
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    G().Frames(60);
    ASSERT_TRUE(BothAlive()) << Where();
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val one = One(), two = Two();
    const Val taptap = First(a::oTaptap);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, taptap))) << "stage 13 holds no taptap";
    std::vector<Val> coins;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oCoin)))); k < n; ++k) {
        const Val coin = F().Call(fn::instance_find, Obj(a::oCoin), k);
        if (V(coin, object_index) == a::oCoin && V(coin, x) > V(taptap, x)) coins.push_back(coin);
    }
    ASSERT_EQ(coins.size(), 2u) << "no coins beyond the taptap";
    const auto alive = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };

    // The first walks up to the taptap and jumps over it, the second
    // following as far as the left of the warps hanging over the floor.
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kSecondRight, 0, false);
    const auto secondWaits = [&] {
        if (V(two, x) >= kWaitLeftOfTheWarps) IO_OnKeyUp(kSecondRight, 0);
    };
    ASSERT_TRUE(Until([&] {
        secondWaits();
        return V(taptap, bbox_left) - V(one, bbox_right) < kOverGap;
    }, kWalkFrames)) << "the taptap never came " << At(one);
    IO_OnKeyDown(kJump, 0, false);
    // The first lands beyond and stops short of the coins; the second jumps
    // onto the taptap as it comes, and the bounce knocks it away.
    bool jumped = false;
    const bool knocked = Until([&] {
        secondWaits();
        if (V(one, x) >= kShortOfTheCoins) IO_OnKeyUp(kRight, 0);
        if (OnGround(one) && V(one, bbox_left) > V(taptap, bbox_right)) IO_OnKeyUp(kJump, 0);
        if (!jumped && V(taptap, bbox_left) - V(two, bbox_right) < kJumpGap) {
            IO_OnKeyUp(kSecondRight, 0);
            IO_OnKeyDown(kSecondJump, 0, false);
            jumped = true;
        }
        return V(taptap, isActive) == kKnockedAway || IsTrue(F().Of(one)[isDead]) || IsTrue(F().Of(two)[isDead]);
    }, 2 * kWalkFrames);
    for (int key : {kRight, kJump, kSecondRight, kSecondJump}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(knocked && V(taptap, isActive) == kKnockedAway) << "the taptap was not knocked away " << At(two);
    ASSERT_FALSE(IsTrue(F().Of(one)[isDead]) || IsTrue(F().Of(two)[isDead])) << "a player died before the knock";
    ASSERT_GT(V(one, bbox_left), V(taptap, bbox_right)) << "the first is not in the taptap's way " << At(one);
    ASSERT_LT(V(one, bbox_right), V(coins[0], bbox_left)) << "the first stands on the coins " << At(one);

    // The taptap kills the first in its way and takes the coins after.
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(one)[isDead]); }, kMoveFrames)) << "the taptap never met the first";
    EXPECT_TRUE(alive(coins[0]) && alive(coins[1])) << "a coin went before the first died";
    bool firstDeadSecondAlive = true;
    const bool taken = Until([&] {
        firstDeadSecondAlive = firstDeadSecondAlive && IsTrue(F().Of(one)[isDead]) && !IsTrue(F().Of(two)[isDead]);
        return !alive(coins[0]) && !alive(coins[1]);
    }, kMoveFrames);
    EXPECT_TRUE(taken) << "the taptap did not take the coins; it is at " << V(taptap, x) << Where();
    EXPECT_TRUE(firstDeadSecondAlive) << "the first came back or the second died before the coins were taken";
    EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the second is no longer a player";
    EXPECT_EQ(G().Errors(m_errors), "");
}
