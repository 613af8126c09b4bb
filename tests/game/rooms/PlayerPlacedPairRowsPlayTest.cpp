// Two players roaming free, each on its own keyboard column, in stage
// 29b1 under its row of hooks. The duck carries the turtle, jumps by the
// second hook and throws the turtle right at it: the shell hangs from the
// hook, still thrown, and stands still there. Thrown from between the first
// two hooks, with the duck drifting left into the first as the throw lets
// go, the shell meets the second while its thrower hangs: the turtle's
// player is handed its own control and takes hold of that hook itself.
// The duck still counts as throwing after that, and the turtle's pound
// through the trapdoor past the third hook keeps the pound's own fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
// The second player's keys.
constexpr int kSecondRight = 68, kSecondJump = 75, kSecondDown = 83;
constexpr int kWalkFrames = 700, kMoveFrames = 120;
// Carrying the partner, the throw's own pose, hanging from a hook.
constexpr double kCarrying = 26, kThrowing = 31, kOnHook = 19;

class PlacedPairRows : public gametest::PairWalk {
protected:
    // The duck, carrying the turtle, walked right until its box's left edge
    // comes to x (standing), then up
    // from there with the throw right pressed 10 frames into the jump; the
    // keys are let go once the throw's own pose has let go of the shell.
    void CarryToAndThrowUp(double to) {
        const Val duck = One();
        G().Frames(20);
        IO_OnKeyDown(kPiggyback, 0, false);
        const bool carrying = Until([&] { return V(duck, baseState) == kCarrying; }, kMoveFrames);
        G().Frames(30);
        IO_OnKeyUp(kPiggyback, 0);
        ASSERT_TRUE(carrying) << "the duck did not take the turtle up" << Show(duck);
        IO_OnKeyDown(kRight, 0, false);
        const bool there = Until([&] { return V(duck, bbox_left) >= to; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(there) << "the walk never came under the hooks" << Show(duck);
        ASSERT_TRUE(Until([&] { return V(duck, speed_H) == 0; }, kMoveFrames)) << Show(duck);
        ASSERT_EQ(V(duck, baseState), kCarrying) << "a hook took the carrier" << Show(duck);
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(10);
        IO_OnKeyDown(kAttack, 0, false);
        G().Frames(2);
        IO_OnKeyUp(kAttack, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(Until([&] { return V(duck, state) == kThrowing; }, 5)) << "no throw" << Show(duck);
        ASSERT_TRUE(Until([&] { return V(duck, state) != kThrowing; }, 30)) << "the throw never let go" << Show(duck);
        ASSERT_GT(V(duck, substate_THROW_PLAYER), 0);
    }
    // The throw from between the first two hooks, the duck then drifting
    // left into the first and hanging from it, still throwing.
    void ThrowAndHangBetweenTheFirstHooks() {
        const Val duck = One();
        CarryToAndThrowUp(244);
        if (HasFatalFailure()) return;
        IO_OnKeyDown(kLeft, 0, false);
        const bool hanging = Until([&] { return V(duck, baseState) == kOnHook; }, 30);
        IO_OnKeyUp(kLeft, 0);
        ASSERT_TRUE(hanging) << "the duck never hung from the first hook" << Show(duck);
    }
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kPiggyback, kSecondRight, kSecondJump, kSecondDown}) IO_OnKeyUp(key, 0);
        PairWalk::TearDown();
    }
    std::string Show(const Val& who) {
        return " " + std::to_string(V(who, x)) + "," + std::to_string(V(who, y)) + " state " +
               std::to_string(V(who, state)) + " player " + std::to_string(V(who, isPlayer)) + " companion " +
               std::to_string(V(who, isCompanion));
    }
    // The hook whose box holds the instance's centre, or -4.
    Val HookAt(const Val& who) {
        const double cx = (V(who, bbox_left) + V(who, bbox_right)) / 2;
        for (const Val& h : All(a::oGrabba)) {
            if (cx >= V(h, bbox_left) - 1 && cx <= V(h, bbox_right) + 1) return h;
        }
        return Val(-4.0);
    }
};

}  // namespace

// The shell thrown from beside the second hook is caught by it: it hangs
// there as the duck's thrown shell, held still (no speed either way) while
// the duck comes down beside it.
TEST_F(PlacedPairRows, AThrownShellHangsStillFromTheHookItMeets) {
    ASSERT_EQ(BothRoamIn(a::s29b1), "") << Where();
    const Val duck = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(turtle)[isTurtle])) << "the first is not the duck";
    CarryToAndThrowUp(262);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == kOnHook; }, 10)) << "the shell met no hook" << Show(turtle);
    const Val hook = HookAt(turtle);
    ASSERT_GE(ToReal(hook), 0) << "the shell hangs from no hook" << Show(turtle);
    EXPECT_GT(V(hook, x), V(duck, x)) << "the shell hangs from a hook behind the duck";
    int held = 0;
    for (; held < 12 && V(turtle, baseState) == kOnHook; ++held) {
        EXPECT_EQ(V(turtle, speed_H), 0) << "frame " << held << Show(turtle);
        EXPECT_EQ(V(turtle, speed_V), 0) << "frame " << held << Show(turtle);
        EXPECT_GT(V(duck, substate_THROW_PLAYER), 0) << "the throw ended on the hook";
        EXPECT_TRUE(IsTrue(F().Of(turtle)[isCompanion]) && !IsTrue(F().Of(turtle)[isPlayer]))
            << "the shell on the hook left the duck" << Show(turtle);
        EXPECT_NE(V(duck, baseState), kOnHook) << "the duck hangs too";
        G().Frames(1);
    }
    EXPECT_GE(held, 10) << "the hook let the shell go at once";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Thrown from between the first two hooks, the shell flies on at the
