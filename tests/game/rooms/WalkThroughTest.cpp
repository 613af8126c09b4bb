// Stages of the stand-in package walked through by key presses alone, as
// the writer lays them out: from the start point along the floor to the goal
// at its end, whose spring a jump lands on, and up into a bonus warp that
// hovers over the floor, which takes the players into its bonus room and,
// once its countdown has run out, back to the warp's return spot, and up
// into the stage exit, which leads back to the map. The stages hold no
// enemies in the way, so that nothing but the layout stands between the
// start and the goal. Each minigame room, started in, plays its intro with
// the stage timer stopped and hands over to the players with the timer
// running and its goal set to its minigame; the pause menu's exit leads
// back to the arcade's hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/WalkThrough.h"

namespace {

using namespace walkthrough;
using gametest::Sounding;

// The value the stage manager sets once the stage is cleared.
constexpr double kStageCleared = 10;
// Frames a bonus room's countdown may take to run out.
constexpr int kBonusFrames = 4800;
// Frames in which each shooter fires at least once (its first shot comes
// once it has stood in view for a while, then one every 120 frames).
constexpr int kShooterFrames = 300;
// How far ahead of the players' start the corkers along the run stand.
constexpr double kPastTheStart = 100;
constexpr int kConfirm = 13;
// The pause key, and the arrows that move through the pause menu's rows and
// across its yes and no.
constexpr int kPause = 27;
constexpr int kDown = 40;
// The pause menu's row that leaves a minigame, and the yes of its question.
constexpr double kExitMinigameRow = 261;
constexpr double kYes = 80;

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
    EXPECT_GE(StageClear(ToReal(F().global[g::stageNumber])), 1) << "the clear was not recorded";
    EXPECT_TRUE(Until([&] { return G().Room() != kStage; }, kWarpFrames)) << "the cleared stage was never left";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The exit hovers in s2's row of exits: a walker passes under it, a jump
// arms it, and the players are taken back to the map without a clear.
TEST_F(WalkThrough, AJumpIntoTheHoveringStageExitLeadsBackToTheMapWithoutAClear) {
    EnterStage();
    const Val exit = First(a::oExitStage);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, exit))) << "the stage holds no exit";
    const double exitMiddle = (V(exit, bbox_left) + V(exit, bbox_right)) / 2;
    const double stage = ToReal(F().global[g::stageNumber]);
    const double clearsBefore = StageClear(stage);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return PlayerX() + 8 >= exitMiddle; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(V(exit, isActive), 0) << "a walker touched the exit";
    Jump();
    ASSERT_TRUE(Until([&] { return G().Room() != kStage || V(First(a::oExitStage), isActive) == 1; }, 60))
        << "the jump did not reach the exit" << Where();
    const Val map = F().global[g::overworldMode][1];
    // The warp passes through the empty room on its way.
    ASSERT_TRUE(Until([&] { return G().Room() != kStage && G().Room() != a::sEmpty; }, kWarpFrames))
        << "the exit never led out";
    EXPECT_TRUE(Eq(Rm(G().Room()), map)) << "the exit led to room " << G().Room();
    EXPECT_EQ(StageClear(stage), clearsBefore) << "the exit cleared the stage";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s22's trigger stands on the floor ahead of the start: the run passes
// through it and the jellibonz above come out in turns.
TEST_F(WalkThrough, RunningThroughStage22sTriggerBringsItsJellibonzOut) {
    EnterStage(a::s22);
    const Val event = First(a::oEvent_s22_Jellibonz);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, event))) << "the stage holds no jellibonz event";
    ASSERT_GE(ToReal(F().Call(fn::instance_number, Obj(a::oJellibonz))), 1) << "the stage holds no jellibonz";
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(event, isActive) == 1; }, kWalkFrames)) << "the run never met the trigger" << Where();
    IO_OnKeyUp(kRight, 0);
    // The first swap comes at once, the second 120 steps later: by then
    // each group has come out once.
    const auto comingOut = [&] {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oJellibonz))));
        for (int k = 0; k < n; ++k) {
            const Val bonz = F().Call(fn::instance_find, Obj(a::oJellibonz), k);
            if (Eq(F().Of(bonz)[sprite_index], F().Of(bonz)[spawnInSprite])) return true;
        }
        return false;
    };
    EXPECT_TRUE(Until(comingOut, 150)) << "no jellibonz came out" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The tag-team trigger on the interactions room's floor stands right ahead
