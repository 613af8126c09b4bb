// The minigame rooms' objects run in the runner frame by frame on the game's
// stand-in package: the goal's win and loss, its results tally, the progress
// and best score it stores and saves, the way back out, the five goals'
// differences, the checkpoint, the coin and the animated figure.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"
#include "tests/io/FileStateReset.h"

namespace {

// Calls of the scripts the goal hands its work to: numbers as they are,
// texts as texts, undefined as "undefined".
struct Heard {
    std::string script;
    std::vector<std::string> args;
    // Gives NaN when the call had no such argument. An argument recorded as "undefined" makes
    // std::stod throw, so a caller has to check for that text first, as Plays does.
    double Num(size_t n) const { return n < args.size() ? std::stod(args[n]) : std::nan(""); }
};
// Holds the calls in the order they were made, across all scripts. It is a global because the
// recorder routines have no access to the fixture; SetUp empties it for each stage.
std::vector<Heard> g_heard;
double g_skipHeld = 0;
double g_attackable = 0;
Val g_menuHolder;

// Numbers go through a default stream, which keeps six significant digits: 0.8 comes back from Num
// as 0.8 and 74321 unchanged, but a value of a million or more would be written with an exponent.
std::string Text(const Val& v) {
    if (IsUndefined(v)) return "undefined";
    if (IsString(v)) return Value_GetText(Val(v).get());
    std::ostringstream out;
    out << ToReal(v);
    return out.str();
}
// The arguments are turned into text while the call is still running, so a record doesn't depend
// on the argument values living on or staying the same.
void Record(const char* script, int argc, RValue** argv) {
    Heard call{script, {}};
    for (int n = 0; n < argc; ++n) call.args.push_back(Text(Val(argv[n])));
    g_heard.push_back(call);
}
// Returns copies, so a result stays valid after g_heard is cleared or grows with further steps.
std::vector<Heard> CallsOf(const std::string& script) {
    std::vector<Heard> found;
    for (const Heard& c : g_heard) {
        if (c.script == script) found.push_back(c);
    }
    return found;
}
// The gains of every play of a sound (NaN where none is given).
std::vector<double> Plays(double sound) {
    std::vector<double> gains;
    for (const Heard& c : CallsOf("sfx_Play")) {
        // Argument 0 is the sound and argument 3 its gain. A play without a gain still adds an
        // entry, so the size of the result is the number of plays.
        if (c.Num(0) == sound) gains.push_back(c.args.size() > 3 && c.args[3] != "undefined" ? c.Num(3) : std::nan(""));
    }
    return gains;
}

}  // namespace

