// A new game played through by key presses alone, through the real start-up,
// as a person plays it: the title's menu and lift, the walk into the first
// file card (a new game in file 0), the intro's egg hatched by four jump
// presses and the intro carried on to the first map; there the intro's
// marker is entered, the stage walked and jumped to its goal, whose clear
// opens the path to the first stage; the token walks there, the first stage
// is entered, one of its bonus rooms visited, its moon coin taken and the
// room left (the warp-back marker launching the players toward the goal),
// and the stage played to its goal; the game saves on the map.
// Then a fresh start of the game on the same save area, the title and file 0
// again: the game resumes on the map with both stages cleared and the coin
// counted. The token's walk to the second stage's marker passes the map's
// depth shift, behind the front water. And a player who falls into the intro
// stage's pit comes back at the checkpoint it passed, which launches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>


#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/io/SaveArea.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps, Return confirms.
constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;
constexpr int kEnter = 13;
// The first player's object.
constexpr int32_t kFirstPlayer = a::kPlayerOne;
// The event the hatching sets.
constexpr int kHatchedEvent = 10;
// The stage numbers of the intro and of the first stage.
constexpr double kIntroStage = 61;
constexpr double kFirstStage = 1;
// Frames the steps may take.
constexpr int kIntroFrames = 1200;
constexpr int kRoomChangeFrames = 400;
constexpr int kRestFrames = 240;
constexpr int kStageFrames = 2400;
constexpr int kBonusHandBackFrames = 600;  // a success's sequence and transition
constexpr int kBonusEntryFrames = 900;
constexpr int kRespawnFrames = 900;
// The egg takes jump presses once its prompt shows, this far into the room.
constexpr int kPromptFrames = 130;
// While walking a stage: a jump every so many frames, held this long.
constexpr int kJumpEvery = 40;
constexpr int kJumpHeld = 14;

// What the save must bring back: the clears of the two stages and the
// game's totals.
struct Progress {
    double introClear = 0, firstClear = 0;
    double clears = 0, cloudCoins = 0, cometCoins = 0, moonCoins = 0;
};

class Playthrough : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // A new game in file 0 opens with the intro; four jump presses hatch the
    // egg, and the intro carries everyone on to the first map, where the
    // token rests on the intro's marker; a confirm there enters the intro
    // stage again.
    void IntoTheIntroStageFromItsMarker() {
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the new game did not open with the intro" << Where();
        G().Frames(kPromptFrames);
        int presses = 0;
        while (presses < 8 && !IsTrue(F().global[g::array_Events][kHatchedEvent])) {
            Press(kJump);
            ++presses;
        }
        ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
        EXPECT_EQ(presses, 4);
        ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
        EXPECT_TRUE(OnMarkerTo(a::s61)) << Where();
        // A confirm counts once the map's start has settled.
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        G().Frames(60);
    }
    // Walks right until the stage's goal has taken the players out of the
    // room: with a jump now and then where the ground has steps, else on the
    // floor under the hovering warps, off each climbable the walk catches
    // on, and one jump onto the goal's spring, pressed once the player's box
    // is 24 px short of it.
    void ToTheGoal(int32_t stage, bool jumpsOnTheWay) {
        const double springLeft = V(First(a::oGoal_Spring), bbox_left);
        const auto cleared = [&] { return ToReal(F().global[g::stageType]) == 10; };
        IO_OnKeyDown(kRight, 0, false);
        if (!jumpsOnTheWay) {
            const bool atSpring = UntilOffClimbables([&] {
                return G().Room() != stage || cleared() || V(First(kFirstPlayer), bbox_left) >= springLeft - 24;
            }, kStageFrames);
            if (atSpring && G().Room() == stage && !cleared()) {
                IO_OnKeyDown(kJump, 0, false);
                G().Frames(12);
                IO_OnKeyUp(kRight, 0);
                IO_OnKeyUp(kJump, 0);
                Until(cleared, kRestFrames);
            }
        }
        for (int n = 0; jumpsOnTheWay && n < kStageFrames && G().Room() == stage; ++n) {
            if (n % kJumpEvery == 0) IO_OnKeyDown(kJump, 0, false);
            if (n % kJumpEvery == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            if (cleared()) break;
        }
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_EQ(ToReal(F().global[g::stageType]), 10)
            << "the goal (spring at " << springLeft << ") was not reached in room " << stage << Where();
    }
    // Back on the map: the token comes to rest.
    void BackOnTheMap() {
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames * 3)) << "the stage's clear never led back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
    }
    Progress Now() {
        Progress p;
        p.introClear = StageClear(kIntroStage);
        p.firstClear = StageClear(kFirstStage);
        // The token counts its totals as it comes onto the map.
        const Val token = First(a::oOverworldPlayer);
        p.clears = V(token, total_Clears);
        p.cloudCoins = V(token, total_CloudCoins);
        p.cometCoins = V(token, total_CometCoins);
        p.moonCoins = V(token, total_MoonCoins);
        return p;
    }

};

