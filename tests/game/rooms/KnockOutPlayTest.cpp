// A player knocked out of its partner, met by key presses alone on a file
// whose story has opened the heals, both characters playing. Two players
// roaming free in stage 17: the first, struck by the big saw in a bonus
// warp's mouth, leaves its knocked-out body in the warp, which takes it.
// The same jump in one-player play pauses the game on the hit, and the warp
// leaves the body alone; the struck player, put back on the spot in the air
// with a hop (a whole jump with the jump held), is taken into the bonus
// room. In the auto-runner minigame a jump into the thorn hanging over the
// run kills the runner, whose body tumbles away. Stage 17's other bonus
// warp leads to a timed bonus room whose heal is there only for a player on
// its own. Stage 23 run alone into the big saw past its comet shards: the
// death drops the shard the HUD still shows.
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

constexpr int kRightKey = 39, kJumpKey = 32;

class KnockOutPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Both characters, from the first map into the stage.
    void BothInto(int32_t stage) {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
        ASSERT_TRUE(G().Enter(stage));
        G().Frames(60);
        ASSERT_TRUE(BothAlive()) << "both characters play";
    }
    // Paused, two players switched on from the options' two-player page,
    // and back in play.
    void TwoPlayersOn() {
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        G().Frames(30);
    }
};

