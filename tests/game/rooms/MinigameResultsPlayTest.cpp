// A minigame played to its results and out again, through the real start-up:
// a file whose cartridges all stand in their cabinets is resumed, the hub's
// fifth cabinet started with up and confirmed, which leads into the plain-run
// minigame (s95) and notes the hub as the room to come back to. Won: the run
// beats the walker on its floor, whose points float up from it and go, and
// comes to the chime goal at the floor's end, which a walk into it does not
// ring and an attack does, with its reached look, the player's voice and the
// chime; the results fade in, show the coins, the multiplier and
// the score, add the multiplier's bonus, keep the progress and the best score
// in the file and show the best-score label. Won with both coins of the
// run taken by jumps on the way: the coins' bonus merges into the
// multiplier's and the progress of a win with every coin is kept. Lost: the run walks into the walker, which ends its one life; the
// results show no bonus, and the progress stays. Either way the menu that
// follows is left with "no" and the goal warps back to the hub. The music
// turns to the win's or the loss's track. The second cabinet leads into the
// auto-runner (s92), won by a jump into its goal, the fourth into the
// swimmer (s94), won by a leap out of the water into its goal, and the first
// into the leaping minigame (s91), won by charged leaps; the results of each
// show over the minigame's own background. An auto-runner win below the
// file's best score keeps the best.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the arrows walk and start a cabinet (up), Space
// jumps, Z attacks, Return confirms.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kJump = 32, kAttack = 90, kEnter = 13;
constexpr int kWalkFrames = 600, kSettleFrames = 30, kDoorFrames = 200, kIntroFrames = 400, kJumpHoldFrames = 10;
// The goal's states: playing, won and fading, lost and fading, the results.
constexpr double kPlaying = 0, kWonFading = 1, kLostFading = -1, kResults = 2;
// The results steps of the best-score label and of the menu's way out.
constexpr double kBestShown = 3, kWayOut = 4;
// The timed minigame's number, the menu's results page and its "no" row.
constexpr int kTimedMinigame = 5;
constexpr double kResultsPage = 73, kNoRow = 81;
// Progress of a minigame whose cartridge is in its cabinet, and won.
constexpr const char* kAllInserted = "3|3|3|3|3";
// The phases of the figure beside the timed minigame's goal: waiting on
// its first frame, its second animation, done.
constexpr double kFigureWaiting = 2, kFigureSecond = 3, kFigureDone = 4;
// The music controller's track rows of a won and a lost minigame.
constexpr double kWinMusic = 89, kLossMusic = 90;