TEST_F(Playthrough, ANewGameIsPlayedThroughTwoStagesAndABonusRoomSavedAndResumed) {
    Start();
    if (HasFatalFailure()) return;

    IntoTheIntroStageFromItsMarker();
    if (HasFatalFailure()) return;

    // The intro stage walked and jumped to its goal, whose clear and results
    // play before the players go back to the map.
    ToTheGoal(a::s61, true);
    if (HasFatalFailure()) return;
    BackOnTheMap();
    if (HasFatalFailure()) return;
    EXPECT_GE(Now().introClear, 1) << "the intro's clear was not recorded";

    // The path to the first stage is open: the token walks to its marker,
    // and a confirm enters the stage.
    Press(kRight);
    ASSERT_TRUE(Until([&] { return !Resting(); }, 30)) << "the token did not set off" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never stopped" << Where();
    ASSERT_TRUE(OnMarkerTo(a::s1)) << "the token did not stop on the first stage's marker" << Where();
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the first stage's marker did not enter it" << Where();
    G().Frames(60);

    // Its first bonus warp, reached by a jump: in the bonus room a short walk
    // left reaches its moon coin, whose bonus asks only that it be reached,
    // and the bonus room's success hands the players back to the warp's
    // return spot well before its 40 s countdown would have run out.
    const Val warp = First(a::oBonus_Warp);
    const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    const Val back = F().Of(warp)[target_WarpBack];
    const double backX = V(back, x);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(First(kFirstPlayer), x) + 8 >= warpMiddle; }, kStageFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    // A full jump: the key held.
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(kJumpHeld);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::player_Warping]); }, 60)) << "the jump did not reach the warp" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() != a::s1 && IsTrue(F().global[g::isBonus]); }, kBonusEntryFrames))
        << "no bonus room was entered" << Where();
    const int32_t bonusRoom = G().Room();
    ASSERT_TRUE(Until([&] { return Exists(a::oMoonCoin) && V(First(a::oMoonCoin), intangible) == 0; }, kRestFrames))
        << "the moon coin of bonus room " << bonusRoom << " never showed" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    const bool taken = Until([&] { return !Exists(a::oMoonCoin); }, kRestFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(taken) << "the walk did not take the moon coin" << Where();
    ASSERT_TRUE(InRoom(a::s1, kBonusHandBackFrames)) << "the bonus room " << bonusRoom << " never handed back" << Where();
    G().Frames(5);
    EXPECT_NEAR(V(First(kFirstPlayer), x), backX, 48) << Where();
    // The warp-back marker at the return spot, drawn as the running game
    // draws it, keeps the players out of checkpoints until its animation
    // reaches its launch frame, then sends them up with a hop facing the
    // goal pole, and is gone when its animation ends.
    {
        const gametest::Drawing drawing;
        ASSERT_TRUE(Exists(a::oBonus_Warpback)) << "no warp-back marker at the return spot" << Where();
        const Val marker = First(a::oBonus_Warpback);
        EXPECT_EQ(V(First(kFirstPlayer), checkpointLockout), 1) << "the waiting players take checkpoints";
        ASSERT_TRUE(Until([&] { return V(marker, isActive) != 0; }, kRestFrames)) << "the marker never launched" << Where();
        const Val player = First(kFirstPlayer);
        EXPECT_LT(V(player, speed_V), 0) << "the launch sent the player up with no hop";
        const double towardPole = V(First(a::oGoal_Pole), x) >= V(player, x) ? 1 : -1;
        EXPECT_EQ(V(player, object_Direction), towardPole) << "the player does not face the goal pole";
        EXPECT_TRUE(Until([&] { return !Exists(a::oBonus_Warpback); }, kRestFrames)) << "the marker stayed" << Where();
    }
    G().Frames(60);

    // On to the goal, and back to the map, which saves the game.
    ToTheGoal(a::s1, false);
    if (HasFatalFailure()) return;
    BackOnTheMap();
    if (HasFatalFailure()) return;
    const Progress before = Now();
    EXPECT_GE(before.firstClear, 1) << "the first stage's clear was not recorded";
    EXPECT_EQ(before.clears, 2);
    // The moon coin the bonus room gave is counted.
    EXPECT_GE(before.moonCoins, 1) << "no coin was taken on the way";
    EXPECT_EQ(G().Errors(m_errors), "");
    G().Frames(60);

    // A fresh start on the same save area: what the first run saved is kept
    // aside, the run ends, and the next one starts on a copy of it.
    ASSERT_EQ(RestartOnItsSaves(), "");

    // The title and file 0 again: the game resumes on the map, both stages
    // cleared and their collectibles counted as before.
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames * 2)) << "file 0 did not resume on the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
    const Progress after = Now();
    EXPECT_GE(after.introClear, 1);
    EXPECT_GE(after.firstClear, 1);
    EXPECT_EQ(after.clears, before.clears);
    EXPECT_EQ(after.cloudCoins, before.cloudCoins);
    EXPECT_EQ(after.cometCoins, before.cometCoins);
    EXPECT_EQ(after.moonCoins, before.moonCoins);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A new game's map shows the token alone: the second character has not
