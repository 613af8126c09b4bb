// Deaths and respawns met by key presses alone. A file played in the
// one-life run loses it at its first death: stage 23's big saw ends the run
// and the game goes back to the title. On a file played with the checkpoint
// assist switched on and bound to V, a checkpoint made at stage 3's start,
// far from the stage's own flag, brings a new flag over the player sent back
// to it from the pause menu. Two players roaming free in stage 17: the
// one struck by the big saw while its partner flies to it brings the
// partner there at once. Stage 37's secret exit: its Hue ridden down the
// pit kills its rider below the kill plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/CheckpointAssistPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;
constexpr int kEnterKey = 13, kEscapeKey = 27, kDownKey = 40;
constexpr int kDeathFrames = 900;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page, and on it the two-player switch.
constexpr int kOptionsRow = 131, kMultiplayerPageRow = 210, kTwoPlayersRow = 211;
constexpr int kMenuFrames = 60;
// The pause menu's row that sends the player back to the checkpoint.
constexpr double kRestartCheckpointRow = 104;
constexpr int kRestartFrames = 300;

class DamageRowsPlay : public gametest::CheckpointAssistPlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Stage 23's run right from its start, jumping the stacking jumper on
    // its floor, until the runner dies.
    bool RunIntoTheSaw(const Val& runner) {
        const auto jumperAhead = [&] {
            if (!Exists(a::kStackingJumper)) return false;
            const double gap = V(First(a::kStackingJumper), bbox_left) - V(runner, bbox_right);
            return gap > -8 && gap < 40;
        };
        IO_OnKeyDown(kRightKey, 0, false);
        int jumping = 0;
        const bool died = Until([&] {
            if (jumping == 0 && IsTrue(F().Of(runner)[onGround]) && jumperAhead()) {
                IO_OnKeyDown(kJumpKey, 0, false);
                jumping = 20;
            } else if (jumping > 0 && --jumping == 0) {
                IO_OnKeyUp(kJumpKey, 0);
            }
            return IsTrue(F().Of(runner)[isDead]);
        }, 900);
        IO_OnKeyUp(kRightKey, 0);
        IO_OnKeyUp(kJumpKey, 0);
        return died;
    }
    // A file with both characters and the checkpoint assist's settings,
    // from the first map into the room.
    void BothInto(int32_t room) {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})}, {"Settings.config", kAssistSettings}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
        ASSERT_TRUE(G().Enter(room));
        G().Frames(60);
        ASSERT_TRUE(BothAlive()) << "both characters play";
    }
    bool MenuTakesInput() { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }
    bool Choose(int row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) {
            Press(kDownKey);
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        if (SelectedRow() != row) return false;
        Press(kEnterKey);
        return Until([&] { return MenuTakesInput(); }, kMenuFrames);
    }
    // Paused, two players switched on from the options' two-player page,
    // and back in play.
    void TwoPlayersOn() {
        Press(kEscapeKey);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "the pause opened no menu" << Where();
        ASSERT_TRUE(Choose(kOptionsRow)) << "no options row" << Where();
        ASSERT_TRUE(Choose(kMultiplayerPageRow)) << "no two-player page" << Where();
        ASSERT_TRUE(Choose(kTwoPlayersRow)) << "no two-player switch" << Where();
        ASSERT_EQ(ToReal(F().global[g::option_Controls_Multiplayer]), 1) << "two players are not on";
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscapeKey);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, 240)) << "the menu never closed" << Where();
        G().Frames(30);
    }
};

// A file played in solo mode 3, the one-life run, by the first character
// alone: stage 23's run into the big saw. The death ends the run: the file
// goes on in mode 4, the players are placed once more (the two-player
// marker brought to the height of the player in the lead) and the game goes
// back to the title.
TEST_F(DamageRowsPlay, ADeathInTheOneLifeRunEndsItAtTheTitle) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    ASSERT_EQ(OnTheFirstMap(With(WithEntries(alone, "game_Events", {{0, "2"}}), "game_HardMode", "3")), "")
        << Where();
    ASSERT_EQ(ToReal(F().global[g::mode_Solo]), 3) << "the file did not resume in the one-life run";
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    const Val runner = First(a::kPlayerOne);
    ASSERT_TRUE(Exists(a::oPlayer_Multi)) << "the stage made no two-player marker";
    const Val marker = First(a::oPlayer_Multi);
    ASSERT_TRUE(RunIntoTheSaw(runner)) << "the run never died" << Where();
    double placedY = 0, markerY = 0, markerLastY = 0;
    ASSERT_TRUE(Until([&] {
        if (ToReal(F().global[g::mode_Solo]) != 4) return false;
        placedY = V(runner, y);
        markerY = V(marker, y);
        markerLastY = V(marker, lastY);
        return true;
    }, kDeathFrames)) << "the death did not end the one-life run" << Where();
    EXPECT_EQ(markerY, placedY) << "the two-player marker was not brought to the player";
    EXPECT_EQ(markerLastY, placedY) << "the two-player marker's last height was not the player's";
    EXPECT_TRUE(InRoom(a::sTitle, kDeathFrames)) << "the game did not go back to the title" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 3 played alone: a checkpoint made by the key at the start, far from