class MinigameResults : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    Val Goal() { return First(a::oMinigame_Goal_CHIME_RUNNERS); }
    double Goal(const kwl::VarAt& name) { return V(Goal(), name); }
    double Score() { return V(First(a::oStage), minigame_Score); }
    std::string Where() { return PlayAt(m_errors); }
    double MusicRow() { return ToReal(F().Of(First(a::oMusic))[jukeboxMode][0.0]); }
    double MidX(const Val& inst) { return (V(inst, bbox_left) + V(inst, bbox_right)) / 2; }
    std::string Saved(const char* key) {
        std::string value;
        Member(ReadFile(m_folder + "Save1.save"), key, value);
        return value;
    }

    // A file whose every cartridge stands in its cabinet, resumed; through
    // the hub's cabinet of the minigame into its room, its intro played out.
    void IntoTheTimedMinigame() {
        IntoTheMinigame(kTimedMinigame, a::s95);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Goal(isActive), kPlaying);
        ASSERT_TRUE(Exists(a::oMinchi)) << "the run holds no walker";
    }
    void IntoTheMinigame(int number, int32_t room, const std::string& scores = "0|0|0|0|0") {
        const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
        ASSERT_FALSE(progress.empty()) << "no save to start on";
        const std::string save = With(With(progress, "arcade_Minigames", kAllInserted), "arcade_MinigameScores", scores);
        ASSERT_NE(save, progress) << "the record holds no minigame states";
        ASSERT_EQ(OnTheFirstMap(save), "") << Where();
        ASSERT_TRUE(G().Enter(a::m0)) << Where();
        G().Frames(2 * kSettleFrames);
        Val cabinet(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_Arcade_Cabinet)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oScenery_Arcade_Cabinet), k);
            if (V(each, minigame) == number) cabinet = each;
        }
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, cabinet))) << "the hub holds no cabinet " << number;
        const bool rightwards = MidX(Player()) < MidX(cabinet);
        IO_OnKeyDown(rightwards ? kRight : kLeft, 0, false);
        const bool reached = Until([&] {
            return rightwards ? MidX(Player()) >= MidX(cabinet) - 4 : MidX(Player()) <= MidX(cabinet) + 4;
        }, kWalkFrames);
        IO_OnKeyUp(rightwards ? kRight : kLeft, 0);
        ASSERT_TRUE(reached) << "the cabinet stands where no walk meets it" << Where();
        G().Frames(kSettleFrames);
        Press(kUp);
        ASSERT_TRUE(Until([&] { return V(cabinet, menu) == 2; }, kSettleFrames)) << "up did not open the title card"
                                                                                 << Where();
        Press(kEnter);
        ASSERT_TRUE(InRoom(room, kDoorFrames)) << "the card did not lead into the minigame" << Where();
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    }
    // Through the second cabinet into the auto-runner (s92), on a file with
    // the best scores given; the runner left to run until it is just before
    // the goal floating a hop over the end of its floor, and a jump into it.
    // The goal, the run won and its results in.
    Val WinTheAutoRunner(const std::string& scores = "0|0|0|0|0") {
        IntoTheMinigame(2, a::s92, scores);
        if (HasFatalFailure()) return Val(-4.0);
        if (!Exists(a::oMinigame_Goal_QUICK_PIP_RUNNER)) {
            ADD_FAILURE() << "the run holds no goal";
            return Val(-4.0);
        }
        const Val goal = First(a::oMinigame_Goal_QUICK_PIP_RUNNER);
        EXPECT_EQ(V(goal, isActive), kPlaying);
        if (!Until([&] { return V(Player(), bbox_right) >= V(goal, bbox_left) - 24; }, 3 * kWalkFrames)) {
            ADD_FAILURE() << "the run never came to its goal" << Where();
            return Val(-4.0);
        }
        EXPECT_EQ(V(goal, isActive), kPlaying) << "the run ended before its goal";
        IO_OnKeyDown(kJump, 0, false);
        const bool ended = Until([&] { return V(goal, isActive) != kPlaying; }, kSettleFrames);
        IO_OnKeyUp(kJump, 0);
        if (!ended) {
            ADD_FAILURE() << "the jump did not reach the goal" << Where();
            return Val(-4.0);
        }
        EXPECT_EQ(V(goal, isActive), kWonFading) << "the run was lost on the way" << Where();
        if (!Until([&] { return V(goal, isActive) == kResults; }, 25)) {
            ADD_FAILURE() << "the fade did not end in the results";
            return Val(-4.0);
        }
        return goal;
    }
    // Right along the floor until the goal's state leaves play, or with
    // stomp until the player stands in the goal; with stomp, a jump onto
    // the walker on the way, and a stand while the points it scores float
    // up from it, until their text has played its end and gone.
    void RunRight(bool stomp) {
        const Val walker = First(a::oMinchi);
        IO_OnKeyDown(kRight, 0, false);
        if (stomp) {
            ASSERT_TRUE(Until([&] { return V(Player(), bbox_right) >= V(walker, bbox_left) - 40; }, kWalkFrames))
                << Where();
            Press(kJump);
            IO_OnKeyUp(kRight, 0);
            ASSERT_TRUE(Until([&] { return Exists(a::oTextEffect); }, kSettleFrames))
                << "the stomp floated no points" << Where();
            const Val points = First(a::oTextEffect);
            // A stomp's 100 points, times the cartridges' multiplier.
            EXPECT_EQ(ToReal(F().Of(points)[text]), 100 * ToReal(F().global[g::multiplier_Minigame]))
                << "the floating text is not the stomp's points";
            EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, points)); }, 300))
                << "the floating points never went" << Where();
            IO_OnKeyDown(kRight, 0, false);
            WalkIntoTheGoal();
            return;
        }
        const bool ended = Until([&] { return Goal(isActive) != kPlaying; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(ended) << "the run never ended" << Where();
    }
    // With right held: on until the goal's state leaves play or the player
    // stands in the goal, and right let go.
    void WalkIntoTheGoal() {
        const bool at = Until([&] { return Goal(isActive) != kPlaying || MidX(Player()) >= MidX(Goal()); },
                              kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(at) << "the run never came to its goal" << Where();
    }
    // Right along the floor with a jump at each coin, left to right, until
    // the player stands in the goal: the jump at the first coin comes down
    // on the walker beyond it, the one at the second on the bare floor.
    void RunRightThroughTheCoins() {
        std::vector<Val> coins;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oMinigame_Collectible)))); k < n; ++k) {
            coins.push_back(F().Call(fn::instance_find, Obj(a::oMinigame_Collectible), k));
        }
        std::sort(coins.begin(), coins.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
        ASSERT_EQ(coins.size(), 2u) << "the run does not hold its two coins";
        IO_OnKeyDown(kRight, 0, false);
        for (const Val& coin : coins) {
            const double left = V(coin, bbox_left);
            ASSERT_TRUE(Until([&] { return V(Player(), bbox_right) >= left - 10; }, kWalkFrames)) << Where();
            // The jump held on a while after the coin, to its full height.
            IO_OnKeyDown(kJump, 0, false);
            const bool taken = Until([&] { return !IsTrue(F().Call(fn::instance_exists, coin)); }, kSettleFrames);
            G().Frames(kJumpHoldFrames);
            IO_OnKeyUp(kJump, 0);
            ASSERT_TRUE(taken) << "the jump did not take the coin at " << left << Where();
            ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Player())[onGround]); }, 4 * kSettleFrames)) << Where();
            ASSERT_EQ(Goal(isActive), kPlaying) << "the run ended on the way" << Where();
        }
        EXPECT_FALSE(Exists(a::oMinchi)) << "the walker was not beaten";
        WalkIntoTheGoal();
    }
    // An attack where the player stands; true when it rang the goal.
    bool Ring() {
        IO_OnKeyDown(kAttack, 0, false);
        const bool rung = Until([&] { return Goal(isActive) != kPlaying; }, kSettleFrames);
        IO_OnKeyUp(kAttack, 0);
        return rung;
    }
    bool InTheGoal() {
        return IsTrue(F().Call(fn::instance_exists, Player())) &&
               V(Player(), bbox_right) > Goal(bbox_left) && V(Player(), bbox_left) < Goal(bbox_right) &&
               V(Player(), bbox_bottom) > Goal(bbox_top) && V(Player(), bbox_top) < Goal(bbox_bottom);
    }
    // The texts the goal queued for its results this step, each with its
    // vertical scale.
    std::vector<std::pair<std::string, double>> Queued() {
        std::vector<std::pair<std::string, double>> texts;
        for (int q = 0; q < 4; ++q) {
            const Val list = F().Of(Goal())[list_Text][double(q)];
            const int n = int(ToReal(F().Call(fn::ds_list_size, list)));
            // Each queued text is ten values, the text third, its vertical
            // scale last.
            for (int i = 2; i + 7 < n; i += 10) {
                const Val text = F().Call(fn::ds_list_find_value, list, i);
                if (IsString(text)) {
                    texts.emplace_back(Value_GetText(text.get()), ToReal(F().Call(fn::ds_list_find_value, list, i + 7)));
                }
            }
        }
        return texts;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& queued : Queued()) texts.push_back(queued.first);
        return texts;
    }
    // The vertical scale the text was queued with this step; 0 when it was
    // not queued.
    double ScaleOf(const std::string& text) {
        for (const auto& queued : Queued()) {
            if (queued.first == text) return queued.second;
        }
        return 0;
    }
    bool Shows(const std::string& text) {
        const std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static std::string Joined(const std::vector<std::string>& texts) {
        std::string all;
        for (const std::string& t : texts) all += "[" + t + "]";
        return all;
    }
    // The results' menu left with "no": the goal waits, then warps back to
    // the hub the cabinet led from.
    void OutByTheMenu() {
        ASSERT_TRUE(Until([&] { return Goal(resultsStep) == kWayOut; }, 600)) << "the results opened no menu";
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "the menu takes no keys";
        EXPECT_EQ(V(First(a::oMenu), menu), kResultsPage);
        for (int n = 0; n < 3 && SelectedRow() != kNoRow; ++n) MenuTap(kRight);
        ASSERT_EQ(SelectedRow(), kNoRow) << "the results menu offers no \"no\"";
        MenuTap(kEnter);
        ASSERT_FALSE(Exists(a::oMenu)) << "\"no\" left the menu open";
        EXPECT_EQ(G().Room(), a::s95) << "the goal did not wait after the menu";
        ASSERT_TRUE(InRoom(a::m0, kDoorFrames)) << "the goal did not warp back to the hub" << Where();
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, kSettleFrames));
        EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the hub was entered paused";
    }
};