// joined yet. In the first stage the turtle waits past the goal's spring (a
// walk on the floor passes the spring, which takes only a landing); touching
// it brings the second character in as the companion. Back on the map after
// the stage's goal, the companion follows the token: made beside it, it
// walks the token's trail and stands where the token rests.
TEST_F(Playthrough, TheFirstStagesTurtleJoinsAsTheCompanionThatFollowsTheTokenOnTheMap) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheIntroStageFromItsMarker();
    if (HasFatalFailure()) return;
    ToTheGoal(a::s61, true);
    if (HasFatalFailure()) return;
    BackOnTheMap();
    if (HasFatalFailure()) return;
    G().Frames(30);
    EXPECT_FALSE(Exists(a::oOverworldCompanion)) << "a companion came before the turtle was met" << Where();

    Press(kRight);
    ASSERT_TRUE(Until([&] { return Resting() && OnMarkerTo(a::s1); }, kRestFrames)) << Where();
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the first stage's marker did not enter it" << Where();
    G().Frames(60);
    ASSERT_TRUE(IsTrue(F().global[g::player_isDead][1])) << "the second character was in before the turtle";
    IO_OnKeyDown(kRight, 0, false);
    const bool joined = UntilOffClimbables([&] { return !IsTrue(F().global[g::player_isDead][1]); }, kStageFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(joined) << "the walk never brought the turtle in" << Where();
    // Its arrival pauses the game while the partner hops in, and then lets
    // play go on.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::pause_All]); }, kRestFrames))
        << "the game stayed paused after the turtle joined" << Where();
    // Back left for a run-up, then on to the spring.
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    IO_OnKeyDown(kLeft, 0, false);
    const bool back = Until([&] { return V(First(kFirstPlayer), x) < springLeft - 160; }, kStageFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(back) << Where();
    G().Frames(20);
    ToTheGoal(a::s1, false);
    if (HasFatalFailure()) return;
    BackOnTheMap();
    if (HasFatalFailure()) return;

    const Val token = First(a::oOverworldPlayer);
    ASSERT_TRUE(Until([&] { return Exists(a::oOverworldCompanion); }, 60)) << "no companion came with the token" << Where();
    const Val follower = First(a::oOverworldCompanion);
    EXPECT_TRUE(Eq(F().Of(token)[companion], F().Of(follower)[id]));
    // On along the path the clear opened, once its reveal has played, to the
    // second stage's marker: the companion trails the token on the way and
    // comes to stand where it rests.
    ASSERT_TRUE(OnMarkerTo(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::cutscene]); }, kRestFrames)) << "the reveal never ended" << Where();
    Press(kRight);
    ASSERT_TRUE(Until([&] { return !Resting(); }, 30)) << "the token did not set off" << Where();
    bool trailed = false;
    ASSERT_TRUE(Until([&] {
        trailed = trailed || V(follower, x) != V(token, x) || V(follower, y) != V(token, y);
        return Resting();
    }, kRestFrames)) << "the token never stopped" << Where();
    ASSERT_TRUE(OnMarkerTo(a::s2)) << Where();
    EXPECT_TRUE(trailed) << "the companion did not walk behind the token";
    // The path there passes the map's depth shift, which has put the token
    // and its companion behind the front water.
    const double behindWater = ToReal(F().global[g::layer_Water_Front]) + 100;
    EXPECT_EQ(V(First(a::oEvent_w1_DepthShift), isActive), 1) << "the walk did not meet the depth shift";
    EXPECT_EQ(V(token, depth), behindWater) << "the token is not behind the front water";
    EXPECT_GT(V(follower, depth), ToReal(F().global[g::layer_Water_Front])) << "the companion is not behind the front water";
    G().Frames(20);
    EXPECT_EQ(V(follower, x), V(token, x));
    EXPECT_EQ(V(follower, y), V(token, y));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first stage's checkpoint: walked over, it records the respawn point;
