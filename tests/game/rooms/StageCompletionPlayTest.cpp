// Stages 59 and 60 finished at their goal, played by key presses from the
// room's start: the walk along the floor to the right end and a jump that
// comes down onto the goal's spring. The landing records the stage's own
// award on the scoreboard (entry 19 for stage 59, 25 for stage 60), and
// only that one. A rider on a mount jumping onto stage 2's goal the same way
// takes the full launch.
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

// The scoreboard's mark of an award gained.
constexpr double kGained = 2;

class StageCompletion : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Award(int number) { return ToReal(F().global[g::array_Scoreboard][double(number - 1)]); }
};

TEST_F(StageCompletion, TheGoalOfStages59And60RecordsTheirAward) {
    struct Row {
        int32_t room;
        int award, other;
    };
    for (const Row row : {Row{a::s59, 19, 25}, Row{a::s60, 25, 19}}) {
        SCOPED_TRACE(row.room);
        EnterAfreshOnFoot(row.room);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oGoal_Spring)) << "the stage has no goal";
        // The goal on the floor the walk is on (stage 59 has another on
        // its lower part).
        const double floorY = Of(y);
        const Val spring = Find(a::oGoal_Spring, [&](const Val& s) { return std::abs(V(s, y) - floorY) < 200; });
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spring))) << "no goal on the walk's floor";
        ASSERT_NE(Award(row.award), kGained) << "the award is gained before the goal";
        const double other = Award(row.other);
        ASSERT_TRUE(RunAndJumpOnto(spring)) << "the jump did not come down onto the goal" << Where();
        EXPECT_EQ(Award(row.award), kGained) << "the stage's award was not recorded";
        EXPECT_EQ(Award(row.other), other) << "the other stage's award changed";
        G().Frames(60);
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The Hue ridden out of stage 37's statue carries its rider on into stage
// 2, whose goal on the floor the rider jumps onto from the run, as a walker
// would. On foot such a jump comes down on the spring above the ground it
// left, a partial landing; a landing on a mount is a full one: the goal
// records the full exit and launches the rider at once, with no dance and
// the short wait before the players are taken on.
TEST_F(StageCompletion, ARiderJumpingOntoTheGoalTakesTheFullLaunchWithTheShortWait) {
    RideStage37sHue();
    if (HasFatalFailure()) return;
    EnterStage(a::s2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not carry into the stage";
    const Val spring = First(a::oGoal_Spring);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spring))) << "the stage has no goal";
    const double clearIndex = (ToReal(F().global[g::stageNumber]) - 1) * 2;
    ASSERT_TRUE(RunAndJumpOnto(spring)) << "the jump did not come down onto the goal" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the rider left its mount" << Where();
    EXPECT_EQ(V(spring, outcome), 1) << "the landing on a mount was not a full one";
    EXPECT_EQ(ToReal(F().global[g::array_StageClears][clearIndex]), 2) << "the full exit was not recorded";
    EXPECT_EQ(Of(animation_Dance), 0) << "the rider dances";
    EXPECT_EQ(ToReal(F().Of(spring)[names::alarm][0]), 60) << "not the short wait before the way on";
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