// the stage's own flag on the floor ahead, and taken with a jump. Sent back
// to it from the pause menu, the player comes back there; the stage's flag,
// too far from the player to be moved onto it, stays where it stands, and a
// new flag is made over the player.
TEST_F(DamageRowsPlay, BackAtACheckpointFarFromTheStagesFlagANewFlagIsMadeOverThePlayer) {
    AloneInto(a::s3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "stage 3 holds no flag";
    const double flagX = V(First(a::oCheckpoint), x), flagY = V(First(a::oCheckpoint), y);
    CheckpointHere(a::s3);
    if (HasFatalFailure()) return;
    const double atX = ToReal(F().global[g::player_Checkpoint_X]);
    const double atY = ToReal(F().global[g::player_Checkpoint_Y]);
    ASSERT_GT(std::abs(atX - flagX), 180) << "the checkpoint was made by the stage's flag";
    ASSERT_TRUE(FromThePauseMenu(kRestartCheckpointRow)) << "no row sends the player back" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && std::abs(V(First(a::kPlayerOne), x) - atX) < 1; },
                      kRestartFrames)) << "the player was not sent back to the checkpoint" << Where();
    ASSERT_EQ(Checkpoints(), 2) << "no flag was made over the player" << Where();
    bool stageFlag = false, madeFlag = false;
    for (auto flag : F().With(Obj(a::oCheckpoint))) {
        (void)flag;
        const double fx = ToReal(F().self[x]), fy = ToReal(F().self[y]);
        if (fx == flagX && fy == flagY) stageFlag = true;
        const bool overPlayer = std::abs(fx - atX) < 1 && std::abs(fy - (atY - 14)) < 2;
        if (overPlayer && ToReal(F().self[startX]) == fx && ToReal(F().self[startY]) == fy) madeFlag = true;
    }
    EXPECT_TRUE(stageFlag) << "the stage's flag was moved";
    EXPECT_TRUE(madeFlag) << "the new flag is not over the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 17: the first walks on right, away
// from the second, who is left behind out of view and starts flying to it.
// The first walks back under the big saw in the bonus warp's mouth and
// jumps into it while the second is still on its way: the hit brings the
// second at once to where the first was struck, and knocks the first out.
TEST_F(DamageRowsPlay, AHitOnAPlayerBringsThePartnerFlyingToItThereAtOnce) {
    BothInto(a::s17);
    if (HasFatalFailure()) return;
    TwoPlayersOn();
    if (HasFatalFailure()) return;
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    const Val saw = First(a::oHazard_BigSaw);
    const auto flying = [&] { return V(second, state) == 40; };
    IO_OnKeyDown(kRightKey, 0, false);
    const bool left = Until(flying, 400);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(left) << "the second player never started flying to the first" << Where();
    ASSERT_GT(V(first, x), V(saw, bbox_right)) << "the first is not past the saw";
    // Back left, and a running jump into the saw as it comes overhead.
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool under = Until([&] { return V(first, bbox_left) <= V(saw, bbox_right) + 4; }, 200);
    ASSERT_TRUE(under) << "the walk back never came under the saw" << Where();
    double struckY = 0, apart = 0;
    bool wasFlying = false;
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool struck = Until([&] {
        if (Exists(a::oPlayer_Damage)) return true;
        struckY = V(first, y);
        apart = std::abs(V(second, x) - V(first, x));
        wasFlying = flying();
        return false;
    }, 60);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(struck) << "the jump met no saw" << Where() << " saw " << V(saw, bbox_left) << ".." << V(saw, bbox_right) << "," << V(saw, bbox_top) << ".." << V(saw, bbox_bottom) << " p1 " << V(first, bbox_left) << ".." << V(first, bbox_right) << " st " << V(second, state);
    ASSERT_TRUE(wasFlying) << "the second player was no longer on its way";
    EXPECT_GT(apart, 20) << "the second player had already come to the first";
    const Val body = First(a::oPlayer_Damage);
    EXPECT_EQ(V(second, x), V(body, startX)) << "the second player was not brought to the struck spot";
    EXPECT_NEAR(V(second, y), struckY, 8) << "the second player was not brought to the struck spot";
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][V(first, player)])) << "the saw did not knock the first out";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
namespace {

// Frames any one walk or move may take.
constexpr int kWalkFrames = 600, kMoveFrames = 120;

class MountFall : public DamageRowsPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + ", mount " + std::to_string(Of(state_MOUNT_ID)) + G().Errors(m_errors);
    }
};

// Stage 37's secret exit: the Hue let out of the statue beyond the trophy,
// ridden back left and on into the pit between the wall and the start. The
// rider falls with its mount, and below the room's kill plane the fall
// kills it, as a kill zone would: no grace time keeps it alive. The death
// starts stage 37 again, the stage the secret exit belongs to.
TEST_F(MountFall, ARiderFallingDownAPitWithItsMountDiesBelowTheKillPlane) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(alone, "game_Events", {{0, "2"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s37x));
    G().Frames(30);
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) << Where();
    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    double diedY = 0;
    bool ridden = true;
    Down(kLeftKey);
    const bool died = Until([&] {
        diedY = Of(y);
        if (IsTrue(F().Of(P())[isDead])) return true;
        ridden = ridden && Of(state_MOUNT_ID) == a::kZiv;
        return false;
    }, kWalkFrames);
    Up(kLeftKey);
    ASSERT_TRUE(died) << "the fall never killed the rider" << Where();
    EXPECT_TRUE(ridden) << "the rider left its mount on the way down";
    EXPECT_GT(diedY, killPlane) << "the rider died above the kill plane";
    EXPECT_EQ(Of(invincibility), 0) << "the fall left the rider a grace time";
    EXPECT_EQ(G().Room(), a::s37x);
    ASSERT_TRUE(Until([&] { return G().Room() != a::s37x; }, kDeathFrames)) << "the death never led out" << Where();
    EXPECT_TRUE(InRoom(a::s37, kDeathFrames)) << "the death did not start stage 37 again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
