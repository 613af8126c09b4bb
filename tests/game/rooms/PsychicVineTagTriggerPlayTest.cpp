// Two stage pieces met in the bonus rooms a player comes to, by key presses:
// stage 23's third bonus room's conveyor vine, which takes the psychic look
// while the psychic time a strike on the salamancer starts runs, and keeps
// its conveyor speed; and stage 13's first bonus room's tag-team trigger,
// which a run from the start sets off, tagging the companion in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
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

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kTagTeam = 67;
// The players' jump state, which the trigger sends them into.
constexpr double kJumpState = 24;
constexpr int kWalkFrames = 300, kMoveFrames = 90;

class StagePiecesMet : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kTagTeam}) Up(key);
        StagePlay::TearDown();
    }
};

}  // namespace

// Stage 23's third bonus room: the conveyor vine hung above the run, 64 px
// wide, is hidden while no psychic time runs, its edge not filled in, and
// carries at 1 px a frame the way its scale points. A jump onto the
// salamancer starts the psychic time: the vine's sprite stays hidden while
// its particles trace its top edge, filling in by 2 px a frame from both
// ends up to its half width, and its conveyor speed is the same all along.
TEST_F(StagePiecesMet, TheConveyorVineFollowsThePsychicTimeAndKeepsItsSpeed) {
    EnterAfreshOnFoot(a::s23b3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVine_H_Conveyor_Psychic)) << "the room holds no conveyor vine";
    ASSERT_TRUE(Exists(a::oSalamancer)) << "the room holds no salamancer";
    const Val vine = First(a::oVine_H_Conveyor_Psychic), salamancer = First(a::oSalamancer);
    ASSERT_TRUE(IsTrue(F().global[g::option_Gameplay_Particles])) << "particles are off";
    EXPECT_EQ(V(vine, isConveyor), 1);
    EXPECT_EQ(V(vine, speed_H), 1) << "the vine does not carry to the right";
    EXPECT_EQ(V(vine, image_alpha), 0) << "the vine shows with no psychic time";
    EXPECT_EQ(V(vine, fadeIn), 0);
    const bool struck = JumpAt(salamancer, [&] { return ToReal(F().global[g::platform_Psychic]) != 0; }, 600);
    ASSERT_TRUE(struck) << "no jump struck the salamancer" << PlayAt(m_errors);
    const double half = (V(vine, bbox_right) - V(vine, bbox_left)) / 2;
    ASSERT_EQ(half, 32);
    // Off the salamancer, so that no bounce strikes it again. The strike's
    // impact holds the game still for its first frames; then the edge fills
    // in.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(vine, fadeIn) > 0; }, 10)) << "the vine's edge never began to fill in";
    double last = V(vine, fadeIn);
    EXPECT_EQ(last, 2);
    int growing = 1;
    for (int k = 0; k < 30; ++k) {
        G().Frames(1);
        if (Of(x) > V(salamancer, bbox_right) + 40) Up(kRight);
        ASSERT_NE(ToReal(F().global[g::platform_Psychic]), 0) << "the psychic time stopped";
        const double now = V(vine, fadeIn);
        EXPECT_EQ(now, std::min(last + 2, half)) << "frame " << k;
        if (now > last) ++growing;
        last = now;
        EXPECT_EQ(V(vine, image_alpha), 0) << "frame " << k;
        EXPECT_EQ(V(vine, speed_H), 1) << "frame " << k;
    }
    Up(kRight);
    EXPECT_EQ(last, half) << "the edge never filled in";
    EXPECT_EQ(growing, 16);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's first bonus room: the tag-team trigger on the floor ahead of
// the start. The duck leads the turtle; its run from the start into the
// trigger sets it off: the trigger goes, the duck is sent into its jump and
// tags the turtle in, who leads after.
TEST_F(StagePiecesMet, TheTagTeamTriggerRunIntoTagsTheCompanionIn) {
    ASSERT_EQ(Party(), "");
    EnterAfreshOnFoot(a::s13b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(Controlled())[onGround]); }, kMoveFrames))
        << PlayAt(m_errors);
    if (IsTrue(F().Of(Controlled())[isTurtle])) Press(kTagTeam);
    ASSERT_FALSE(IsTrue(F().Of(Controlled())[isTurtle])) << "the tag team did not bring the duck in";
    const Val duck = Controlled();
    ASSERT_TRUE(Until([&] {
        return TakesInput() && IsTrue(F().Of(duck)[onGround]) && V(duck, state) == 0 &&
               !IsTrue(F().Of(duck)[isAnimating]);
    }, kMoveFrames)) << "the duck never stood ready" << PlayAt(m_errors);
    ASSERT_TRUE(Exists(a::oTagTeam)) << "the room holds no tag-team trigger";
    Down(kRight);
    const bool fired = Until([&] { return !Exists(a::oTagTeam); }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(fired) << "the run never set the trigger off" << PlayAt(m_errors);
    EXPECT_EQ(V(duck, state), kJumpState) << "the duck was not sent into its jump";
    bool tagged = false;
    for (int k = 0; k < 10; ++k) {
        G().Frames(1);
        tagged = tagged || IsTrue(F().Of(duck)[animation_TagTeam]);
    }
    EXPECT_TRUE(tagged) << "the trigger tagged nobody";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(duck)[animation_TagTeam]); }, kMoveFrames)) << PlayAt(m_errors);
    EXPECT_TRUE(IsTrue(F().Of(Controlled())[isTurtle])) << "the turtle does not lead after the trigger";
    EXPECT_EQ(G().Errors(m_errors), "");
}
