// The bonus countdown on the stand-in package: how it judges the outcome
// (time up, damage, escort lost, reward collected), the alarms each outcome
// sets, the time-up banner, pausing, the blink of the last seconds.
#include <memory>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

// Stands in for the pause, the music, the sounds and the achievements.
KWL_ROUTINE_NAMED(bonustest_Nothing, "bonustest_Nothing", 9) {}

namespace {

class Countdown : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        for (kwl::Script* s : {&pause_Target, &music_LeaveRoom, &sfx_Play, &achievement_Update, &set_State}) {
            swaps.push_back(std::make_unique<gametest::ScriptSwap>(*s, bonustest_Nothing));
        }
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::isSoulLinked] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::Bonus_Collectibles] = 0;
    }
    void TearDown() override {
        swaps.clear();
        Stage::TearDown();
    }
    // A countdown of the given seconds, through its first (starting) frame.
    Val Started(double seconds) {
        Val c = Create(0, 0, a::oGUI_Bonus_Countdown);
        Of(c)[time_Remaining] = seconds;
        Run(c);
        return c;
    }
    // One step and end step of the countdown (its alarms are not counted down).
    void Run(const Val& c) {
        for (auto each : frame->With(c)) {
            frame->Call(fn::event_perform, 3, 0);
            frame->Call(fn::event_perform, 3, 2);
        }
    }
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

TEST_F(Countdown, JudgesItsOutcomeAsTabled) {
    struct Case {
        const char* name;
        double seconds;
        double damage, escort, reward;
        bool hasty;
        double outcome, alarm2;
        bool timeUp;
    };
    const Case cases[] = {
        {"running", 10, 0, 0, 0, false, 0, -1, false},
        {"time up", 0, 0, 0, 0, false, 3, 99, true},
        {"time up, hasty", 0, 0, 0, 0, true, 3, 81, true},
        {"hurt", 10, 1, 0, 0, false, 3, 99, false},
        {"escort lost", 10, 0, 1, 0, false, 3, 99, false},
        {"reward", 10, 0, 0, 1, false, 2, 189, false},
        {"reward beats a failure", 0, 1, 0, 1, false, 2, 189, false},
    };
    for (const Case& c : cases) {
        global[g::option_Gameplay_Hasty] = c.hasty;
        Val cd = Started(c.seconds);
        Of(cd)[playerDamage] = c.damage;
        Of(cd)[escortFailed] = c.escort;
        if (c.reward != 0) Of(cd)[bonus_Outcome] = 1;
        Run(cd);
        Run(cd);  // the frame after the judgement shows the banner
        EXPECT_EQ(Real(Of(cd)[bonus_Outcome]), c.outcome) << c.name;
        if (c.alarm2 > 0) EXPECT_EQ(Real(Of(cd)[names::alarm][2]), c.alarm2) << c.name;
        EXPECT_EQ(IsTrue(Of(cd)[drawTimeUp]), c.timeUp) << c.name;
        if (c.outcome == 2) {
            EXPECT_EQ(Real(Of(cd)[names::alarm][4]), 105) << c.name;
            EXPECT_EQ(Real(Of(cd)[names::alarm][3]), 45) << c.name;
            EXPECT_EQ(Real(Of(cd)[names::alarm][0]), 249) << c.name;
        }
        frame->Call(fn::instance_destroy, cd);
    }
}

TEST_F(Countdown, CountsOnlyWhileNothingIsPausedAndBlinksInTheLastSeconds) {
    Val cd = Started(10);
    EXPECT_EQ(Real(Of(cd)[time_Remaining]), 600);
    Run(cd);
    EXPECT_EQ(Real(Of(cd)[time_Remaining]), 599);
    EXPECT_EQ(Real(Of(cd)[time_Spent]), 1);
    global[g::pause_All] = 1;
    Run(cd);
    EXPECT_EQ(Real(Of(cd)[time_Remaining]), 599);
    global[g::pause_All] = 0;
    // 59.5 seconds read 60 (halves to even); the header blinks off at 4.2 s.
    Of(cd)[time_Remaining] = 59.5 * 60 + 1;
    Run(cd);
    EXPECT_EQ(Real(Of(cd)[text]), 60);
    Of(cd)[time_Remaining] = 4.8 * 60 + 1;
    Run(cd);
    EXPECT_EQ(Real(Of(cd)[drawTimer]), 0);
    Of(cd)[time_Remaining] = 4.6 * 60 + 1;
    Run(cd);
    EXPECT_EQ(Real(Of(cd)[drawTimer]), 1);
}

}  // namespace