// Two players roaming free in stage 17: the first walks under the bonus
// warp whose mouth holds the big saw and jumps into it. The saw knocks it
// out there, and two-player play pauses nothing for a knock-out: the
// knocked-out body, set up on the spot in the warp's mouth, touches the
// warp and the warp takes it at once, before it has counted a frame. The
// dying touch enters no bonus: the warp is not set off, the struck player
// stays out and the stage goes on.
TEST_F(KnockOutPlay, ABodyKnockedOutInABonusWarpsMouthIsTakenByTheWarp) {
    BothInto(a::s17);
    if (HasFatalFailure()) return;
    TwoPlayersOn();
    if (HasFatalFailure()) return;
    const Val first = First(a::kPlayerOne);
    ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    const Val warp = SawWarp();
    ASSERT_TRUE(Alive(warp)) << "no warp holds the saw";
    IO_OnKeyDown(kRightKey, 0, false);
    const bool under = Until([&] { return V(first, bbox_right) >= V(warp, bbox_left) + 8; }, 400);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, 30);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(struck) << "the jump into the warp met no saw" << Where();
    const Val body = First(a::oPlayer_Damage);
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][V(first, player)])) << "the saw did not knock the player out";
    // The spot the body is set up on, a step after the hit: where the
    // player was struck, in the warp's mouth.
    EXPECT_GE(V(body, startX), V(warp, bbox_left));
    EXPECT_LE(V(body, startX), V(warp, bbox_right));
    EXPECT_GE(V(body, startY), V(warp, bbox_top));
    EXPECT_LE(V(body, startY), V(warp, bbox_bottom));
    EXPECT_TRUE(Until([&] { return !Alive(body); }, 2)) << "the warp did not take the body" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "two-player play paused for the knock-out";
    G().Frames(60);
    EXPECT_EQ(V(warp, collided), 0) << "the dying touch set the warp off";
    EXPECT_EQ(G().Room(), a::s17);
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][V(first, player)])) << "the struck player came back by itself";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// The same jump in one-player play: the saw knocks the player out in the
// warp's mouth and the game pauses on the hit. The warp leaves the body,
// set up on the spot in its mouth, alone while the game is paused; the body
// hops and falls out of the mouth. At the end of the count the struck
// player is put back on the spot, in the air and in the lead again: with
// the jump let go it hops, with the jump held down all along it jumps, twice
// as fast. There the warp takes it, and it enters the bonus room.
TEST_F(KnockOutPlay, OnePlayerKnockedOutInTheWarpsMouthComesBackThereJumpingAndIsTakenIn) {
    double rise[2] = {0, 0};
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the jump held" : "the jump let go");
        BothInto(a::s17);
        if (HasFatalFailure()) return;
        const Val first = First(a::kPlayerOne);
        const Val warp = SawWarp();
        ASSERT_TRUE(Alive(warp)) << "no warp holds the saw";
        const int32_t bonusRoom = int32_t(V(warp, target_Room));
        IO_OnKeyDown(kRightKey, 0, false);
        const bool under = Until([&] { return V(first, bbox_right) >= V(warp, bbox_left) + 8; }, 400);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, 30);
        if (!held) IO_OnKeyUp(kJumpKey, 0);
        ASSERT_TRUE(struck) << "the jump into the warp met no saw" << Where();
        const Val body = First(a::oPlayer_Damage);
        const auto inMouth = [&] {
            return V(body, x) >= V(warp, bbox_left) && V(body, x) <= V(warp, bbox_right) &&
                   V(body, y) >= V(warp, bbox_top) && V(body, y) <= V(warp, bbox_bottom);
        };
        ASSERT_TRUE(Until([&] { return V(body, init) == 1; }, 3)) << "the body was never set up" << Where();
        ASSERT_TRUE(inMouth()) << "the body was not set up in the warp's mouth" << Where();
        EXPECT_TRUE(IsTrue(F().global[g::pause_All])) << "one-player play did not pause for the knock-out";
        const double spotX = V(body, thisX), spotY = V(body, thisY);
        // Paused, the warp leaves the body in its mouth; it hops out.
        ASSERT_TRUE(Until([&] { return !Alive(body) || !inMouth(); }, 120)) << Where();
        ASSERT_TRUE(Alive(body)) << "the warp took the body while the game was paused";
        EXPECT_EQ(V(warp, collided), 0);
        // The count over, the struck player is back on the spot, jumping.
        ASSERT_TRUE(Until([&] { return V(body, invincibility) == 3; }, 120)) << "the count never ended" << Where();
        IO_OnKeyUp(kJumpKey, 0);
        EXPECT_TRUE(IsTrue(F().Of(first)[isPlayer])) << "the struck player is not in the lead";
        EXPECT_NEAR(V(first, x), spotX, 3) << "the struck player is not back on the spot";
        EXPECT_NEAR(V(first, y), spotY, 3) << "the struck player is not back on the spot";
        EXPECT_FALSE(IsTrue(F().Of(first)[onGround]));
        rise[held ? 1 : 0] = V(first, speed_V);
        EXPECT_LT(rise[held ? 1 : 0], 0) << "the player put back in the air did not jump";
        EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the pause was not lifted";
        EXPECT_TRUE(Until([&] { return V(warp, collided) > 0; }, 10)) << "the warp did not take the player" << Where();
        EXPECT_TRUE(InRoom(bonusRoom, 900)) << "the player never entered the bonus room" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
    EXPECT_DOUBLE_EQ(rise[1], rise[0] * 2) << "the held jump is not a whole jump beside the hop";
}

}  // namespace
namespace {

// The auto-runner minigame (s92), come to from the arcade hub: past its
// second coin a thorn hangs over the runner's head. Run under it, the
// runner passes; a jump under it meets it, and in a minigame every hurt
// kills: the runner dies, its body tumbles away, thrown up and aside, with
// the tumble's sound, and with lives to spare the stage manager ends the
// death after the short delay of a minigame death, at the cost of a life.
TEST_F(KnockOutPlay, AJumpIntoTheThornOverTheAutoRunnerKillsItAndItsBodyTumblesAway) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    ASSERT_EQ(OnTheFirstMap(alone), "") << Where();
    std::string failed;
    const Val thorn = IntoTheAutoRunnersThorn(&failed);
    ASSERT_EQ(failed, "") << Where();
    const Val runner = First(a::kPlayerOne);
    ASSERT_TRUE(Exists(a::pMinigame_Goal));
    const Val goal = First(a::pMinigame_Goal);
    const double lives = ToReal(F().global[g::lives_Minigame]);
    EXPECT_GT(lives, 1) << "the runner starts on its last life";
    // Up to a jump's way short of the thorn, then a jump into it.
    ASSERT_TRUE(UpToAJumpShortOfTheThorn(runner, thorn)) << "the run never came to the thorn"
                                                                            << Where();
    EXPECT_LT(V(thorn, bbox_bottom), V(runner, bbox_top)) << "a runner on the floor would run into the thorn";
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(runner)[isDead]); }, 60);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(died) << "the jump never met the thorn" << Where();
    EXPECT_GE(V(runner, bbox_right), V(thorn, bbox_left) - 1) << "something short of the thorn killed the runner";
    ASSERT_TRUE(Exists(a::pEnemyDeath)) << "the runner's body did not tumble away";
    const Val body = First(a::pEnemyDeath);
    EXPECT_TRUE(Eq(F().Of(body)[sprite_index], Val(kwl::Frame::AssetRef(REF_SPRITE, a::kTumblingSprite))));
    EXPECT_TRUE(Eq(F().Of(body)[mask_index], Val(kwl::Frame::AssetRef(REF_SPRITE, a::kDeathMask))));
    EXPECT_NE(V(body, speed_H), 0) << "the body was not thrown aside";
    EXPECT_LT(V(body, speed_V), -3.78) << "the body was not thrown up";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCartridge2)) << "the tumble made no sound";
    // With lives to spare the stage manager ends the death, after the short
    // delay of a minigame death (24 frames).
    const Val manager = First(a::oStage);
    EXPECT_TRUE(Eq(F().Of(manager)[kill_Target], runner) || Eq(F().Of(manager)[kill_Target], Obj(a::kPlayerOne)))
        << "the stage manager was not handed the death";
    EXPECT_EQ(ToReal(F().Of(manager)[names::alarm][0]), 24) << "the minigame death's delay is not the short one";
    EXPECT_NE(V(goal, isActive), -1) << "the goal took a life's end over with lives to spare";
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::lives_Minigame]) == lives - 1; }, 400))
        << "the death cost no life" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
