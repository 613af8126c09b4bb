// The player's rows met where the stages place what they need, played by
// key presses. Stage 30's hanging wall has a sticky right face: the turtle
// thrown left at it from a jump sticks there, facing the wall, and slides
// down it. Behind the start of stage 52's secret exit stands a big saw: the
// turtle thrown back at it bounces off it the way it came.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/ThrowerRide.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The thrown shell held by a sticky wall.
constexpr double kOnStickyWall = 33;

class PlacedRows : public gametest::ThrowerRidePlay {};

// On foot in stage 30 the player walks on under the hanging wall, past the
// climbable beyond it, takes the turtle up and turns back left. From a jump
// it throws the turtle (Z) at the wall's sticky right face: the shell stops
// on the face with the stop sound, faces the wall (left, since no solid lies
// on its right), stands still across and slides down at a quarter pixel a
// step, and falls free once it has slid off the sticky face's foot.
TEST_F(PlacedRows, AShellThrownAtTheStickyWallsRightFaceSticksFacingTheWall) {
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    const Val turtle = Partner();
    Val wall(-4.0);
    for (const Val& s : All(a::oSticky_V)) wall = s;
    ASSERT_GE(ToReal(wall), 0) << "stage 30 holds no sticky wall";
    const double face = V(wall, bbox_right);
    Down(kRight);
    // The front of the walker's box this far past the face, so that the box
    // turned back left stands where the throw at the face is made from.
    const bool past = Until([&] { return Of(bbox_right) > face + 78; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(past) << "the walk never got past the wall" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    G().Frames(20);
    ASSERT_TRUE(TakeUpThePartner()) << "the turtle was not taken up" << Where();
    Press(kLeft);
    G().Frames(20);
    ASSERT_EQ(Of(object_Direction), -1) << "the player did not turn back" << Where();
    Down(kJump);
    G().Frames(12);
    Press(kAttack);
    Up(kJump);
    ASSERT_TRUE(Until([&] { return Of(substate_THROW_PLAYER) > 0; }, 10)) << "no throw" << Where();
    bool heard = false;
    const bool stuck = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundShellStop);
        return V(turtle, state) == kOnStickyWall;
    }, 60);
    ASSERT_TRUE(stuck) << "the shell never stuck to the wall; it is at " << V(turtle, x) << "," << V(turtle, y)
                       << " in state " << V(turtle, state);
    G().Frames(1);
    heard = heard || gametest::Sounding(a::kSoundShellStop);
    EXPECT_TRUE(heard) << "the shell stopped without its sound";
    EXPECT_GT(V(turtle, bbox_left) + V(turtle, bbox_right), V(wall, bbox_left) + face)
        << "the shell did not stop on the right face";
    EXPECT_EQ(V(turtle, object_Direction), -1) << "the shell on the wall does not face it";
    EXPECT_EQ(V(turtle, image_xscale), -1) << "the shell on the wall is not drawn facing it";
    EXPECT_EQ(V(turtle, speed_H), 0);
    EXPECT_EQ(V(turtle, speed_V), 0.25) << "the shell does not slide down the wall";
    const double x0 = V(turtle, x), y0 = V(turtle, y);
    G().Frames(1);
    if (V(turtle, state) == kOnStickyWall) {
        EXPECT_EQ(V(turtle, x), x0);
        EXPECT_NEAR(V(turtle, y), y0 + 0.25, 1e-6) << "the slide is not a quarter pixel a step";
    }
    ASSERT_TRUE(Until([&] { return V(turtle, state) != kOnStickyWall; }, 120)) << "the shell stays on the wall";
    EXPECT_GE(V(turtle, bbox_top), V(wall, bbox_bottom) - 1) << "the shell let go of the wall above its foot";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 52's secret exit the player turns back towards the big saw
// behind the start, takes the turtle up and throws it at the saw (Z). The
// curled shell meeting the saw, which turns shells away, bounces straight
// back: its speed along the floor is reversed as it was, with the shell's
// knock sound, and the saw keeps it off for two collision windows. The
// shell flies on away from the saw, still thrown and unhurt.
TEST_F(PlacedRows, AShellThrownAtTheSawBehindTheSecretExitsStartBouncesBack) {
    EnterAfreshOnFoot(a::s52x);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw behind the start";
    const Val turtle = Partner(), saw = First(a::oHazard_BigSaw);
    ASSERT_LT(V(saw, bbox_right), Of(bbox_left)) << "the saw is not behind the start";
    G().Frames(20);
    ASSERT_TRUE(TakeUpThePartner()) << "the turtle was not taken up" << Where();
    Press(kLeft);
    G().Frames(20);
    ASSERT_EQ(Of(object_Direction), -1) << "the player did not turn back" << Where();
    Press(kAttack);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < -1; }, 10)) << "no throw at the saw" << Where();
    double before = V(turtle, speed_H);
    bool heard = false;
    const bool bounced = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundShell);
        if (V(turtle, speed_H) > 0) return true;
        before = V(turtle, speed_H);
        return false;
    }, 30);
    ASSERT_TRUE(bounced) << "the shell never bounced; it is at " << V(turtle, x) << " moving " << V(turtle, speed_H);
    heard = heard || gametest::Sounding(a::kSoundShell);
    // The bounce leaves the shell's facing as it was (towards the saw), so
    // the air's drag of that step (0.05 against the facing) adds to the
    // reversed speed.
    EXPECT_NEAR(V(turtle, speed_H), -before + 0.05, 1e-6) << "the bounce did not reverse the shell's speed";
    EXPECT_GE(V(turtle, collisionPause), 2 * V(turtle, collisionPause_Window) - 1)
        << "the saw does not keep the shell off for two windows";
    EXPECT_TRUE(heard) << "the bounce made no sound";
    EXPECT_LT(V(turtle, bbox_left), V(saw, bbox_right) + 20) << "the shell bounced short of the saw";
    const double off = V(turtle, x);
    G().Frames(10);
    EXPECT_GT(V(turtle, x), off + 20) << "the shell did not fly back off the saw";
    EXPECT_EQ(V(turtle, state), kThrown) << "the shell is no longer thrown";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the saw hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