// of the start: the run fires it, and it goes once it has sent the players
// into their jump.
TEST_F(WalkThrough, RunningFromTheStartFiresTheTagTeamTrigger) {
    EnterStage(a::xTest_Interactions);
    ASSERT_TRUE(Exists(a::oTagTeam)) << "the room holds no tag-team trigger";
    IO_OnKeyDown(kRight, 0, false);
    EXPECT_TRUE(Until([&] { return !Exists(a::oTagTeam); }, 120)) << "the run never fired the trigger" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The shooters over the interactions room's floor, ahead of the start, fire
// their breaking shots on their timer while the players stand: each shot
// leaves from the shooter's own muzzle (the side shooter's 20 px ahead of it
// and 10 above, the down shooter's 10 below) as the shooter plays the shot's
// sound on its own emitter.
TEST_F(WalkThrough, TheInteractionsRoomsShootersFireFromTheirMuzzlesWithTheShotsSound) {
    struct Muzzle {
        int32_t shooter;
        double ahead, below;
    };
    const Muzzle muzzles[] = {{a::oPShooterSide, 20, -10}, {a::oPShooterDown, 0, 10}};
    ASSERT_EQ(EnteredAfresh(a::xTest_Interactions), "");
    std::set<double> seen;
    std::map<int32_t, std::string> fired;  // by shooter: what its first shot showed
    for (int n = 0; n < kShooterFrames && fired.size() < 2; ++n) {
        G().Frames(1);
        ASSERT_EQ(G().Room(), a::xTest_Interactions);
        const int shots = int(ToReal(F().Call(fn::instance_number, Obj(a::kBreakingShot))));
        for (int k = 0; k < shots; ++k) {
            const Val shot = F().Call(fn::instance_find, Obj(a::kBreakingShot), k);
            if (!seen.insert(V(shot, id)).second) continue;
            const Val shooter = F().Of(shot)[tracker];
            if (!IsTrue(F().Call(fn::instance_exists, shooter))) continue;
            for (const Muzzle& m : muzzles) {
                if (fired.count(m.shooter) != 0 || !Eq(F().Of(shooter)[object_index], Obj(m.shooter))) continue;
                const double dx = V(shot, x) - V(shooter, x) - m.ahead * V(shooter, object_Direction);
                const double dy = V(shot, y) - V(shooter, y) - m.below;
                const bool sounded = F().Has(shooter, sEmitter) &&
                                     Sounding(a::kSoundBreakingShot, int32_t(V(shooter, sEmitter)));
                fired[m.shooter] = (std::abs(dx) < 0.5 && std::abs(dy) < 0.5 ? "" : "off its muzzle by " +
                                    std::to_string(dx) + ", " + std::to_string(dy) + "; ") +
                                   (sounded ? "" : "silent");
            }
        }
    }
    for (const Muzzle& m : muzzles) {
        ASSERT_EQ(fired.count(m.shooter), 1u) << "shooter " << m.shooter << " never fired";
        EXPECT_EQ(fired[m.shooter], "") << "shooter " << m.shooter;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The corkers on the ledges along the interactions room's run, past the
// ones by the start: the run from the start comes under or in front of
// each, and each fires a cork at it.
TEST_F(WalkThrough, EachCorkerAlongTheRunFromTheStartFiresACorkAtIt) {
    EnterStage(a::xTest_Interactions);
    const double start = PlayerX();
    std::vector<std::pair<Val, bool>> corked;  // the corkers along the run, and whether a cork flew
    for (int32_t kind : {a::oPCorkerDown, a::oPCorkerSide}) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(kind))));
        for (int k = 0; k < n; ++k) {
            const Val corker = F().Call(fn::instance_find, Obj(kind), k);
            if (V(corker, x) > start + kPastTheStart) corked.push_back({corker, false});
        }
    }
    ASSERT_GE(corked.size(), 2u) << "no corkers stand along the run";
    IO_OnKeyDown(kRight, 0, false);
    const auto allFired = [&] {
        for (auto& [corker, fired] : corked) {
            fired = fired || (IsTrue(F().Call(fn::instance_exists, corker)) && V(corker, pause_Action2) == 1);
        }
        return std::all_of(corked.begin(), corked.end(), [](const auto& c) { return c.second; });
    };
    EXPECT_TRUE(Until(allFired, kWalkFrames)) << "a corker along the run never fired" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The enemies over the interactions room's run that the run brings into the