TEST_F(MinigameResults, AWonRunShowsItsTallyAddsTheMultiplierBonusKeepsTheBestScoreAndWarpsBackToTheHub) {
    IntoTheTimedMinigame();
    if (HasFatalFailure()) return;
    RunRight(true);
    if (HasFatalFailure()) return;
    // Walked into, the chime goal stays open.
    ASSERT_EQ(Goal(isActive), kPlaying) << "a walk into the chime goal ended the run" << Where();
    G().Frames(kSettleFrames);
    ASSERT_TRUE(InTheGoal()) << "the walk did not stop in the goal" << Where();
    ASSERT_EQ(Goal(isActive), kPlaying) << "standing in the chime goal ended the run" << Where();
    // An attack in it rings it: the reached look, the player's voice and
    // the chime.
    const bool duck = IsTrue(F().Of(Player())[isDuck]);
    ASSERT_TRUE(Ring()) << "the attack did not ring the goal" << Where();
    ASSERT_EQ(Goal(isActive), kWonFading) << "the run did not reach the goal" << Where();
    EXPECT_TRUE(Eq(F().Of(Goal())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteChimeGoalReached)))
        << "the goal did not take its reached look";
    EXPECT_TRUE(gametest::Sounding(duck ? a::kSoundFinishDuck : a::kSoundFinishOther)) << "the voice was not heard";
    EXPECT_FALSE(gametest::Sounding(duck ? a::kSoundFinishOther : a::kSoundFinishDuck)) << "the other voice was heard";
    EXPECT_TRUE(gametest::Sounding(a::kSoundChimeGoal)) << "the chime was not heard";
    EXPECT_FALSE(Exists(a::oMinchi)) << "the walker was not beaten";
    const double played = Score(), multiplier = ToReal(F().global[g::multiplier_Minigame]);
    EXPECT_GT(played, 0) << "beating the walker scored nothing";
    EXPECT_TRUE(IsTrue(F().global[g::timer_Stop])) << "the clock runs on after the win";
    EXPECT_TRUE(IsTrue(F().global[g::pause_All])) << "the win did not pause the game";
    // A win fades to black in 20 steps.
    ASSERT_TRUE(Until([&] { return Goal(isActive) == kResults; }, 25)) << "the fade did not end in the results";
    EXPECT_EQ(Goal(minigame), kTimedMinigame);
    EXPECT_EQ(Goal(win), 1);
    EXPECT_EQ(MusicRow(), kWinMusic) << "the win's music did not start";

    // The rows: coins of the room, the multiplier, the score.
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Goal())[drawScore]); }, 200)) << "the rows never showed";
    const double collected = ToReal(F().global[g::coins_Minigame_Collected]);
    const double total = ToReal(F().global[g::coins_Minigame_Total]);
    ASSERT_LT(collected, total) << "the run took every coin";
    const std::string coins = "00" + std::to_string(int(collected)) + "/" + std::to_string(int(total));
    EXPECT_TRUE(Shows(coins)) << Joined(Texts());
    EXPECT_TRUE(Shows("x" + std::to_string(int(multiplier)))) << Joined(Texts());
    const Val shownScore = F().Of(First(a::oStage))[minigame_ScoreString];
    const std::string before = IsString(shownScore) ? Value_GetText(shownScore.get()) : "";
    EXPECT_TRUE(Shows(before)) << Joined(Texts());

    // The bonuses: none for the coins, the multiplier's in gold, added to
    // the score when the tally ends; the progress and the best score kept,
    // and written to the file; the best-score label.
    const std::string bonus = "+" + std::to_string(int(10000 * multiplier));
    ASSERT_TRUE(Until([&] { return Shows(bonus); }, 200)) << Joined(Texts());
    ASSERT_TRUE(Until([&] { return Goal(resultsStep) == kBestShown; }, 200)) << "the tally never ended";
    const double scored = played + 10000 * multiplier;
    EXPECT_EQ(Score(), scored);
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][4.0][0.0]), 4) << "the win was not kept";
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][4.0][1.0]), scored) << "the best score was not kept";
    EXPECT_EQ(Saved("arcade_Minigames"), "3|3|3|3|4");
    EXPECT_EQ(Saved("arcade_MinigameScores"), "0|0|0|0|" + std::to_string(int(scored)));
    G().Frames(1);
    EXPECT_EQ(Goal(highscore), 1);
    EXPECT_EQ(Texts().size(), 5u) << "the tally shows more than its rows, the score and the best-score label: "
                                  << Joined(Texts());

    OutByTheMenu();
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(MinigameResults, ALostRunShowsNoBonusLeavesTheProgressAndWarpsBackToTheHub) {
    IntoTheTimedMinigame();
    if (HasFatalFailure()) return;
    RunRight(false);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Goal(isActive), kLostFading) << "walking into the walker did not end the run" << Where();
    EXPECT_TRUE(IsTrue(F().Of(Player())[isDead])) << Where();
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the loss paused the game before its delay ran out";
    // The loss's delay runs out: the game pauses and the clock stops. Its
    // fade is drawn, as the running game draws it.
    {
        const gametest::Drawing drawing;
        ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::pause_All]); }, 200)) << "the loss never paused the game";
    }
    EXPECT_TRUE(IsTrue(F().global[g::timer_Stop]));
    // A loss fades to black in 100 steps.
    ASSERT_TRUE(Until([&] { return Goal(isActive) == kResults; }, 100)) << "the fade did not end in the results";
    EXPECT_EQ(Goal(win), 0);
    EXPECT_EQ(MusicRow(), kLossMusic) << "the loss's music did not start";

    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Goal())[drawScore]); }, 200)) << "the rows never showed";
    EXPECT_TRUE(Shows("x0")) << Joined(Texts());
    EXPECT_TRUE(Shows("000000")) << Joined(Texts());
    ASSERT_TRUE(Until([&] { return Goal(resultsStep) == kBestShown; }, 200)) << "the tally never ended";
    EXPECT_EQ(Score(), 0) << "the loss was given a bonus";
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][4.0][0.0]), 3) << "the loss changed the progress";
    EXPECT_EQ(V(First(a::oMinigame_Vozudi), isActive), kFigureWaiting) << "the lost run does not leave the figure waiting";
    EXPECT_EQ(Saved("arcade_Minigames"), kAllInserted);
    G().Frames(1);
    EXPECT_EQ(Goal(highscore), 0);
    for (const std::string& text : Texts()) EXPECT_EQ(text.find('+'), std::string::npos) << Joined(Texts());
    // The results screen drawn for a few frames, as the running game draws it.
    {
        const gametest::Drawing drawing;
        G().Frames(3);
    }

    OutByTheMenu();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The timed minigame won with every coin of its run: a jump takes each coin
