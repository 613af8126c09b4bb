// Stage 41, the storm stage, played by key presses from its start: a walker
// who runs on under the falling block is crushed by it, and one who jumps
// the block's trigger, touches the twister's trigger and stands there dies
// with the twister out; either way the death runs its course, the stage starts again
// with its pieces put back, and no runtime error is reported on the way,
// death after death.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the right arrow walks, Space jumps.
constexpr int kRight = 39, kJump = 32;
// Frames the run may take to its death, and the death to lead out of the
// room and back into it.
constexpr int kRunFrames = 1500;
constexpr int kDeathFrames = 600;
constexpr int kReplayFrames = 120;
// Deaths played one after the other, each from the restarted stage.
constexpr int kDeaths = 2;
// Where a jump clears the falling block's trigger, and where the jumper,
// past the twister's trigger, stands and waits for the storm.
constexpr double kJumpAt = 520;
constexpr double kStandAt = 860;

struct StormRun {
    const char* what;
    bool jumpTheTrigger;
};

class StormRestartPlay : public gametest::StagePlay, public ::testing::WithParamInterface<StormRun> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Dead() { return G().Room() != a::s41 || IsTrue(F().Of(P())[isDead]); }
};

TEST_P(StormRestartPlay, TheStageStartsAgainAfterTheDeathWithNoRuntimeError) {
    const StormRun& run = GetParam();
    EnterAfreshOnFoot(a::s41);
    if (HasFatalFailure()) return;
    ASSERT_EQ(G().Errors(m_errors), "") << "before the run";
    const gametest::Drawing drawing;
    for (int death = 0; death < kDeaths; ++death) {
        SCOPED_TRACE("death " + std::to_string(death + 1));
        const Val block = First(a::oEvent_s41_FallingBlock);
        const Val twister = First(a::oEvent_s41_Twister);
        ASSERT_EQ(V(block, isActive), 0) << "the stage did not put its falling block back" << Where();
        ASSERT_EQ(V(twister, isActive), 0) << "the stage did not put its twister back" << Where();
        Down(kRight);
        bool jumped = false;
        const bool died = Until([&] {
            if (run.jumpTheTrigger && !jumped && Of(x) > kJumpAt) {
                Down(kJump);
                jumped = true;
            }
            if (run.jumpTheTrigger && Of(x) > kStandAt) Up(kRight);
            return Dead();
        }, kRunFrames);
        Up(kRight);
        Up(kJump);
        ASSERT_TRUE(died) << "the run never ended in a death" << Where();
        if (run.jumpTheTrigger) {
            EXPECT_EQ(V(block, isActive), 0) << "the jump did not clear the trigger";
            EXPECT_EQ(V(twister, isActive), 2) << "the twister was not out at the death";
        } else {
            EXPECT_EQ(V(block, isActive), 1) << "the falling block did not come down";
        }
        ASSERT_TRUE(Until([&] { return G().Room() != a::s41; }, kDeathFrames)) << "the death never led out" << Where();
        ASSERT_TRUE(InRoom(a::s41, kDeathFrames)) << "the stage did not start again" << Where();
        G().Frames(kReplayFrames);
        ASSERT_EQ(G().Room(), a::s41);
        EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the player is not back alive" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StormRestartPlay,
                         ::testing::Values(StormRun{"UnderTheFallingBlock", false}, StormRun{"WithTheTwisterOut", true}),
                         [](const ::testing::TestParamInfo<StormRun>& info) { return std::string(info.param.what); });

}  // namespace