// view the enemy spawner wakes, and the down corker by the start: each is
// spawned in view and takes its own step there. The stick pips, the saws,
// the deflector, the thrill-necks and the zooka stand where they are, so
// their step shows as the spawn upkeep counting their frames in; the corker
// fires a cork at the players under it.
TEST_F(WalkThrough, TheRunBringsEachEnemyOverItIntoViewWhereItActs) {
    enum Act { kCountsIn, kFires };
    struct Kind {
        int32_t object;
        Act act;
    };
    const Kind kinds[] = {
        {a::oPipStickSide, kCountsIn}, {a::oPipStickUp, kCountsIn},  {a::oLilSaw_Wall, kCountsIn},
        {a::oBigSaw_Wall, kCountsIn},  {a::oBigSaw, kCountsIn},      {a::oLilSaw, kCountsIn},
        {a::oDeflector, kCountsIn},    {a::oThrillNeck, kCountsIn},  {a::oZooka, kCountsIn},
        {a::oThrillNeckCannon, kCountsIn}, {a::oPCorkerDown, kFires},
    };
    EnterStage(a::xTest_Interactions);
    // The down corker watched is the one nearest the start.
    double corker = -1, corkerX = 1e9;
    for (int k = 0; k < int(ToReal(F().Call(fn::instance_number, Obj(a::oPCorkerDown)))); ++k) {
        const Val c = F().Call(fn::instance_find, Obj(a::oPCorkerDown), k);
        if (V(c, x) < corkerX) corker = V(c, id), corkerX = V(c, x);
    }
    // An enemy out of the spawn view is taken out of play, so each is looked
    // for anew as the run goes.
    const auto acts = [&](const Kind& kind) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(kind.object))));
        for (int k = 0; k < n; ++k) {
            const Val enemy = F().Call(fn::instance_find, Obj(kind.object), k);
            // Of the kind itself, not its variants.
            if (!Eq(F().Of(enemy)[object_index], Obj(kind.object))) continue;
            if (kind.act == kCountsIn && V(enemy, isInView) == 1 && V(enemy, frameCount_Spawn) >= 30) return true;
            if (kind.act == kFires && V(enemy, id) == corker && V(enemy, pause_Action2) == 1) return true;
        }
        return false;
    };
    std::set<int32_t> acted;
    IO_OnKeyDown(kRight, 0, false);
    Until(
        [&] {
            for (const Kind& kind : kinds) {
                if (acts(kind)) acted.insert(kind.object);
            }
            return acted.size() == std::size(kinds);
        },
        kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    for (const Kind& kind : kinds) {
        EXPECT_EQ(acted.count(kind.object), 1u) << "object " << kind.object << " never acted" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The bonus rooms' own pieces at work: each room's background builder lays
// one faded picture on each of its three layers and goes; in the escort
// bonus the walker stands in the fail zone, so the bonus fails with time
// left and the retry prompt comes; in the survival bonus the reward, out of
// reach, is handed to the player as the count ends, which wins the bonus.
// Each bonus room is entered from its own stage, by its warp: the room's
// reward is recorded for the stage the players came from.
class BonusRooms : public WalkThrough {
protected:
    void LaidBackground() {
        EXPECT_FALSE(Exists(a::oBonus_Background)) << "the builder stayed";
        for (int32_t picture : {a::kBonusBackgroundStatic, a::kBonusBackgroundFar, a::kBonusBackgroundSemiFar}) {
            ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(picture))), 1);
            EXPECT_NEAR(V(First(picture), image_alpha), 0.3, 1e-6);
            EXPECT_GE(V(First(picture), image_xscale), 3);
        }
    }
};

TEST_F(BonusRooms, TheEscortBonusLaysItsBackgroundAndFailsWithTimeLeftOnceItsWalkerStandsInTheFailZone) {
    EnterStage(a::s39);
    IntoTheFirstBonusWarp(a::s39);
    ASSERT_EQ(G().Room(), a::s39b1) << "the first warp of s39 leads to its escort bonus" << Where();
    LaidBackground();
    ASSERT_TRUE(Until([&] { return G().Room() != a::s39b1 || Exists(a::oGUI_Bonus_TryAgain); }, 400))
        << "the escort bonus never failed" << Where();
    ASSERT_EQ(G().Room(), a::s39b1);
    EXPECT_GT(V(First(a::oGUI_Bonus_Countdown), time_Remaining), 0) << "the bonus failed by its time";
    // No (right of Yes) to the retry question leads back to the stage.
    G().Frames(30);
    Press(kRight);
    Press(kConfirm);
    EXPECT_TRUE(Until([&] { return G().Room() == a::s39; }, kWarpFrames)) << "the failed bonus was never left" << Where();
    EXPECT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, kWarpFrames)) << "the transition never ended";
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(BonusRooms, TheSurvivalBonusLaysItsBackgroundAndHandsItsRewardOverAsItsCountEnds) {
    EnterStage(a::s32);
    IntoTheFirstBonusWarp(a::s32);
    ASSERT_EQ(G().Room(), a::s32b1) << "the first warp of s32 leads to its survival bonus" << Where();
    LaidBackground();
    const Val countdown = First(a::oGUI_Bonus_Countdown);
    ASSERT_TRUE(Until([&] { return !Exists(a::oBonus_Survive); }, kBonusFrames)) << "the survival marker stayed";
    EXPECT_LE(V(countdown, time_Remaining), 30);
    EXPECT_TRUE(Until([&] { return V(countdown, bonus_Outcome) == 1; }, 30)) << "the handed reward did not win";
    // The win takes the players out through the screen transition, which
    // lasts from room to room: the test lets it end as the game does, so that
    // no later room change leaves it running in a stage, where it would keep
    // the bonus warps shut.
    EXPECT_TRUE(Until([&] { return G().Room() != a::s32b1; }, kWarpFrames)) << "the won bonus was never left";
    EXPECT_TRUE(Until([&] { return !Exists(a::oGUI_ScreenTransition); }, kWarpFrames)) << "the transition never ended";
    EXPECT_EQ(G().Errors(m_errors), "");
}

