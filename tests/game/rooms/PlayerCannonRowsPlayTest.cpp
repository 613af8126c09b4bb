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
#include "tests/game/rooms/ThrowerRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

class CannonRows : public gametest::ThrowerRidePlay {};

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
