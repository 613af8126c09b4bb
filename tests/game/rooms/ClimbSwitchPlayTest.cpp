// The two climbing modes played into each other by the arrows, in stage
// 30's first bonus room, whose hanging bar crosses its vertical climbable:
// a climber level with the bar steps sideways onto it, and a hanger over the
// climbable steps down onto it; neither switch plays the grab sound, and
// each holds the other mode off for a moment.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

constexpr int kUp = 38, kRight = 39, kDown = 40;
// Hanging from a bar, climbing a vertical climbable.
constexpr double kHanging = 11, kClimbing = 12;
// The frames a switch holds the other switch off for, and the frames the
// climbable is not grabbed again after a step onto the bar.
constexpr double kSwitchCooldown = 30, kSwitchBlock = 15;
constexpr int kWalkFrames = 600, kMoveFrames = 90;

class ClimbSwitch : public gametest::StagePlay {
protected:
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    bool Overlaps(const Val& piece) {
        return Of(bbox_right) > V(piece, bbox_left) && Of(bbox_left) < V(piece, bbox_right) &&
               Of(bbox_bottom) > V(piece, bbox_top) && Of(bbox_top) < V(piece, bbox_bottom);
    }
};

// From the room's start: a walk to the climbable and a jump that grabs it
// low, with the grab sound; up until the climber is level with the bar, and
// right steps it onto the bar without the sound, hanging under it, the
// climbable held off. Once the switch has worn off, down over the climbable
// steps it back onto the climbable, again without the sound.
TEST_F(ClimbSwitch, AClimberStepsOntoTheBarCrossingItsClimbableAndBackByTheArrows) {
    EnterAfreshOnFoot(a::s30b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kClimbableVertical) && Exists(a::kClimbBlocker)) << "the room holds no climbable and bar";
    const Val climbable = First(a::kClimbableVertical);
    const Val bar = First(a::kClimbBlocker);
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();

    // The grab from a jump, with its sound.
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(climbable, bbox_left) - 12; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near) << "the walk never came to the climbable" << Where();
    ASSERT_FALSE(Overlaps(bar)) << "the bar hangs where a walker passes" << Where();
    Down(kJumpKey);
    bool heard = false;
    const bool grabbed = Until([&] {
        heard = heard || Sounding(a::kSoundClimbGrab);
        return Of(state) == kClimbing;
    }, kMoveFrames);
    Up(kJumpKey);
    ASSERT_TRUE(grabbed) << "the jump did not grab the climbable" << Where();
    G().Frames(2);
    heard = heard || Sounding(a::kSoundClimbGrab);
    EXPECT_TRUE(heard) << "the grab played no sound";
    ASSERT_FALSE(Overlaps(bar)) << "the climbable was grabbed level with the bar" << Where();
    G().Frames(40);

    // Up to the bar, then right onto it.
    Down(kUp);
    const bool level = Until([&] { return Overlaps(bar) && Of(bbox_top) < V(bar, bbox_top) + 4; }, kMoveFrames);
    Up(kUp);
    ASSERT_TRUE(level) << "the climb never came level with the bar" << Where();
    G().Frames(30);
    ASSERT_EQ(Of(state), kClimbing) << "the climber let go by the bar" << Where();
    Down(kRight);
    const bool onBar = Until([&] { return Of(state) == kHanging; }, 5);
    const double block = Of(wasClimbing_V), cooldown = Of(cooldown_ClimbingSwitch);
    G().Frames(2);
    const bool quiet = !Sounding(a::kSoundClimbGrab);
    Up(kRight);
    ASSERT_TRUE(onBar) << "right did not step the climber onto the bar" << Where();
    EXPECT_TRUE(quiet) << "the step onto the bar played the grab sound";
    EXPECT_GT(block, 0) << "the climbable is not held off";
    EXPECT_LE(block, kSwitchBlock);
    EXPECT_GT(cooldown, kSwitchCooldown - 3) << "the step started no switch cooldown";
    EXPECT_LE(cooldown, kSwitchCooldown);
    EXPECT_EQ(Of(y), V(bar, y) + Of(object_Height) + 2) << "the player does not hang under the bar" << Where();
    ASSERT_TRUE(Overlaps(climbable)) << "the hanger is off the climbable" << Where();
    G().Frames(10);
    EXPECT_EQ(Of(state), kHanging) << "the climbable took the hanger back" << Where();

    // Once the cooldown has worn off, down steps back onto the climbable.
    ASSERT_TRUE(Until([&] { return Of(cooldown_ClimbingSwitch) == 0 && Of(wasClimbing_V) == 0; }, kMoveFrames))
        << Where();
    ASSERT_EQ(Of(state), kHanging) << Where();
    const double hangY = Of(y);
    Down(kDown);
    const bool back = Until([&] { return Of(state) == kClimbing; }, 5);
    const double window = Of(wasClimbing_H), again = Of(cooldown_ClimbingSwitch);
    G().Frames(2);
    const bool quietAgain = !Sounding(a::kSoundClimbGrab);
    ASSERT_TRUE(back) << "down did not step the hanger onto the climbable" << Where();
    EXPECT_TRUE(quietAgain) << "the step onto the climbable played the grab sound";
    EXPECT_GT(window, 0) << "the bar is not held off";
    EXPECT_GT(again, kSwitchCooldown - 3) << "the step started no switch cooldown";
    // Down climbs on down the climbable, and the bar does not take it back.
    G().Frames(20);
    Up(kDown);
    EXPECT_EQ(Of(state), kClimbing) << "the bar took the climber back" << Where();
    EXPECT_GT(Of(y), hangY + 5) << "down did not climb down" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
