// The bonus countdown on the stand-in package: how it judges the outcome
// (time up, damage, escort lost, reward collected), the alarms each outcome
// sets and what they do, the frozen scene of a failure, the time-up banner,
// pausing and the stage manager's hold, the slide of the timer and the
// counter, the blink of the last seconds.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

std::vector<std::string> g_bonusCalls;

}  // namespace

// Stands in for the pause, the music, the sounds and the achievements.
KWL_ROUTINE_NAMED(bonustest_Nothing, "bonustest_Nothing", 9) {}
// Recorders of the calls the alarms and the frozen scene make.
KWL_ROUTINE_NAMED(bonustest_Warp, "bonustest_Warp", 1) { g_bonusCalls.push_back(gametest::DescribeCall("warp", *this)); }
KWL_ROUTINE_NAMED(bonustest_Transition, "bonustest_Transition", 16) {
    g_bonusCalls.push_back(gametest::DescribeCall("transition", *this));
}
KWL_ROUTINE_NAMED(bonustest_Sfx, "bonustest_Sfx", 9) { g_bonusCalls.push_back(gametest::DescribeCall("sfx", *this)); }
KWL_ROUTINE_NAMED(bonustest_Stop, "bonustest_Stop", 0) { g_bonusCalls.push_back(gametest::DescribeCall("stop", *this)); }
KWL_ROUTINE_NAMED(bonustest_Direction, "bonustest_Direction", 2) {
    g_bonusCalls.push_back(gametest::DescribeCall("direction", *this));
}
KWL_ROUTINE_NAMED(bonustest_Pause, "bonustest_Pause", 4) { g_bonusCalls.push_back(gametest::DescribeCall("pause", *this)); }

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
        g_bonusCalls.clear();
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
    void Alarm(const Val& c, int n) {
        for (auto each : frame->With(c)) frame->Call(fn::event_perform, 2, n);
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

TEST_F(Countdown, TheAlarmsPlayOutTheOutcome) {
    gametest::ScriptSwap warp(WarpBack, bonustest_Warp);
    gametest::ScriptSwap transition(screenTransition, bonustest_Transition);
    gametest::ScriptSwap sfx(sfx_Play, bonustest_Sfx);
    gametest::ScriptSwap stop(sfxAction_Stop, bonustest_Stop);
    gametest::ScriptSwap direction(set_Direction, bonustest_Direction);
    Val cd = Started(10);
    Of(cd)[x] = 30;
    Of(cd)[y] = 40;
    Of(cd)[depth] = -77;
    // 0: the warp back. 3: the success jingle at the music volume.
    Alarm(cd, 0);
    Alarm(cd, 3);
    EXPECT_EQ(g_bonusCalls, (std::vector<std::string>{"warp(u)", "sfx(93,100,0,u,u,1)"}));
    // 4: the players, and only they, get their pace back and face right.
    Val player = Player(0, 0, 0), partner = Player(0, 0, 1);
    Of(partner)[isPlayer] = 0;
    g_bonusCalls.clear();
    Alarm(cd, 4);
    EXPECT_EQ(g_bonusCalls, (std::vector<std::string>{"direction(1,1)"}));
    EXPECT_EQ(V(player, speed_H), 2.35);
    EXPECT_EQ(V(player, accel_Move), 1.45);
    EXPECT_EQ(V(player, accel_Run), 0.9);
    EXPECT_EQ(V(partner, speed_H), 0);
    // 2: the screen closes and stays closed; only after a failure is the
    // retry prompt due 45 frames on.
    struct Case {
        double outcome, after;
        bool due;
    };
    for (Case c : {Case{2, 2, false}, Case{3, 4, true}}) {
        SCOPED_TRACE(c.outcome);
        g_bonusCalls.clear();
        Of(cd)[bonus_Outcome] = c.outcome;
        Of(cd)[names::alarm][1] = -1;
        Alarm(cd, 2);
        EXPECT_EQ(g_bonusCalls,
                  (std::vector<std::string>{"transition(42,u,9999,2301,2304,u,u,u,u,u,u,u,u,u,u,u)"}));
        EXPECT_EQ(V(cd, bonus_Outcome), c.after);
        EXPECT_EQ(Real(Of(cd)[names::alarm][1]), c.due ? 45 : -1);
    }
    // 1: the retry prompt at the countdown's place, only once it is due; a
    // retry count already set stays.
    const double prompts = Real(frame->Call(fn::instance_number, Obj(a::oGUI_Bonus_TryAgain)));
    struct Prompt {
        double outcome, tryAgain, tryAgainAfter;
        bool made;
    };
    for (Prompt c : {Prompt{3, 0, 0, false}, Prompt{4, 0, 1, true}, Prompt{4, 2, 2, true}}) {
        SCOPED_TRACE(c.tryAgain);
        g_bonusCalls.clear();
        Of(cd)[bonus_Outcome] = c.outcome;
        global[g::isBonus_TryAgain] = c.tryAgain;
        const double before = Real(frame->Call(fn::instance_number, Obj(a::oGUI_Bonus_TryAgain)));
        Alarm(cd, 1);
        EXPECT_EQ(G(g::isBonus_TryAgain), c.tryAgainAfter);
        EXPECT_EQ(g_bonusCalls.size(), c.made ? 1u : 0u);
        EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oGUI_Bonus_TryAgain))), before + (c.made ? 1 : 0));
    }
    Val prompt = frame->Call(fn::instance_find, Obj(a::oGUI_Bonus_TryAgain), int(prompts));
    EXPECT_EQ(V(prompt, x), 30);
    EXPECT_EQ(V(prompt, y), 40);
}

