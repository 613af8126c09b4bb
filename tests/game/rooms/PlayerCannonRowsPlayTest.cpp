// The rider still marked as the thrower, played by key presses in stage 38
// on the Ziv from stage 16's statue: the rider, fired over the salamancers
// by the cannon at the start, hops off, throws the turtle and gets back on.
// Its jump that meets the thrown turtle lying on the floor takes the
// turtle back onto the mount; taken into the self-firing cannon on the floor
// ahead, it is taken off its mount on the way in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows, Space to jump, Z to attack (a throw
// while carrying), X to hop off a mount or take the partner up.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
constexpr int kWalkFrames = 600, kMoveFrames = 120;
// Base states: seated in a cannon, fired from one, carrying the partner;
// the thrown partner's state.
constexpr double kInCannon = 7, kFired = 8, kCarrying = 26, kThrown = 31;

class CannonRows : public gametest::StagePlay {
protected:
    void SetUp() override {
        StagePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kAttack, kPiggyback}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    Val Partner() { return F().Of(P())[otherPlayer]; }
    // How far the player's box lies right of the instance's box, centre to
    // centre.
    double Off(const Val& inst) {
        return (Of(bbox_left) + Of(bbox_right) - V(inst, bbox_left) - V(inst, bbox_right)) / 2;
    }
    // The Ziv ridden from stage 16 into stage 38, walked into the cannon at
    // the start and fired over the salamancers; ridden on to stopX, where the
    // rider hops off with the arrow held a moment (and so faces that way),
    // takes the turtle up, throws it and walks back onto the Ziv. Empty when
    // it rides again, still marked as the thrower, else the step that did
    // not come.
    std::string RideOnAsTheThrower(double stopX, int hopArrow) {
        EnterAfreshOnFoot(a::s16);
        if (HasFatalFailure()) return "stage 16 not entered";
        const std::string ride = RideTheStatuesHue();
        if (!ride.empty()) return ride;
        EnterAfresh(a::s38);
        if (HasFatalFailure()) return "stage 38 not entered";
        if (Of(state_MOUNT_ID) != a::kZiv) return "the Ziv did not come along";
        if (!Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) return "the rider never stood";
        Down(kRight);
        const bool seated = Until([&] { return Of(baseState) == kInCannon; }, kWalkFrames);
        Up(kRight);
        if (!seated) return "the walk never came into the first cannon";
        G().Frames(20);
        Press(kJump);
        if (!Until([&] { return Of(baseState) == kFired; }, kMoveFrames)) return "the jump did not fire the cannon";
        if (!Until([&] { return OnGround(); }, 300)) return "the flight never landed";
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= stopX; }, kWalkFrames);
        Up(kRight);
        if (!there || !Until([&] { return Of(speed_H) == 0 && OnGround(); }, kMoveFrames)) return "no stop at " + std::to_string(stopX);
        Down(hopArrow);
        Press(kPiggyback);
        G().Frames(8);
        Up(hopArrow);
        if (Of(state_MOUNT_ID) != -4) return "X did not take the rider off";
        if (!Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) return "the hop never landed";
        G().Frames(10);
        Down(kPiggyback);
        const bool carrying = Until([&] { return Of(baseState) == kCarrying; }, kMoveFrames);
        G().Frames(30);
        Up(kPiggyback);
        if (!carrying) return "the turtle was not taken up";
        Press(kAttack);
        if (!Until([&] { return Of(substate_THROW_PLAYER) == 1; }, kMoveFrames)) return "no throw";
        G().Frames(30);
        if (!Exists(a::kZiv)) return "no Ziv stands loose";
        const Val ziv = First(a::kZiv);
        Down(Off(ziv) > 0 ? kLeft : kRight);
        const bool over = Until([&] { return std::abs(Off(ziv)) < 10; }, kWalkFrames);
        Up(kLeft);
        Up(kRight);
        if (!over || !Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) return "the walk never came over the Ziv";
        Down(kJump);
        const bool mounted = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, kMoveFrames);
        Up(kJump);
        if (!mounted) return "the jump never landed on the Ziv";
        if (!Until([&] { return OnGround(); }, kMoveFrames)) return "the rider never landed";
        return Of(substate_THROW_PLAYER) == 1 ? "" : "the rider is no longer marked as the thrower";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// The turtle thrown back lies on the floor behind; ridden up to it, the