// The result expression is pasted into the routine body and evaluated on each call. A test can
// therefore change g_skipHeld or g_attackable between steps and the next call returns the new
// value.
#define MG_RECORDER(name, result)                                       \
    KWL_ROUTINE_NAMED(mgtest_##name, "mgtest_" #name, 16) {             \
        Record(#name, m_argumentCount, m_arguments);                    \
        Return(result);                                                 \
    }
MG_RECORDER(sfx_Play, -1)
MG_RECORDER(game_Save, -1)
MG_RECORDER(achievement_Update, -1)
MG_RECORDER(WarpBack, -1)
MG_RECORDER(store_Text, -1)
MG_RECORDER(cutscene_HoldToSkip, g_skipHeld)
MG_RECORDER(object_Attackable, g_attackable)
MG_RECORDER(menu_Open, g_menuHolder)

namespace {

using gametest::ScriptSwap;

// The sounds and sprites the tests look for, by their package index.
const double kRow = a::kSoundResultsRow, kBonus = a::kSoundResultsBonus, kMerge = a::kSoundResultsMerge;
const double kRecord = a::kSoundResultsRecord, kNoRecord = a::kSoundResultsNoRecord;

// The other-event kind and its animation-end number.
constexpr double kOtherEvent = 7;
constexpr double kAnimationEnd = 7;
// The draw-event kind and its GUI number.
constexpr int kDrawEvent = 8;
constexpr int kDrawGui = 64;

// Tests that loop over cases call TearDown and SetUp by hand to get a fresh stage for each one, so
// both have to work when run repeatedly within a single test.
class MinigameGoal : public StageDraw {
protected:
    // The base stage is set up first and the globals are written on top of it. The order at the
    // end also counts: MinigameGoalSave relies on the position of a swap in the list.
    void SetUp() override {
        StageDraw::SetUp();
        g_heard.clear();
        g_skipHeld = 0;
        g_attackable = 0;
        PlainPlayerFrame();
        global[g::coins_Minigame_Total] = 0;
        global[g::coins_Minigame_Collected] = 0;
        global[g::multiplier_Minigame] = 1;
        global[g::timer_Stop] = 0;
        global[g::layer_Screen] = -10000;
        // Row n holds minigame n + 1: column 0 is the stored progress and column 1 the best score.
        // Every row starts at progress 3 and score 0, so a test can tell an untouched row from a
        // written one.
        for (int row = 0; row < 5; ++row) {
            global[g::array_Minigame][row][0] = 3;
            global[g::array_Minigame][row][1] = 0;
        }
        // Keep game_Save second in this list: MinigameGoalSave::SetUp removes the swap at index 1
        // to get the real script back.
        for (auto [script, recorder] : std::initializer_list<std::pair<kwl::Script*, KwlRoutine>>{
                 {&sfx_Play, mgtest_sfx_Play},
                 {&game_Save, mgtest_game_Save},
                 {&achievement_Update, mgtest_achievement_Update},
                 {&WarpBack, mgtest_WarpBack},
                 {&store_Text, mgtest_store_Text},
                 {&cutscene_HoldToSkip, mgtest_cutscene_HoldToSkip},
                 {&object_Attackable, mgtest_object_Attackable},
                 {&menu_Open, mgtest_menu_Open}}) {
            swaps.push_back(std::make_unique<ScriptSwap>(*script, recorder));
        }
        Manager();
        // The results menu stands in as a plain instance that the test
        // removes to close it.
        g_menuHolder = Create(-100, -100, 1);
    }
    // The swaps and the menu instance are let go while the stage still stands. g_menuHolder is a
    // global, so without the reset it would carry a value from this stage into the next one.
    void TearDown() override {
        swaps.clear();
        g_menuHolder = Val();
        StageDraw::TearDown();
    }
    // A minigame room: its mode, lives, coins placed and collected, the
    // score so far and its goal far from the players.
    Val Room(double minigame, double lives, int coins, int collected, double score, int32_t goalObject) {
        global[g::mode_Minigame] = minigame;
        global[g::lives_Minigame] = lives;
        // Each coin adds itself to the room's total as it is created, so the number placed here
        // becomes the goal's coinsTotal. They stand at y 600, away from the goal at 200, 100.
        for (int n = 0; n < coins; ++n) Create(600 + 20 * n, 600, a::oMinigame_Collectible);
        // The collected count is written directly; no coin is actually picked up.
        global[g::coins_Minigame_Collected] = collected;
        Of(manager)[minigame_Score] = score;
        Of(manager)[minigame_ScoreString] = "000000"_s;
        goal = Create(200, 100, goalObject);
        Of(goal)[sprite_index] = Spr(kBox);
        Step();  // alarm 0 reads the mode and the coins
        return goal;
    }
    // A player on the goal.
    Val Touch() { return Player(Real(Of(goal)[x]), Real(Of(goal)[y]), 0); }
    double Goal(const kwl::VarAt& name) { return V(goal, name); }
    // Frames until the goal's results reach the step (at most limit).
    int StepUntilResults(double step, int limit = 2000) {
        // Returns 0 when the step has already been reached. The limit keeps a stalled tally from
        // looping forever; the return value then equals the limit, which the exact frame counts in
        // the tests would reject.
        int frames = 0;
        while (Goal(resultsStep) < step && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    // The texts the goal queued in the last begin step, after Create's.
    std::vector<Heard> Queued() {
        // Collects every store_Text call since g_heard was last cleared. To look at the texts of a
        // single frame, clear g_heard and then step once.
        std::vector<Heard> last;
        for (const Heard& c : CallsOf("store_Text")) last.push_back(c);
        return last;
    }
    void AnimationEnd(const Val& inst) {
        // Fires the animation-end event directly, with the instance as the one running it, so a
        // test needn't play the animation through.
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kOtherEvent, kAnimationEnd);
    }
    // Argument 2 of store_Text is the text, and it must match as a whole: "x1" is not found in
    // "x12".
    bool QueuedText(const std::string& text) {
        for (const Heard& c : Queued()) {
            if (c.args.size() > 2 && c.args[2] == text) return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    Val goal;
};

// ---- the end of a minigame and its tally ----

struct WinCase {
    const char* name;
    int coins, collected;
    double storedProgress, lives;
    // The bonus is 50000 for all coins plus 10000 per life: five of five coins with three lives
    // give 80000, four of five only 30000. The stored progress becomes 5 with all coins and 4
    // otherwise, unless it was higher already.
    double bonus, progress;
};

TEST_F(MinigameGoal, AWinTalliesItsBonusesIntoTheScoreAndStoresTheBestResult) {
    const WinCase cases[] = {
        {"every coin", 5, 5, 3, 3, 50000 + 30000, 5},
        {"one coin missing", 5, 4, 3, 3, 30000, 4},
        {"one coin missing never lowers an all-coins win", 5, 4, 5, 2, 20000, 5},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        global[g::array_Minigame][1][0] = c.storedProgress;
        // Lower than the smallest total in the table, 1000 + 20000, so every case sets a new best
        // score.
        global[g::array_Minigame][1][1] = 999;
        Room(2, c.lives, c.coins, c.collected, 1000, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
        EXPECT_EQ(Goal(minigame), 2);
        EXPECT_EQ(Goal(coinsTotal), c.coins);
        Touch();
        // One step is enough for the goal to notice the player, stop the timer and pause the game.
        // The frame count below starts after it.
        Step();
        EXPECT_EQ(Goal(isActive), 1);
        EXPECT_EQ(G(g::timer_Stop), 1);
        EXPECT_TRUE(IsTrue(global[g::pause_All]));
        // 20 steps of fade, then 61 + 121 + 128 to the end of the tally.
        const int frames = StepUntilResults(3);
        EXPECT_EQ(frames, 20 + 61 + 121 + 128);
        EXPECT_EQ(M(minigame_Score), 1000 + c.bonus);
        // Pads the expected score to six digits: 81000 has five, so one zero goes in front and
        // gives "081000". A score of more than six digits would make the unsigned count wrap
        // around, so the table has to stay below a million.
        EXPECT_EQ(Text(Of(manager)[minigame_ScoreString]), std::to_string(int(1000 + c.bonus)).insert(0, 6 - std::to_string(int(1000 + c.bonus)).size(), '0'));
        EXPECT_EQ(Real(global[g::array_Minigame][1][0]), c.progress);
        EXPECT_EQ(Real(global[g::array_Minigame][1][1]), 1000 + c.bonus);
        EXPECT_EQ(Goal(highscore), 1);
        // The score's pop shrinks back in 20 steps.
        EXPECT_DOUBLE_EQ(Goal(score_YScale), 1.95);
        // After 18 more steps the scale is still above 1 and the 19th brings it to exactly 1: 0.95
        // in 19 steps, or 0.05 a step.
        Step(18);
        EXPECT_GT(Goal(score_YScale), 1);
        Step();
        EXPECT_EQ(Goal(score_YScale), 1);
        EXPECT_EQ(Plays(kRow).size(), 3u);
        EXPECT_EQ(Plays(kRecord).size(), 1u);
        // Only the all-coins case has a bonus above 50000, so this expects the merge sound there
        // and silence in the other two.
        EXPECT_EQ(Plays(kMerge).size(), c.bonus > 50000 ? 1u : 0u);
        EXPECT_EQ(CallsOf("game_Save").size(), 1u);
        EXPECT_TRUE(CallsOf("achievement_Update").empty());
        // The goal is not restarted by a later touch: a new player on it
        // leaves the results where they stand and saves nothing more.
        const double state = Goal(isActive);
        const double alpha = Goal(drawAlpha);
        Val late = Touch();
        Step(2);
        EXPECT_TRUE(Active(late));
        EXPECT_EQ(Goal(isActive), state);
        EXPECT_EQ(Goal(drawAlpha), alpha);
        EXPECT_EQ(Goal(resultsStep), 3);
        EXPECT_EQ(CallsOf("game_Save").size(), 1u);
    }
}

// Minigame 1 uses row 0, whose best score of 500 is below the 800 brought into the results. All
// three coins are collected and a life is set, so a bonus wrongly paid on a loss would show in the
// score.
TEST_F(MinigameGoal, ALossRunsAtDoubleSpeedAddsNoBonusAndStillKeepsABetterScore) {
    global[g::array_Minigame][0][1] = 500;
    Room(1, 1, 3, 3, 800, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    // What the player's death does on the last life.
    Of(goal)[isActive] = -1;
    Of(goal)[names::alarm][1] = 30;
    const int frames = StepUntilResults(3);
    // 100 steps of fade; the timer counts 2 a step; the bonuses pass at once.
    EXPECT_EQ(frames, 100 + 31 + 61 + 46);
    EXPECT_EQ(M(minigame_Score), 800);
    // A loss leaves the progress at 3 even though it raises the best score.
    EXPECT_EQ(Real(global[g::array_Minigame][0][0]), 3);
    EXPECT_EQ(Real(global[g::array_Minigame][0][1]), 800);
    EXPECT_EQ(Goal(highscore), 1);
    EXPECT_EQ(Goal(score_YScale), 1);
    EXPECT_EQ(G(g::timer_Stop), 1);
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);
    // The lives read x0 and no bonus text shows.
    g_heard.clear();
    // With the records just cleared, this single step leaves one frame's texts to check.
    Step();
    EXPECT_TRUE(QueuedText("x0"));
    for (const Heard& c : Queued()) EXPECT_NE(c.args[2].substr(0, 1), "+");
}

// One of two coins earns nothing and one life earns 10000, so 1000 + 10000 meets the stored 11000
// exactly. Only a strictly higher score counts as a record.
TEST_F(MinigameGoal, AnEqualScoreIsNoNewBest) {
    global[g::array_Minigame][2][1] = 1000 + 10000;
    Room(3, 1, 2, 1, 1000, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Touch();
    StepUntilResults(3);
    EXPECT_EQ(M(minigame_Score), 11000);
    EXPECT_EQ(Goal(highscore), 0);
    EXPECT_EQ(Plays(kRecord).size(), 0u);
    EXPECT_EQ(Plays(kNoRecord).size(), 1u);
    EXPECT_EQ(Real(global[g::array_Minigame][2][1]), 11000);
}

TEST_F(MinigameGoal, TheTimedMinigameCountsItsMultiplierInPlaceOfLives) {
    global[g::multiplier_Minigame] = 12;
    Room(5, 1, 1, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Touch();
    StepUntilResults(3);
    // 12 times 10000. Counting the single life instead would give 10000, and the uncollected coin
    // rules out the coin bonus.
    EXPECT_EQ(M(minigame_Score), 120000);
    Step();
    EXPECT_TRUE(QueuedText("x12"));
}

TEST_F(MinigameGoal, HoldingSkipHurriesTheTallySilencesItAndOpensTheMenuAtOnce) {
    Room(4, 2, 1, 1, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    // Setting this after Room works because the recorder reads it on every call.
    g_skipHeld = 1;
    Touch();
    const int frames = StepUntilResults(3);
    // The timer counts 4 a step; the first frame is the touch.
    EXPECT_EQ(frames, 1 + 20 + 16 + 31 + 38);
    for (double gain : Plays(kMerge)) EXPECT_EQ(gain, 0);
    for (double gain : Plays(kRecord)) EXPECT_EQ(gain, 0);
    // The gain loops above also pass on an empty list, so this count shows that the record sound
    // did play, at gain 0.
    EXPECT_EQ(Plays(kRecord).size(), 1u);
    // A single step opens the menu here; without skip held the goal waits 181 steps.
    Step();
    EXPECT_EQ(Goal(resultsStep), 4);
    EXPECT_EQ(CallsOf("menu_Open").size(), 1u);
}

TEST_F(MinigameGoal, BeatingEveryMinigameUpdatesTheAchievementEachTime) {
    // Every row but index 3 is already beaten, and minigame 4 fills that one, so this win
    // completes the set.
    for (int row : {0, 1, 2, 4}) global[g::array_Minigame][row][0] = 4;
    Room(4, 2, 0, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Touch();
    StepUntilResults(3);
    ASSERT_EQ(CallsOf("achievement_Update").size(), 1u);
    EXPECT_EQ(CallsOf("achievement_Update")[0].Num(0), 15);
    // No coins in the room counts as all of them.
    EXPECT_EQ(Real(global[g::array_Minigame][3][0]), 5);
}

// The goal is still in its losing state, -1, after ten steps. The touch moves it to 1, and win
// follows one step later, so the tally runs as a win.
TEST_F(MinigameGoal, ATouchWhileALossFadesInTurnsItIntoAWin) {
    Room(1, 1, 0, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Of(goal)[isActive] = -1;
    Of(goal)[names::alarm][1] = 30;
    Step(10);
    Touch();
    Step();
    EXPECT_EQ(Goal(isActive), 1);
    Step();
    EXPECT_EQ(Goal(win), 1);
    StepUntilResults(3);
    EXPECT_EQ(Real(global[g::array_Minigame][0][0]), 5);
    // 50000 because a room without coins counts as complete, plus 10000 for the one life.
    EXPECT_EQ(M(minigame_Score), 60000);
}

// Mode 0 has no row of its own, since minigame n is stored in row n - 1. All five rows are checked
// to catch a write to a neighbouring one.
TEST_F(MinigameGoal, AGoalOutsideTheMinigamesStoresNothingAndStillSaves) {
    Room(0, 4, 0, 0, 100, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Touch();
    StepUntilResults(3);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Real(global[g::array_Minigame][row][0]), 3);
        EXPECT_EQ(Real(global[g::array_Minigame][row][1]), 0);
    }
    EXPECT_EQ(CallsOf("game_Save").size(), 1u);
}

// ---- the way out ----

TEST_F(MinigameGoal, TheResultsMenuOpensOnItsPageAndItsClosingLeadsBackAfterFivePausedSteps) {
    Room(2, 4, 0, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Touch();
    StepUntilResults(3);
    // The goal waits through 180 steps with the full results on screen; the next step opens the
    // menu.
    Step(180);
    EXPECT_EQ(Goal(resultsStep), 3);
    Step();
    EXPECT_EQ(Goal(resultsStep), 4);
    ASSERT_EQ(CallsOf("menu_Open").size(), 1u);
    EXPECT_EQ(CallsOf("menu_Open")[0].Num(0), a::pPlayer);
    // The goal writes these fields into the instance that menu_Open returned, which is how the
    // menu learns its page.
    EXPECT_EQ(V(g_menuHolder, menu), 73);
    EXPECT_EQ(V(g_menuHolder, menuType), 1);
    EXPECT_EQ(V(g_menuHolder, currentSelection), 73);
    // A real menu keeps the goal waiting.
    Val open = Create(-200, -200, a::oMenu);
    Step(10);
    // The countdown is held at 5 as long as an oMenu instance exists. Once it is gone each step
    // takes one off: four steps leave 1, and the fifth reaches 0 and calls WarpBack.
    EXPECT_EQ(Goal(activeMenu), 5);
    frame->Call(fn::instance_destroy, open);
    Step(4);
    EXPECT_EQ(Goal(activeMenu), 1);
    EXPECT_TRUE(CallsOf("WarpBack").empty());
    EXPECT_TRUE(IsTrue(global[g::pause_All]));
    Step();
    EXPECT_EQ(Goal(activeMenu), 0);
    EXPECT_EQ(CallsOf("WarpBack").size(), 1u);
    // The countdown rests at 0, so the further steps must not warp a second time.
    Step(3);
    EXPECT_EQ(CallsOf("WarpBack").size(), 1u);
}

// ---- the results texts ----

TEST_F(MinigameGoal, CoinsShowThreeDigitsAndTheBonusesLineUp) {
    struct Case {
        int collected;
        double lives;
        const char* coins;
        const char* allCoins;
        // Each life is worth 10000, so ten lives give "+100000", one character longer than
        // "+50000". The coin bonus then gets a space after its plus sign to bring both to seven
        // characters.
        const char* lifeBonus;
    } cases[] = {
        {7, 4, "007/120", "", "+40000"},
        {42, 4, "042/120", "", "+40000"},
        {120, 4, "120/120", "+50000", "+40000"},
        {120, 10, "120/120", "+ 50000", "+100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        TearDown();
        SetUp();
        // The total is set directly and Room places no coins, which avoids creating 120 instances.
        global[g::coins_Minigame_Total] = 120;
        Room(1, c.lives, 0, c.collected, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
        Touch();
        StepUntilResults(2);
        Step(62);
        EXPECT_TRUE(QueuedText(c.coins));
        EXPECT_TRUE(QueuedText(c.allCoins));
        EXPECT_TRUE(QueuedText(c.lifeBonus));
        EXPECT_TRUE(QueuedText(std::string("x") + std::to_string(int(c.lives))));
        g_heard.clear();
    }
}

// ---- the results screen ----

TEST_F(MinigameGoal, ALossFadingInDrawsOnlyTheFadeAndTheResultsDrawTheTitleCard) {
    Room(1, 4, 0, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    // The screen fully laid out, its fade half way, its background clear.
    Of(goal)[drawAlpha] = 0.5;
    Of(goal)[drawAlpha2] = 0;
    Of(goal)[dividerXScale] = 18;
    Of(goal)[titleCardYScale] = 1;
    const int cardX = 170, cardY = int(V(goal, titleCardYOffset)) + 4;
    const double card = FillRed(a::sMinigame_TitleCard);
    // If the card had next to no red, the drawn and undrawn cases would look alike within the 0.02
    // tolerance and the test would prove nothing.
    ASSERT_GT(card, 0.1);
    struct Case {
        double state;
        double red;  // at the title card
    } cases[] = {{0, 0}, {-1, 0}, {2, card}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Nothing steps between the draws, so the state is the only thing that differs from one
        // picture to the next.
        Of(goal)[isActive] = c.state;
        const int32_t s = DrawnOn(goal, kDrawEvent, kDrawGui, 320, 180);
        EXPECT_NEAR(Red(s, cardX, cardY), c.red, 0.02);
        Surface_Free(s, false);
    }
}

TEST_F(MinigameGoal, TheFirstBackgroundMovesOnlyOnItsMiddleFramesTheOthersScrollAlways) {
    struct Case {
        double minigame;
        // Minigame 5, for example, moves 1 to the right and 0.25 up per step, which makes 10 and
        // -2.5 after ten steps.
        double dx10, dy10;  // moved in the first 10 results steps
    } cases[] = {{1, 0, 0}, {2, 10, 0}, {3, 0, -5}, {4, 5, 0}, {5, 10, -2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minigame);
        TearDown();
        SetUp();
        Room(c.minigame, 4, 0, 0, 0, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
        // Puts the goal straight into its results state, without a touch or a fade, so the ten
        // steps are all scrolling steps.
        Of(goal)[isActive] = 2;
        Of(goal)[drawOffset_X] = 0;
        Of(goal)[drawOffset_Y] = 0;
        Step(10);
        EXPECT_NEAR(Goal(drawOffset_X), c.dx10, 1e-9);
        EXPECT_NEAR(Goal(drawOffset_Y), c.dy10, 1e-9);
        if (c.minigame == 1) {
            // Frames 2 to 7 of its animation move it; it then rests again.
            Step(25);
            // 35 steps have passed in all, and 24 of them moved the picture by 0.5. Spread over
            // six animation frames, that is four steps a frame.
            EXPECT_DOUBLE_EQ(Goal(drawOffset_X), 0.5 * 24);
            const double moved = Goal(drawOffset_X);
            Step(10);
            EXPECT_EQ(Goal(drawOffset_X), moved);
            EXPECT_LE(Goal(drawIndex), 8);
        }
    }
}

// ---- the save ----

class MinigameGoalSave : public MinigameGoal {
protected:
    // The base SetUp has to run first, because it fills the swap list that the last line edits.
    // The save folder must exist before the goal saves into it.
    void SetUp() override {
        MinigameGoal::SetUp();
        SaveArea_SetGameFile((m_root + "/data.win").c_str());
        iotest::SetSaveProject("MinigameTest", false);
        mkdir(Save_GetPrePend().c_str(), 0777);
        global[g::_platform] = "PC"_s;
        global[g::isBonus] = 0;
        global[g::saveFile] = 0;
        // Index 1 is game_Save in the base fixture's list. The other scripts stay replaced, so
        // only the save runs for real.
        swaps.erase(swaps.begin() + 1);  // the real slot writer
    }
};

TEST_F(MinigameGoalSave, TheBestScoreReachesTheSaveSlot) {
    Room(3, 2, 0, 0, 4321, a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    Val p = Touch();
    Of(p)[player_Character] = global[g::array_Characters][0];  // the save names the player's character
    StepUntilResults(3);
    std::ifstream in(Save_GetPrePend() + "Save1.save", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Minigame 3 is the third entry: 4321 + 50000 for a room without coins + 20000 for two lives
    // makes 74321. The other entries keep their starting values.
    EXPECT_NE(s.str().find("\"arcade_MinigameScores\":\"0|0|74321|0|0\""), std::string::npos) << s.str().substr(0, 400);
    EXPECT_NE(s.str().find("\"arcade_Minigames\":\"3|3|5|3|3\""), std::string::npos);
}

// ---- the goals ----

TEST_F(MinigameGoal, TheChimeGoalWantsAnAttackAndVoicesTheTouchingCharacter) {
    for (double duck : {1.0, 0.0}) {
        SCOPED_TRACE(duck);
        TearDown();
        SetUp();
        Room(1, 4, 0, 0, 0, a::oMinigame_Goal_CHIME_RUNNERS);
        Val player = Touch();
        Of(player)[isDuck] = duck;
        // The player stands on the goal all this time, but object_Attackable returns 0, so contact
        // alone must not finish the room.
        Step(3);
        EXPECT_EQ(Goal(isActive), 0);
        EXPECT_TRUE(Plays(a::kSoundChimeGoal).empty());
        g_attackable = 1;
        Step();
        EXPECT_EQ(Goal(isActive), 1);
        EXPECT_EQ(Real(Of(goal)[sprite_index]), a::kSpriteChimeGoalReached);
        EXPECT_EQ(G(g::timer_Stop), 1);
        const std::vector<double> voice = Plays(duck > 0 ? a::kSoundFinishDuck : a::kSoundFinishOther);
        ASSERT_EQ(voice.size(), 1u);
        EXPECT_DOUBLE_EQ(voice[0], 0.8);
        EXPECT_EQ(Plays(a::kSoundChimeGoal).size(), 1u);
        // The chime is the last sound of the winning step, so the character's voice comes before
        // it.
        EXPECT_EQ(CallsOf("sfx_Play").back().Num(0), a::kSoundChimeGoal);
        Player(Real(Of(goal)[x]), Real(Of(goal)[y]), 1);
        Step();
        // Three refused steps and the winning one make four questions. The second player's touch
        // adds none, because a finished goal no longer asks.
        EXPECT_EQ(CallsOf("object_Attackable").size(), 4u);
        EXPECT_EQ(Plays(a::kSoundChimeGoal).size(), 1u);
    }
}

TEST_F(MinigameGoal, FloatingGoalsDrawAtWholePixelsAndCollideWhereTheyArePlaced) {
    for (int32_t object : {a::oMinigame_Goal_HOP_PRINCE, a::oMinigame_Goal_QUICK_PIP_RUNNER,
                           a::oMinigame_Goal_READY_AIM_FIRANHA}) {
        SCOPED_TRACE(object);
        TearDown();
        SetUp();
        Room(1, 4, 0, 0, 0, object);
        // A half-pixel position shows the difference between the placed position, which must stay
        // 200.5, and the drawn one, which must be rounded.
        Of(goal)[x] = 200.5;
        EXPECT_EQ(Goal(hover_Timer_Max), 0.2);
        Step(40);
        EXPECT_EQ(Goal(x), 200.5);
        // The hover lives only in the visual offsets. Moving x and y instead would shift the spot
        // where a player can touch the goal.
        EXPECT_EQ(Goal(y), 100);
        EXPECT_NE(Goal(visualOffset_Y), 0);
        EXPECT_EQ(Goal(drawOffset_X), std::round(200.5 + Goal(visualOffset_X)));
        EXPECT_EQ(Goal(drawOffset_Y), std::round(100 + Goal(visualOffset_Y)));
        // The goal at the placed position wins; then the hover stops.
        Touch();
        Step();
        EXPECT_EQ(Goal(isActive), 1);
        // Taken right after the win, so the five steps that follow must leave both the hover's
        // phase and the drawn height as they are.
        const double heldY = Goal(drawOffset_Y), phase = Goal(hover_Timer);
        Step(5);
        EXPECT_EQ(Goal(hover_Timer), phase);
        EXPECT_EQ(Goal(drawOffset_Y), heldY);
        // Only one goal hides itself and speaks at the win.
        const bool speaks = object == a::oMinigame_Goal_READY_AIM_FIRANHA;
        EXPECT_EQ(Plays(a::kSoundGoalVoice).size(), speaks ? 1u : 0u);
        EXPECT_EQ(Real(Of(goal)[sprite_index]) == a::kSpriteNoLivesIcon, speaks);
    }
}

// ---- checkpoints, coins and the figure ----

TEST_F(MinigameGoal, TheLastCheckpointTakenIsTheRespawnPoint) {
    EXPECT_EQ(M(minigame_Checkpoint), -4);
    Val first = Create(100, 300, a::oMinigame_Checkpoint);
    Val second = Create(300, 300, a::oMinigame_Checkpoint);
    Of(first)[sprite_index] = Spr(kBox);
    Of(second)[sprite_index] = Spr(kBox);
    EXPECT_EQ(V(first, hide), 1);
    Step();
    // Checkpoints that merely stand in the room don't change the value; it takes a player's touch.
    EXPECT_EQ(M(minigame_Checkpoint), -4);
    Val one = Player(100, 300, 0);
    Player(100, 300, 1);
    Step();
    EXPECT_EQ(M(minigame_Checkpoint), Real(first));
    EXPECT_EQ(V(first, isActive), 1);
    Of(one)[x] = 300;
    // Player 1 still stands on the first checkpoint while player 0 reaches the second. The first
    // is already active, so it doesn't take the respawn point back.
    Step();
    EXPECT_EQ(M(minigame_Checkpoint), Real(second));
    Of(one)[x] = 100;
    Step();
    // Returning to a checkpoint that was already taken changes nothing.
    EXPECT_EQ(M(minigame_Checkpoint), Real(second));
}

TEST_F(MinigameGoal, CoinsCountThemselvesAndStaggerTheirStartOverThirteenSlots) {
    // The stagger counter is shared by everything that uses it, so it is reset to give the first
    // coin slot 1.
    global[g::timer_StaggeredCreation] = 0;
    std::vector<double> slots;
    // Fifteen coins are enough to pass the end of the thirteen slots: the coin at index 12 gets
    // slot 13 and the one at index 13 starts again at 1.
    for (int n = 0; n < 15; ++n) {
        Val coin = Create(20 * n, 500, a::oMinigame_Collectible);
        slots.push_back(Real(Of(coin)[names::alarm][11]));
        EXPECT_EQ(V(coin, spriteNumber), 7);
        EXPECT_EQ(V(coin, isActive), 1);
    }
    // No step has run yet, so the coins must have counted themselves on creation.
    EXPECT_EQ(G(g::coins_Minigame_Total), 15);
    EXPECT_EQ(slots.front(), 1);
    EXPECT_EQ(slots[12], 13);
    EXPECT_EQ(slots[13], 1);
}

TEST_F(MinigameGoal, TheFigureHoldsItsFirstFrameBetweenItsAnimations) {
    Val figure = Create(400, 400, a::oMinigame_Vozudi);
    EXPECT_EQ(V(figure, globallyLoaded), 1);
    EXPECT_EQ(V(figure, despawns), 1);
    // With the animation running at full speed, the image index would move on during the steps
    // below unless the figure holds it at 0.
    Of(figure)[image_speed] = 1;
    // The end of an animation in a phase other than the two animations
    // changes nothing.
    for (double phase : {0.0, 2.0, 4.0}) {
        Of(figure)[isActive] = phase;
        AnimationEnd(figure);
        EXPECT_EQ(V(figure, isActive), phase);
    }
    Of(figure)[isActive] = 1;
    AnimationEnd(figure);
    EXPECT_EQ(V(figure, isActive), 2);
    Step(3);
    EXPECT_EQ(V(figure, image_index), 0);
    // The second animation ends like the first by moving to the next phase, and by then the figure
    // must also show its second sprite.
    Of(figure)[isActive] = 3;
    AnimationEnd(figure);
    EXPECT_EQ(V(figure, isActive), 4);
    EXPECT_EQ(Real(Of(figure)[sprite_index]), a::kSpriteVozudiSecond);
}

}  // namespace