TEST_F(Countdown, AFailureFreezesEveryPlayerAndActorEachFrame) {
    gametest::ScriptSwap pause(pause_Target, bonustest_Pause);
    Val player = Player(0, 0, 0), partner = Player(0, 0, 1);
    Of(partner)[isPlayer] = 0;
    Val actor = Create(0, 0, a::pActor);
    Val cd = Started(10);
    Of(cd)[playerDamage] = 1;
    Run(cd);
    ASSERT_EQ(V(cd, bonus_Outcome), 3);
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        for (const Val& inst : {player, partner, actor}) Of(inst)[image_speed] = 1;
        g_bonusCalls.clear();
        Run(cd);
        for (const Val& inst : {player, partner, actor}) EXPECT_EQ(V(inst, image_speed), 0);
        EXPECT_EQ(V(player, object_Sprite), 14);
        EXPECT_EQ(V(partner, object_Sprite), 14);
        EXPECT_EQ(g_bonusCalls, (std::vector<std::string>{"pause(1,0,0,u)"}));
    }
    // Damage leaves the time: no banner, and the timer stays where it was.
    EXPECT_FALSE(IsTrue(Of(cd)[drawTimeUp]));
}

TEST_F(Countdown, TheTimerAndCounterSlideInAndTheCounterLeavesWhenAllAreTaken) {
    global[g::Bonus_Collectibles] = 3;
    Val cd = Started(100);
    EXPECT_EQ(V(cd, drawCounter), 3);
    // The first running frame puts the timer 100 above the screen; it moves
    // 4 a frame and the counter 2, until the timer snaps to its place at 9,
    // when the counter jumps to its own at 7.
    Run(cd);
    EXPECT_EQ(V(cd, countdown_X), 160);
    double timer = V(cd, current_Countdown_Y), counter = V(cd, current_Collectible_X);
    EXPECT_EQ(timer, -96);
    EXPECT_EQ(counter, -46);
    int frames = 0;
    while (V(cd, current_Countdown_Y) != 9 && frames < 60) {
        Run(cd);
        ++frames;
        if (V(cd, current_Countdown_Y) == 9) break;
        EXPECT_EQ(V(cd, current_Countdown_Y), timer + 4);
        EXPECT_EQ(V(cd, current_Collectible_X), counter + 2);
        timer = V(cd, current_Countdown_Y);
        counter = V(cd, current_Collectible_X);
    }
    EXPECT_EQ(V(cd, current_Countdown_Y), 9);
    EXPECT_EQ(V(cd, current_Collectible_X), 7);
    Run(cd);
    EXPECT_EQ(V(cd, current_Collectible_X), 7);
    EXPECT_EQ(V(cd, drawCounterTextX), 16);
    // The last one taken: the counter leaves 2 a frame and is hidden at -50.
    global[g::Bonus_Collectibles] = 0;
    for (int i = 0; i < 28; ++i) Run(cd);
    EXPECT_EQ(V(cd, current_Collectible_X), 7 - 2 * 28);
    EXPECT_TRUE(IsTrue(Of(cd)[drawCounter]));
    Run(cd);
    EXPECT_FALSE(IsTrue(Of(cd)[drawCounter]));
    // The timer stays while time runs.
    EXPECT_EQ(V(cd, current_Countdown_Y), 9);
}

TEST_F(Countdown, AnActiveStageManagerHoldsTheCountAndAMissingOneCountsAsIdle) {
    // No manager: the count runs.
    for (auto each : frame->With(Obj(a::oStage))) frame->Call(fn::instance_destroy);
    ASSERT_FALSE(IsTrue(frame->Call(fn::instance_exists, Obj(a::oStage))));
    Val cd = Started(10);
    Run(cd);
    EXPECT_EQ(V(cd, time_Remaining), 599);
    // An active manager holds it; once idle, it runs again.
    Val manager = Manager();
    Of(manager)[isActive] = 1;
    Run(cd);
    EXPECT_EQ(V(cd, time_Remaining), 599);
    EXPECT_EQ(V(cd, time_Spent), 1);
    Of(manager)[isActive] = 0;
    Run(cd);
    EXPECT_EQ(V(cd, time_Remaining), 598);
}

}  // namespace