// on the way and the first comes down on the walker. The coins' bonus of
// 50000 shows with its sound, then merges into the multiplier's bonus: that
// bonus swells with the merge's sound and then shows both. The score grows
// by both at once, the progress of a win with every coin is kept, in the
// run and in the file.
TEST_F(MinigameResults, AWinWithEveryCoinMergesTheCoinsBonusIntoTheMultiplierBonusAndKeepsTheBestProgress) {
    IntoTheTimedMinigame();
    if (HasFatalFailure()) return;
    RunRightThroughTheCoins();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(InTheGoal()) << "the walk did not stop in the goal" << Where();
    ASSERT_TRUE(Ring()) << "the attack did not ring the goal" << Where();
    ASSERT_EQ(Goal(isActive), kWonFading) << "the run did not reach the goal" << Where();
    const double played = Score(), multiplier = ToReal(F().global[g::multiplier_Minigame]);
    ASSERT_TRUE(Until([&] { return Goal(isActive) == kResults; }, 25)) << "the fade did not end in the results";

    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Goal())[drawScore]); }, 200)) << "the rows never showed";
    EXPECT_EQ(ToReal(F().global[g::coins_Minigame_Total]), 2);
    EXPECT_TRUE(Shows("002/2")) << "the coins row does not show both coins: " << Joined(Texts());
    // The coins' bonus shows, with the sound of a bonus above 0.
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Goal())[drawBonus1]); }, 200)) << "the coins' bonus never showed";
    EXPECT_TRUE(gametest::Sounding(a::kSoundResultsBonus)) << "the coins' bonus showed without its sound";
    EXPECT_TRUE(Shows("+50000")) << Joined(Texts());
    // The merge: the multiplier's bonus is queued swollen, with its sound;
    // from the next step it shows both bonuses.
    const std::string livesBonus = "+" + std::to_string(int(10000 * multiplier));
    const std::string merged = "+" + std::to_string(int(50000 + 10000 * multiplier));
    ASSERT_TRUE(Until([&] { return V(Goal(), drawBonus1) == -1; }, 100)) << "the coins' bonus never merged";
    EXPECT_DOUBLE_EQ(ScaleOf(livesBonus), 1.3) << Joined(Texts());
    EXPECT_TRUE(gametest::Sounding(a::kSoundResultsMerge)) << "the merge made no sound";
    G().Frames(1);
    EXPECT_TRUE(Shows(merged)) << "the multiplier's bonus does not hold the coins' bonus: " << Joined(Texts());

    ASSERT_TRUE(Until([&] { return Goal(resultsStep) == kBestShown; }, 200)) << "the tally never ended";
    const double scored = played + 50000 + 10000 * multiplier;
    EXPECT_EQ(Score(), scored);
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][4.0][0.0]), 5) << "the win with every coin was not kept";
    EXPECT_EQ(Saved("arcade_Minigames"), "3|3|3|3|5");
    EXPECT_EQ(Saved("arcade_MinigameScores"), "0|0|0|0|" + std::to_string(int(scored)));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The figure beside the timed minigame's goal: one step into the room it