namespace {

// Stage 17's second bonus warp, beside the one the saw turns in, leads to a
// timed bonus room whose floor holds a heal. A player on its own who jumps
// into the warp finds the heal there; one who comes with its partner along
// finds it taken away once the room has settled.
TEST_F(KnockOutPlay, TheHealInATimedBonusRoomIsThereOnlyForAPlayerOnItsOwn) {
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "with the partner" : "on its own");
        const std::string save =
            WithEntries(ProgressSave({61}, both ? "0|1" : "0|-1", 1, 61), "game_Events", {{0, "2"}});
        ASSERT_EQ(OnTheFirstMap(save), "") << Where();
        ASSERT_TRUE(G().Enter(a::s17));
        G().Frames(60);
        const Val first = First(a::kPlayerOne);
        Val warp = Val(-4);
        for (auto each : F().With(Obj(a::oBonus_Warp))) {
            (void)each;
            if (Eq(F().self[target_Room], Val(kwl::Frame::AssetRef(REF_ROOM, a::s17b2)))) warp = F().self[id];
        }
        ASSERT_TRUE(Alive(warp)) << "no warp leads to the bonus room";
        IO_OnKeyDown(kRightKey, 0, false);
        const bool under = Until([&] { return V(first, bbox_right) >= V(warp, bbox_left) + 8; }, 400);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
        IO_OnKeyDown(kJumpKey, 0, false);
        const bool taken = Until([&] { return V(warp, collided) > 0; }, 30);
        IO_OnKeyUp(kJumpKey, 0);
        ASSERT_TRUE(taken) << "the jump did not reach the warp" << Where();
        ASSERT_TRUE(InRoom(a::s17b2, 900)) << "the warp never led to the bonus room" << Where();
        ASSERT_TRUE(Exists(a::oGUI_Bonus_Countdown)) << "the bonus room is not timed";
        EXPECT_TRUE(IsTrue(F().global[g::isBonus]));
        EXPECT_EQ(BothAlive(), both) << "the partner did not come along";
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::frameCount_Room]) > 35; }, 120)) << Where();
        EXPECT_EQ(Exists(a::oHeal), !both) << (both ? "the heal stayed for a player with its partner"
                                                    : "the heal was taken from a player on its own");
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
namespace {

// Stage 23 played alone: the run right jumps the stacking jumper and takes
// the comet shards on the floor, and runs on into the big saw past them,
// which kills. The death comes while the HUD still shows the last shard
// taken: the HUD drops it, with a flash, the release's and the drop's
// sounds, and the shard falling from its place.
TEST_F(KnockOutPlay, ADeathWhileTheHudShowsAShardJustTakenDropsIt) {
    const std::string save = WithEntries(ProgressSave({61}, "0|-1", 1, 61), "game_Events", {{0, "2"}});
    ASSERT_EQ(OnTheFirstMap(save), "") << Where();
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    const Val runner = First(a::kPlayerOne), stage = First(a::oStage);
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw past the shards";
    const Val saw = First(a::oHazard_BigSaw);
    const auto shardsLeft = [&] { return ToReal(F().Call(fn::instance_number, Obj(a::oCometShard))); };
    const double placed = shardsLeft();
    const auto jumperAhead = [&] {
        if (!Exists(a::kStackingJumper)) return false;
        const double gap = V(First(a::kStackingJumper), bbox_left) - V(runner, bbox_right);
        return gap > -8 && gap < 40;
    };
    IO_OnKeyDown(kRightKey, 0, false);
    int jumping = 0;
    double animation = 0;
    const bool died = Until([&] {
        if (jumping == 0 && IsTrue(F().Of(runner)[onGround]) && jumperAhead()) {
            IO_OnKeyDown(kJumpKey, 0, false);
            jumping = 20;
        } else if (jumping > 0 && --jumping == 0) {
            IO_OnKeyUp(kJumpKey, 0);
        }
        if (!IsTrue(F().Of(runner)[isDead])) animation = V(stage, guiCollectible_Animation);
        return IsTrue(F().Of(runner)[isDead]);
    }, 900);
    IO_OnKeyUp(kRightKey, 0);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(died) << "the run never died" << Where();
    EXPECT_GE(V(runner, bbox_right), V(saw, bbox_left) - 1) << "something short of the saw killed the runner";
    EXPECT_LT(shardsLeft(), placed) << "the run took no shard";
    ASSERT_GE(animation, 1) << "the HUD showed no shard when the runner died";
    ASSERT_LE(animation, 2) << "the shard had already landed in the HUD";
    EXPECT_EQ(V(stage, guiCollectible_Animation), 2);
    EXPECT_EQ(V(stage, drawFlashes), 1) << "the drop did not flash";
    EXPECT_EQ(V(stage, guiCollectible_FlashAlpha), 2);
    EXPECT_EQ(V(stage, guiSpeed_V), -2) << "the shard did not start falling from its place";
    EXPECT_TRUE(gametest::Sounding(a::kSoundRelease)) << "no release sound";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDropAlt)) << "no drop sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