class BonusWalk : public WalkThrough, public ::testing::WithParamInterface<int32_t> {};

// The jump, the bonus room and the way back, in s2, whose warps the writer
// always laid out, and in s1, whose rows placed its warps and return spots
// beside the room.
TEST_P(BonusWalk, AJumpUnderAHoveringBonusWarpLeadsIntoItsBonusRoomAndBackToItsReturnSpot) {
    const int32_t stage = GetParam();
    EnterStage(stage);
    // The spot the first warp sends the players back to.
    const Val back = F().Of(First(a::oBonus_Warp))[target_WarpBack];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, back))) << "the warp has no way back";
    const double backX = V(back, x), backY = V(back, y);
    IntoTheFirstBonusWarp(stage);
    if (HasFailure()) return;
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

struct Minigame {
    const char* name;
    int32_t room, intro, goal;
    double mode;
};
class MinigameIntro : public WalkThrough, public ::testing::WithParamInterface<Minigame> {};

TEST_P(MinigameIntro, TheRoomPlaysItsIntroWithTheTimerStoppedThenStartsTheTimerWithItsGoalSet) {
    const Minigame m = GetParam();
    // Entering the room under another mode starts it a second time under
    // its own.
    ASSERT_TRUE(G().Enter(m.room));
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == m.mode; }, 30));
    G().Frames(2);
    ASSERT_EQ(G().Room(), m.room);
    ASSERT_TRUE(Exists(m.intro)) << "the room holds no intro";
    ASSERT_TRUE(Exists(m.goal)) << "the room holds no goal";
    EXPECT_TRUE(IsTrue(F().global[g::timer_Stop])) << "the timer runs during the intro";
    ASSERT_TRUE(Until([&] { return G().Room() != m.room || !Exists(m.intro); }, 400))
        << "the intro never ended" << G().Errors(m_errors);
    ASSERT_EQ(G().Room(), m.room);
    EXPECT_FALSE(IsTrue(F().global[g::timer_Stop])) << "the intro left the timer stopped";
    EXPECT_EQ(V(First(m.goal), minigame), m.mode);
    EXPECT_EQ(G().Errors(m_errors), "");
    // Left as a player leaves it: the pause menu's exit, and yes to its
    // question, which lead back to the arcade's hub; the hub ends the
    // minigame mode.
    for (int tries = 0; tries < 10 && !Exists(a::oMenu); ++tries) Press(kPause);
    ASSERT_TRUE(Exists(a::oMenu)) << "the pause key opened no menu" << Where();
    for (int rows = 0; rows < 8 && Chosen() != kExitMinigameRow; ++rows) Press(kDown);
    ASSERT_EQ(Chosen(), kExitMinigameRow) << "the pause menu holds no exit of the minigame";
    Press(kConfirm);
    for (int sides = 0; sides < 2 && Chosen() != kYes; ++sides) Press(kRight);
    ASSERT_EQ(Chosen(), kYes) << "the exit asks no question";
    Press(kConfirm);
    ASSERT_TRUE(InRoom(a::m0, kWarpFrames)) << "the exit did not lead to the hub" << Where();
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30));
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, MinigameIntro,
    ::testing::Values(Minigame{"s91", a::s91, a::oCutscene_MINIGAME_HOP_PRINCE, a::oMinigame_Goal_HOP_PRINCE, 1},
                      Minigame{"s92", a::s92, a::oCutscene_MINIGAME_QUICK_PIP_RUNNER,
                               a::oMinigame_Goal_QUICK_PIP_RUNNER, 2},
                      Minigame{"s93", a::s93, a::oCutscene_MINIGAME_VOZUDI_MY_BELOVED,
                               a::oMinigame_Goal_VOZUDI_MY_BELOVED, 3},
                      Minigame{"s94", a::s94, a::oCutscene_MINIGAME_READY_AIM_FIRANHA,
                               a::oMinigame_Goal_READY_AIM_FIRANHA, 4},
                      Minigame{"s95", a::s95, a::oCutscene_MINIGAME_CHIME_RUNNERS,
                               a::oMinigame_Goal_CHIME_RUNNERS, 5}),
    [](const ::testing::TestParamInfo<Minigame>& info) { return std::string(info.param.name); });

}  // namespace