// rider, still marked as the thrower, jumps off the floor beside it and
// meets it in the air. That takes the turtle back: hidden, it rides the Ziv
// with the rider again, and the rider is no longer marked as the thrower.
TEST_F(CannonRows, ARiderStillMarkedAsTheThrowerTakesTheThrownTurtleBackByAJump) {
    ASSERT_EQ(RideOnAsTheThrower(760, kLeft), "") << Where();
    const Val turtle = Partner();
    ASSERT_EQ(V(turtle, state), kThrown) << "the turtle does not lie thrown" << Where();
    ASSERT_LT(V(turtle, x), Of(x)) << "the turtle was not thrown back";
    Down(kLeft);
    const bool near = Until([&] { return std::abs(Off(turtle)) < 30; }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(near) << "the ride never came up to the turtle" << Where();
    EXPECT_TRUE(IsTrue(F().Of(turtle)[visible]));
    Down(kJump);
    const bool back = Until([&] { return V(turtle, state_MOUNT_ID) == a::kZiv; }, 30);
    Up(kJump);
    ASSERT_TRUE(back) << "the jump did not take the turtle back onto the Ziv" << Where();
    EXPECT_FALSE(IsTrue(F().Of(turtle)[visible])) << "the turtle is shown beside the rider";
    EXPECT_EQ(Of(substate_THROW_PLAYER), 0) << "the rider is still marked as the thrower";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the rider left the Ziv";
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    EXPECT_EQ(V(turtle, state_MOUNT_ID), a::kZiv);
    EXPECT_FALSE(IsTrue(F().Of(turtle)[visible]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle thrown back lies on the floor behind, in view; the rider,
// still marked as the thrower, rides a step on into the way of the
// self-firing cannon that runs back and forth on the floor ahead, and is
// taken in as it comes by. The rider is taken off the Ziv on the way in: it
// sits in the cannon on foot and the Ziv stands loose where it was. (A
// rider not marked so sits in a cannon on its mount, as the Ziv rider at
// the first cannon did.)
TEST_F(CannonRows, ARiderStillMarkedAsTheThrowerIsTakenOffItsMountIntoTheCannon) {
    ASSERT_EQ(RideOnAsTheThrower(790, kLeft), "") << Where();
    const Val turtle = Partner();
    ASSERT_EQ(V(turtle, state), kThrown) << "the turtle does not lie thrown" << Where();
    ASSERT_TRUE(Exists(a::oCannon_Auto_Unlocked)) << "the stage holds no self-firing cannon";
    const Val cannon = First(a::oCannon_Auto_Unlocked);
    // Its leftmost box edge as it runs back and forth.
    constexpr double kCannonsLeftEnd = 832;
    Down(kRight);
    bool rode = true;
    const bool held = Until([&] {
        if (Of(bbox_right) >= kCannonsLeftEnd + 8) Up(kRight);
        if (Of(baseState) == kInCannon) return true;
        rode = rode && Of(state_MOUNT_ID) == a::kZiv && Of(substate_THROW_PLAYER) == 1;
        return false;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(held) << "the cannon never took the rider in" << Where();
    EXPECT_TRUE(rode) << "the rider was off the Ziv, or no longer the thrower, before the cannon" << Where();
    EXPECT_EQ(Of(state_CANNON_ID), V(cannon, id)) << "another cannon took the rider";
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "the rider sits in the cannon on its mount" << Where();
    ASSERT_TRUE(Exists(a::kZiv)) << "the Ziv does not stand loose";
    EXPECT_LT(std::abs(V(First(a::kZiv), x) - Of(x)), 40) << "the Ziv stands away from where the rider was";
    G().Frames(2);
    EXPECT_EQ(Of(baseState), kInCannon) << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), -4);
    EXPECT_EQ(G().Errors(m_errors), "");
}