// second while the duck, left held as the throw lets go, drifts into the
// first and hangs from it, still throwing. In the frame the duck hangs the
// shell meets the second hook: the turtle's player gets its own control and
// takes hold of that hook itself, no longer the duck's companion.
TEST_F(PlacedPairRows, AShellMeetingAHookWhileItsThrowerHangsHandsTheTurtleItsControl) {
    ASSERT_EQ(BothRoamIn(a::s29b1), "") << Where();
    const Val duck = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(turtle)[isTurtle])) << "the first is not the duck";
    ASSERT_GE(All(a::oGrabba).size(), 2u) << "the room holds no row of hooks";
    ThrowAndHangBetweenTheFirstHooks();
    if (HasFatalFailure()) return;
    const Val duckHook = HookAt(duck);
    ASSERT_GE(ToReal(duckHook), 0) << "the duck hangs from no hook" << Show(duck);
    EXPECT_GT(V(duck, substate_THROW_PLAYER), 0) << "the hook ended the throw" << Show(duck);

    // The turtle has its control from the frame the duck hangs; it takes
    // hold of the second hook itself as a player.
    EXPECT_TRUE(IsTrue(F().Of(turtle)[isPlayer])) << "the shell met the hook and stayed the duck's companion" << Show(turtle);
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == kOnHook; }, 10))
        << "the turtle did not take hold of the hook" << Show(turtle);
    const Val turtleHook = HookAt(turtle);
    ASSERT_GE(ToReal(turtleHook), 0) << "the turtle hangs from no hook" << Show(turtle);
    EXPECT_NE(ToReal(turtleHook), ToReal(duckHook)) << "both hang from one hook";
    EXPECT_GT(V(turtleHook, x), V(duckHook, x)) << "the turtle is not on the hook the shell was thrown at";
    EXPECT_TRUE(IsTrue(F().Of(turtle)[isPlayer]));
    EXPECT_FALSE(IsTrue(F().Of(turtle)[isCompanion])) << "the turtle still follows the duck" << Show(turtle);
    EXPECT_EQ(V(duck, baseState), kOnHook) << "the duck let go of its hook" << Show(duck);
    EXPECT_TRUE(IsTrue(F().Of(duck)[isPlayer]));
    EXPECT_EQ(G().Errors(m_errors), "");
}


// After that hand-off the duck still counts as throwing, on the floor
// under its hook: the turtle, with its own control, drops from its hook,
// walks on to the trapdoor past the third hook, jumps above it and
// ground-pounds. The trapdoor swings open under the pound, which goes on
// through it at the pound's own fall, not at the plain fall a pound through
// a trapdoor takes, and comes down on the floor.
TEST_F(PlacedPairRows, APoundThroughATrapdoorWhileThePartnerStillThrowsKeepsThePoundsFall) {
    ASSERT_EQ(BothRoamIn(a::s29b1), "") << Where();
    const Val duck = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(duck)[isDuck]) && IsTrue(F().Of(turtle)[isTurtle])) << "the first is not the duck";
    const std::vector<Val> doors = All(a::oTrapdoor);
    ASSERT_EQ(doors.size(), 1u) << "the room holds no trapdoor";
    const Val door = doors[0];
    const double doorX = V(door, x) + 16, doorTop = V(door, bbox_top);
    ThrowAndHangBetweenTheFirstHooks();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == kOnHook && IsTrue(F().Of(turtle)[isPlayer]); }, 10))
        << "the turtle did not take hold of the hook as a player" << Show(turtle);

    // Down off the hook, then on to the trapdoor.
    IO_OnKeyDown(kSecondDown, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kSecondDown, 0);
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool near = Until([&] { return V(turtle, x) >= doorX - 40 && OnGround(turtle); }, kWalkFrames);
    ASSERT_TRUE(near) << "the turtle never came near the trapdoor" << Show(turtle);
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool over = Until([&] {
        if (V(turtle, x) >= doorX - 4) IO_OnKeyUp(kSecondRight, 0);
        return V(turtle, x) >= doorX - 4 && V(turtle, bbox_bottom) < doorTop - 6;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(over) << "the jump never got above the trapdoor" << Show(turtle);
    // Down pressed again each frame until the pound takes it.
    const bool pound = Until([&] {
        IO_OnKeyDown(kSecondDown, 0, false);
        return V(turtle, baseState) == 21;
    }, 10);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(pound) << "no ground pound" << Show(turtle);
    // The pound's fall, the frame before it meets the trapdoor.
    double fall = 0, pull = 0;
    const bool open = Until([&] {
        if (V(door, sprite_index) == a::kSpriteTrapdoorOpen) return true;
        fall = V(turtle, speed_V);
        pull = V(turtle, gravity_Strength);
        return false;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondDown, 0);
    ASSERT_TRUE(open) << "the pound did not swing the trapdoor open" << Show(turtle);
    EXPECT_GT(V(duck, substate_THROW_PLAYER), 0) << "the duck no longer counts as throwing" << Show(duck);
    EXPECT_GT(pull, ToReal(F().global[g::gravity])) << "the pound fell at the plain pull" << Show(turtle);
    EXPECT_EQ(V(turtle, gravity_Strength), pull) << "the trapdoor gave the pound the plain pull" << Show(turtle);
    EXPECT_EQ(V(turtle, speed_V), fall) << "the trapdoor gave the pound the plain fall" << Show(turtle);
    ASSERT_TRUE(Until([&] { return OnGround(turtle); }, kMoveFrames)) << Show(turtle);
    EXPECT_NEAR(V(turtle, bbox_bottom), 608, 1) << "the pound did not come down on the floor under the trapdoor" << Show(turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}