// plays its first animation and then waits on its first frame, every step
// of the run though its animation runs on. The goal rung, it plays its
// second animation while the results fade in and ends on its last look.
TEST_F(MinigameResults, TheFigureBesideTheGoalWaitsOnItsFirstFrameThroughTheRunAndPlaysOnAtTheWin) {
    IntoTheTimedMinigame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinigame_Vozudi)) << "the run holds no figure";
    const Val figure = First(a::oMinigame_Vozudi);
    ASSERT_GT(V(figure, image_number), 1) << "the figure has no frames to hold";
    EXPECT_EQ(V(figure, isActive), kFigureWaiting) << "the figure did not play its first animation";
    EXPECT_NE(V(figure, image_speed), 0);
    for (int n = 0; n < kSettleFrames; ++n) {
        G().Frames(1);
        ASSERT_EQ(V(figure, image_index), 0) << "the waiting figure left its first frame";
    }
    RunRight(true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(figure, isActive), kFigureWaiting);
    EXPECT_EQ(V(figure, image_index), 0);
    ASSERT_TRUE(Ring()) << "the attack did not ring the goal" << Where();
    ASSERT_TRUE(Until([&] { return V(figure, isActive) == kFigureSecond; }, 2)) << "the win did not move the figure on";
    const double first = V(figure, image_index);
    G().Frames(1);
    EXPECT_NE(V(figure, image_index), first) << "the figure's second animation does not play";
    ASSERT_TRUE(Until([&] { return V(figure, isActive) == kFigureDone; }, 2 * int(V(figure, image_number))))
        << "the figure's second animation never ended";
    EXPECT_TRUE(Eq(F().Of(figure)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteVozudiSecond)))
        << "the figure did not take its last look";
    EXPECT_EQ(Goal(isActive), kWonFading) << "the figure turned only once the fade was over";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner (the second cabinet's minigame, s92) left to run on its
// own: the runner runs its floor, through what lies on it, and jumps into
// the goal floating at its end. The run is won, and the results show over
// the auto-runner's own background, which scrolls right a pixel a step.
TEST_F(MinigameResults, TheAutoRunnerJumpsIntoItsGoalAndItsResultsScrollItsOwnBackground) {
    const Val goal = WinTheAutoRunner();
    if (HasFailure()) return;
    EXPECT_EQ(V(goal, minigame), 2);
    EXPECT_EQ(V(goal, win), 1);
    G().Frames(2);
    EXPECT_TRUE(Eq(F().Of(goal)[drawSprite], kwl::Frame::AssetRef(REF_SPRITE, a::sMinigame_Background2)))
        << "the results do not show the auto-runner's background";
    const double scroll = V(goal, drawOffset_X), still = V(goal, drawOffset_Y);
    G().Frames(1);
    EXPECT_EQ(V(goal, drawOffset_X), scroll + 1) << "the background does not scroll right";
    EXPECT_EQ(V(goal, drawOffset_Y), still);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The swimmer (the fourth cabinet's minigame, s94): a held leap from before
// the island clears it, the swim goes on right, and a leap out of the water
// at the end of the run comes up into the goal over its surface. The goal
// takes its reached look with the swimmer's voice, the run is won, and the
// results show over the swimmer's own background, which scrolls right half
// a pixel a step.
TEST_F(MinigameResults, TheSwimmerLeapsIntoItsGoalOverTheWaterAndItsResultsScrollItsOwnBackground) {
    IntoTheMinigame(4, a::s94);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinigame_Goal_READY_AIM_FIRANHA)) << "the swim holds no goal";
    const Val goal = First(a::oMinigame_Goal_READY_AIM_FIRANHA);
    ASSERT_EQ(V(goal, isActive), kPlaying);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(Player(), bbox_right) >= 470; }, kWalkFrames)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool past = Until([&] { return V(Player(), bbox_left) > 640; }, kWalkFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(past) << "the held leap did not clear the island" << Where();
    ASSERT_TRUE(Until([&] { return V(Player(), bbox_right) >= V(goal, bbox_left) - 40; }, kWalkFrames))
        << "the swim never came to its goal" << Where();
    ASSERT_EQ(V(goal, isActive), kPlaying) << "the run ended before its goal" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool ended = Until([&] { return V(goal, isActive) != kPlaying; }, kWalkFrames);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(ended) << "the leap did not reach the goal" << Where();
    ASSERT_EQ(V(goal, isActive), kWonFading) << "the run was lost on the way" << Where();
    EXPECT_TRUE(Eq(F().Of(goal)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteNoLivesIcon)))
        << "the goal did not take its reached look";
    EXPECT_TRUE(gametest::Sounding(a::kSoundGoalVoice)) << "the swimmer's voice was not heard";
    ASSERT_TRUE(Until([&] { return V(goal, isActive) == kResults; }, 25)) << "the fade did not end in the results";
    EXPECT_EQ(V(goal, minigame), 4);
    G().Frames(2);
    EXPECT_TRUE(Eq(F().Of(goal)[drawSprite], kwl::Frame::AssetRef(REF_SPRITE, a::sMinigame_Background4)))
        << "the results do not show the swimmer's background";
    const double scroll = V(goal, drawOffset_X), still = V(goal, drawOffset_Y);
    G().Frames(1);
    EXPECT_EQ(V(goal, drawOffset_X), scroll + 0.5) << "the background does not scroll right";
    EXPECT_EQ(V(goal, drawOffset_Y), still);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The leaping minigame (the first cabinet's, s91): charged leaps from the
// start, each a jump held to crouch and let go with right held, carry the
// player on to the goal floating at the run's end and into it. The run is
// won, and the results show over the leaping minigame's own background,
// which moves only on its middle frames.
TEST_F(MinigameResults, TheLeapsOfTheHoppingMinigameReachItsGoalAndItsResultsShowItsOwnBackground) {
    IntoTheMinigame(1, a::s91);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinigame_Goal_HOP_PRINCE)) << "the run holds no goal";
    const Val goal = First(a::oMinigame_Goal_HOP_PRINCE);
    ASSERT_EQ(V(goal, isActive), kPlaying);
    for (int leap = 0; leap < 12 && V(goal, isActive) == kPlaying; ++leap) {
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(20);
        IO_OnKeyDown(kRight, 0, false);
        IO_OnKeyUp(kJump, 0);
        G().Frames(5);
        IO_OnKeyUp(kRight, 0);
        Until([&] {
            return V(goal, isActive) != kPlaying ||
                   (IsTrue(F().Of(Player())[onGround]) && V(Player(), speed_H) == 0);
        }, kWalkFrames);
    }
    ASSERT_EQ(V(goal, isActive), kWonFading) << "the leaps did not win the run" << Where();
    ASSERT_TRUE(Until([&] { return V(goal, isActive) == kResults; }, 25)) << "the fade did not end in the results";
    EXPECT_EQ(V(goal, minigame), 1);
    G().Frames(2);
    EXPECT_TRUE(Eq(F().Of(goal)[drawSprite], kwl::Frame::AssetRef(REF_SPRITE, a::sMinigame_Background1)))
        << "the results do not show the leaping minigame's background";
    // Over a whole loop of its frames the background moves, and only on
    // the frames between its third and its seventh.
    bool moved = false, movedOutside = false;
    for (int n = 0; n < 120; ++n) {
        const double frame = V(goal, drawIndex), before = V(goal, drawOffset_X);
        G().Frames(1);
        const bool moves = V(goal, drawOffset_X) != before;
        moved = moved || moves;
        if (moves && !(frame > 2 && frame < 7)) movedOutside = true;
    }
    EXPECT_TRUE(moved) << "the background never moved";
    EXPECT_FALSE(movedOutside) << "the background moved outside its middle frames";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The auto-runner won on a file whose best score for it is out of reach:
