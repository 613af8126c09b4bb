// Stages of the stand-in package walked through by key presses alone, as
// the writer lays them out: from the start point along the floor to the goal
// at its end, whose spring a jump lands on, and up into a bonus warp that
// hovers over the floor, which takes the players into its bonus room and,
// once its countdown has run out, back to the warp's return spot. The stages
// hold no enemies in the way, so that nothing but the layout stands between
// the start and the goal.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the right arrow walks, Space jumps.
constexpr int kRight = 39;
constexpr int kJump = 32;
// The stage room walked and the value its stage manager sets once the
// stage is cleared.
constexpr int32_t kStage = a::s2;
constexpr double kStageCleared = 10;
// Frames the walks may take.
constexpr int kWalkFrames = 900;
constexpr int kWarpFrames = 600;
// Frames a bonus room's countdown may take to run out.
constexpr int kBonusFrames = 4800;
constexpr int kConfirm = 13;

class WalkThrough : public gametest::OneGamePlay {
protected:
    double PlayerX() { return V(First(a::kPlayerOne), x); }
    // A jump: Space held for a few frames while the walk goes on.
    void Jump() {
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kJump, 0);
    }
    // Enters the stage through the game's room change and lets its players
    // drop onto the floor.
    void EnterStage(int32_t stage = kStage) {
        ASSERT_TRUE(G().Enter(stage));
        G().Frames(60);
        ASSERT_EQ(G().Room(), stage);
    }
    std::string Where() { return " at x " + std::to_string(PlayerX()) + G().Errors(m_errors); }
};

TEST_F(WalkThrough, TheStageIsWalkedFromItsStartToItsGoalAndItsSpringClearsIt) {
    EnterStage();
    const Val spring = First(a::oGoal_Spring);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spring))) << "the goal pole made no spring";
    const double springLeft = V(spring, bbox_left);
    // Walking alone passes under every exit and stops at nothing short of
    // the goal.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return G().Room() != kStage || PlayerX() >= springLeft - 24; }, kWalkFrames))
        << "the walk never reached the goal" << Where();
    ASSERT_EQ(G().Room(), kStage) << "the walk left the stage before its goal";
    EXPECT_FALSE(IsTrue(F().global[g::player_Warping])) << "a walker touched an exit";
    // A jump lands on the spring: the clear is recorded and the stage's exit
    // sequence carries the players out.
    Jump();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return G().Room() != kStage || V(First(a::oGoal_Spring), isActive) == 1; }, 120))
        << "the jump did not land on the spring" << Where();
    EXPECT_EQ(ToReal(F().global[g::stageType]), kStageCleared);
    const Val clear = F().Call(convert_ToStageClearIndex, F().global[g::stageNumber]);
    EXPECT_GE(ToReal(F().global[g::array_StageClears][clear]), 1) << "the clear was not recorded";
    EXPECT_TRUE(Until([&] { return G().Room() != kStage; }, kWarpFrames)) << "the cleared stage was never left";
    EXPECT_EQ(G().Errors(m_errors), "");
}

class BonusWalk : public WalkThrough, public ::testing::WithParamInterface<int32_t> {};

// The jump, the bonus room and the way back, in s2, whose warps the writer
// always laid out, and in s1, whose rows placed its warps and return spots
// beside the room.
TEST_P(BonusWalk, AJumpUnderAHoveringBonusWarpLeadsIntoItsBonusRoomAndBackToItsReturnSpot) {
    const int32_t stage = GetParam();
    EnterStage(stage);
    const Val warp = First(a::oBonus_Warp);
    const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    // The spot the warp sends the players back to.
    const Val back = F().Of(warp)[target_WarpBack];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, back))) << "the warp has no way back";
    const double backX = V(back, x), backY = V(back, y);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return PlayerX() + 8 >= warpMiddle; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    Jump();
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::player_Warping]); }, 60))
        << "the jump did not reach the warp" << Where();
    ASSERT_TRUE(Until([&] { return std::string(game::KindOf(a::PackageName(a::Game(), a::Kind::Room, G().Room())).name) == "bonus"; },
                      kWarpFrames))
        << "no bonus room was entered" << Where();
    const int32_t bonusRoom = G().Room();
    // Nothing is collected: the countdown runs out and the retry question
    // comes; No (right of Yes) is the way back to the stage.
    ASSERT_TRUE(Until([&] { return G().Room() != bonusRoom || IsTrue(F().Call(fn::instance_exists, Obj(a::oGUI_Bonus_TryAgain))); },
                      kBonusFrames))
        << "the bonus room's countdown never ended" << Where();
    if (G().Room() == bonusRoom) {
        G().Frames(30);
        Press(kRight);
        Press(kConfirm);
    }
    ASSERT_TRUE(Until([&] { return G().Room() == stage; }, kWarpFrames))
        << "the players never came back from room " << bonusRoom << "; in room " << G().Room() << Where();
    G().Frames(5);
    // They come back at the warp's return spot, not at the stage's start.
    EXPECT_NEAR(PlayerX(), backX, 48) << Where();
    EXPECT_NEAR(V(First(a::kPlayerOne), y), backY, 96) << Where();
    // The way back launches them and then lets them use checkpoints again.
    G().Frames(120);
    EXPECT_EQ(V(First(a::kPlayerOne), checkpointLockout), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Stages, BonusWalk, ::testing::Values(a::s2, a::s1),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return info.param == a::s2 ? "s2" : "s1"; });

}  // namespace