// a walk the other way drops the player into the pit by the left wall, and
// the stage starts again with the players at the checkpoint, not at the
// stage's start.
TEST_F(Playthrough, APlayerWhoFallsIntoAPitRespawnsAtTheCheckpointItPassed) {
    Start();
    if (HasFatalFailure()) return;
    IntoTheIntroStageFromItsMarker();
    if (HasFatalFailure()) return;
    const Val checkpoint = First(a::oCheckpoint);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, checkpoint))) << "the first stage has no checkpoint";
    const double checkpointX = V(checkpoint, x);
    const double startX = V(First(kFirstPlayer), x);
    ASSERT_LT(startX, checkpointX);
    // Right, over the checkpoint.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Eq(F().global[g::player_Checkpoint], F().Of(checkpoint)[id]); }, kRestFrames))
        << "walking over the checkpoint did not record it" << Where();
    IO_OnKeyUp(kRight, 0);
    G().Frames(30);
    // Left, into the pit.
    IO_OnKeyDown(kLeft, 0, false);
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::player_isDead][0]); }, kStageFrames))
        << "the fall never knocked the player out" << Where();
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::player_isDead][0]) && Exists(kFirstPlayer); }, kRespawnFrames))
        << "the player never came back" << Where();
    ASSERT_EQ(G().Room(), a::s61) << Where();
    G().Frames(30);
    EXPECT_NEAR(V(First(kFirstPlayer), x), checkpointX + 16, 24) << "the player did not come back at the checkpoint" << Where();
    // The checkpoint holds the players a second in its capsule, opens and
    // launches them with a small hop into the air.
    const Val holder = First(a::oCheckpoint);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, holder))) << "no checkpoint holds the respawned players";
    EXPECT_EQ(V(holder, respawning), 1);
    ASSERT_TRUE(Until([&] { return V(First(kFirstPlayer), speed_V) < 0; }, 60)) << "the players were never launched"
                                                                               << Where();
    EXPECT_EQ(V(holder, sprite_index), a::sCheckpoint_Open) << "the capsule did not open";
    EXPECT_FALSE(IsTrue(F().Of(First(kFirstPlayer))[onGround])) << "the launch left the player on the ground";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