// when the tally ends the best score stays, in the run and in the file,
// no best-score label shows, and the bonus is added to the sound of a
// score that is no record.
TEST_F(MinigameResults, AnAutoRunnerWinBelowTheBestScoreKeepsTheBestAndSoundsNoRecord) {
    const Val goal = WinTheAutoRunner("0|900000|0|0|0");
    if (HasFailure()) return;
    bool noRecord = false;
    ASSERT_TRUE(Until([&] {
        noRecord = noRecord || gametest::Sounding(a::kSoundResultsNoRecord);
        return V(goal, resultsStep) == kBestShown;
    }, 400)) << "the tally never ended" << Where();
    G().Frames(2);
    noRecord = noRecord || gametest::Sounding(a::kSoundResultsNoRecord);
    EXPECT_TRUE(noRecord) << "the score that is no record made no sound";
    EXPECT_FALSE(gametest::Sounding(a::kSoundResultsRecord));
    EXPECT_LT(Score(), 900000);
    EXPECT_EQ(ToReal(F().global[g::array_Minigame][1.0][1.0]), 900000) << "the best score did not stay";
    EXPECT_EQ(Saved("arcade_MinigameScores"), "0|900000|0|0|0");
    EXPECT_NE(V(goal, highscore), 1) << "the best-score label shows";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
