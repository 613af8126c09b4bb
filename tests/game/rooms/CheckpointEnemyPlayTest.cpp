// Checkpoints made with the assist, met by key presses alone on a file played
// with the checkpoint assist switched on and bound to V: in stage 12 the
// player steps back to the two stacking jumpers behind the start and makes
// a checkpoint there, takes it with a jump, and is sent back to it
// from the pause menu. The room starts again with the enemy where it stood,
// and the player, back at the checkpoint within reach of it, is given the
// whole grace after a hit. In stage 52's secret exit a checkpoint is made
// ahead of the start and the player then dies on the big saw behind it: the
// secret room starts again at its own start, under the checkpoint's
// lock-out, which keeps the coin at the start untaken while it holds; a
// player dying on the heal by the saw is bounced by it, not healed. A
// checkpoint made in stage 37's secret exit sends the player, from the pause
// menu, to stage 37, dropped onto its floor at the checkpoint's x. A
// checkpoint made in stage 24's sky zone brings the player back standing in
// it as the room starts again, which sets the sky at once.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kLeftKey = 37, kRightKey = 39;
// The pause menu's row that sends the player back to the checkpoint.
constexpr double kRestartCheckpointRow = 104;
constexpr int kRestartFrames = 300, kWalkFrames = 300;
// An enemy closer than this to a player sent back to a checkpoint counts as
// within reach of it.
constexpr double kReach = 20;
// The walk back stops this far short of the jumpers.
constexpr double kStopShort = 3;
// The frames of the walk into the jumpers once the checkpoint's lock-out
// has ended: well within what is left of the grace then.
constexpr int kGraceWalk = 30;
// How far ahead of the secret room's start its checkpoint is made.
constexpr double kWalkAhead = 120;

class CheckpointEnemy : public gametest::CheckpointAssistPlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    // How far the player stands from the nearest enemy, box to box.
    double ToEnemy() {
        double d = -1;
        for (auto player : F().With(P())) {
            (void)player;
            d = ToReal(F().Call(fn::distance_to_object, Obj(a::kEnemy)));
        }
        return d;
    }
    // Stage 12 played alone: the walk back from the start, a short press at
    // a time, stops just short of the two stacking jumpers behind it, and a
    // checkpoint is made and taken there, within reach of them.
    void CheckpointByTheJumpers() {
        AloneInto(a::s12);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::kStackingJumper)) << "stage 12 holds no stacking jumpers";
        double jumpersRight = 0;
        for (auto jumper : F().With(Obj(a::kStackingJumper))) {
            (void)jumper;
            jumpersRight = std::max(jumpersRight, ToReal(F().self[bbox_right]));
        }
        for (int step = 0; step < 40 && Of(bbox_left) > jumpersRight + kStopShort; ++step) {
            IO_OnKeyDown(kLeftKey, 0, false);
            G().Frames(2);
            IO_OnKeyUp(kLeftKey, 0);
            Until([&] { return Of(speed_H) == 0; }, 30);
        }
        ASSERT_LE(Of(bbox_left), jumpersRight + kStopShort) << "the walk never came up to the jumpers" << Where();
        ASSERT_GT(Of(bbox_left), jumpersRight) << "the walk ran into the jumpers" << Where();
        CheckpointHere(a::s12);
    }
    // In stage 52's secret exit, from its start at startX: a walk ahead, a
    // checkpoint made and taken there, and the walk back into the big saw
    // behind the start, which kills; the room starts again under the
    // checkpoint's lock-out.
    void DiesBehindACheckpointAhead(double startX) {
        IO_OnKeyDown(kRightKey, 0, false);
        const bool ahead = Until([&] { return Of(x) > startX + kWalkAhead; }, kWalkFrames);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(ahead) << "the walk never came ahead of the start" << Where();
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
        CheckpointHere(a::s52x);
        if (HasFatalFailure()) return;
        const double atX = ToReal(F().global[g::player_Checkpoint_X]);
        ASSERT_GT(atX, startX + kWalkAhead / 2) << "the checkpoint is by the start";
        IO_OnKeyDown(kLeftKey, 0, false);
        const bool died = Until([&] { return IsTrue(F().Of(P())[isDead]); }, kWalkFrames);
        IO_OnKeyUp(kLeftKey, 0);
        ASSERT_TRUE(died) << "the saw never killed the player" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[checkpointLockout]); }, kRestartFrames))
            << "the room did not start again under the checkpoint's lock-out" << Where();
    }
};

// Stage 24 on a file with the checkpoint assist on (V) and the restart
// bound to R by its settings: a walker into the sky zone makes a checkpoint
// there and takes it, then restarts on R until the player dies. The room
// starts again with the player at the checkpoint, standing in the zone, so
// the zone is touched while the room counts as just started, and the sky is
// set at once: the sunset gone, the aurora at full strength; once the room
// is under way the aurora eases to its half strength, and the sunset stays
// gone.
class SkyZoneRestart : public gametest::CheckpointAssistPlay {};

TEST_F(SkyZoneRestart, APlayerBackAtACheckpointInStage24sSkyZoneHasTheSkySetAtOnce) {
    constexpr int kRestartKey = 82, kDeathFrames = 900, kJustStartedFrames = 30;
    constexpr double kAuroraCeiling = 0.5;
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    const std::string settings =
        R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1","controls_Restart":"82|-1|-1|-1"}])";
    Start({{"Save1.save", WithEntries(alone, "game_Events", {{0, "2"}})}, {"Settings.config", settings}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << PlayAt(m_errors);
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << PlayAt(m_errors);
    ASSERT_TRUE(G().Enter(a::s24));
    G().Frames(60);
    const auto zone = [&] { return F().Call(fn::instance_find, Obj(a::oEvent_s24_SunsetToAurora), 0); };
    const auto inZone = [&] {
        const kwl::Val p = Controlled();
        return V(p, bbox_left) >= V(zone(), bbox_left) && V(p, bbox_right) <= V(zone(), bbox_right);
    };
    // The walk lets go short of the zone's left edge by the walker's slide
    // to a stop, so that the player stands near the zone's left edge and
    // the jump steered under the flag stays in the zone too.
    constexpr double kSlide = 10;
    IO_OnKeyDown(kRightKey, 0, false);
    const bool walkedIn = Until([&] {
        return V(zone(), isActive) == 1 && V(Controlled(), bbox_left) >= V(zone(), bbox_left) - kSlide;
    }, 600);
    IO_OnKeyUp(kRightKey, 0);
    G().Frames(30);
    ASSERT_TRUE(walkedIn && inZone()) << "no walk stands in the sky zone" << PlayAt(m_errors);
    ASSERT_NO_FATAL_FAILURE(CheckpointHere(a::s24));
    ASSERT_TRUE(inZone()) << "the checkpoint was taken outside the zone" << PlayAt(m_errors);

    // R until the player dies; the room starts again.
    const bool died = Until([&] {
        if (IsTrue(F().global[g::player_isDead][0]) || G().Room() != a::s24) return true;
        IO_OnKeyDown(kRestartKey, 0, false);
        G().Frames(1);
        IO_OnKeyUp(kRestartKey, 0);
        return false;
    }, kDeathFrames);
    ASSERT_TRUE(died) << "the restart key never ended the run" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return G().Room() == a::s24 && IsTrue(F().global[g::room_JustStarted]) &&
                                   Exists(a::oEvent_s24_SunsetToAurora) && V(zone(), isActive) == 0; },
                      kDeathFrames))
        << "the room never started again" << PlayAt(m_errors);
    const bool touched = Until([&] { return V(zone(), isActive) == 1; }, kJustStartedFrames);
    ASSERT_TRUE(touched) << "the player did not come back standing in the sky zone" << PlayAt(m_errors);
    ASSERT_TRUE(IsTrue(F().global[g::room_JustStarted])) << "the room no longer counts as just started";
    const kwl::Val sunset(130016.0), aurora = First(a::kAuroraBackground);
    G().Frames(1);
    EXPECT_EQ(V(sunset, image_alpha), 0) << "the sunset still shows" << PlayAt(m_errors);
    EXPECT_EQ(V(aurora, image_alpha), 1) << "the aurora is not at full strength" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]); }, kJustStartedFrames));
    G().Frames(2);
    EXPECT_EQ(V(aurora, image_alpha), kAuroraCeiling) << "the aurora did not ease to half strength";
    EXPECT_EQ(V(sunset, image_alpha), 0) << "the sunset came back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 12 played alone: behind the start two stacking jumpers stand, one
// on the other's head. The walk back from the start stops short of them,
// and a checkpoint is made and taken there, its flag high over the player.
// Sent back to it from the pause menu, the player comes back at the
// checkpoint, in the air by the head of the upper jumper, back where the
// stage placed it, and is given the whole grace after a hit; no hit lands
// while the checkpoint's lock-out holds, and the grace outlasts the
// lock-out.
TEST_F(CheckpointEnemy, SentBackToACheckpointByAnEnemyThePlayerIsHeldSafe) {
    CheckpointByTheJumpers();
    if (HasFatalFailure()) return;
    const double atX = ToReal(F().global[g::player_Checkpoint_X]);
    ASSERT_TRUE(FromThePauseMenu(kRestartCheckpointRow)) << "no row sends the player back" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[checkpointLockout]) &&
                                   std::abs(Of(x) - atX) < 1; },
                      kRestartFrames)) << "the player was not sent back to the checkpoint" << Where();
    EXPECT_LT(ToEnemy(), kReach) << "no enemy within reach of the checkpoint" << Where();
    EXPECT_EQ(Of(invincibility), Of(invincibility_Window))
        << "the player sent back by an enemy was not given the whole grace" << Where();
    bool hit = false;
    for (int n = 0; n < 60; ++n) {
        G().Frames(1);
        hit = hit || Exists(a::oPlayer_Damage) || IsTrue(F().Of(P())[isDead]);
    }
    EXPECT_FALSE(hit) << "the enemy by the checkpoint hurt the player sent back";
    // The lock-out's renewal keeps that grace: once the lock-out ends, the
    // player still has more than the lock-out's own three frames of it.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(P())[checkpointLockout]); }, kRestartFrames)) << Where();
    EXPECT_GT(Of(invincibility), 3) << "the lock-out cut the grace to its own three frames" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12 again, the checkpoint made by the stacking jumpers: the player
// then walks into the jumpers, on and on, until they have killed it. The
// room starts again with the player back at the checkpoint, within reach of
// the jumpers, under the checkpoint's lock-out and with the whole grace
// after a hit. The lock-out renews only three frames of invincibility while
// it holds and must not cut that grace down to them: once the lock-out has
// ended, the walk back into the jumpers meets them, and their touches do no
// harm while the grace lasts.
TEST_F(CheckpointEnemy, DeadByTheEnemyAtACheckpointThePlayerComesBackGracedPastTheLockOut) {
    CheckpointByTheJumpers();
    if (HasFatalFailure()) return;
    const double atX = ToReal(F().global[g::player_Checkpoint_X]);
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(P())[isDead]); }, 6 * kWalkFrames);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(died) << "the jumpers never killed the player" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && !IsTrue(F().Of(P())[isDead]) &&
                                   IsTrue(F().Of(P())[checkpointLockout]); },
                      kRestartFrames)) << "the room did not start again under the checkpoint's lock-out" << Where();
    EXPECT_NEAR(Of(x), atX, 1) << "the player did not come back at the checkpoint" << Where();
    ASSERT_LT(ToEnemy(), kReach) << "no enemy within reach of the checkpoint" << Where();
    EXPECT_EQ(Of(invincibility), Of(invincibility_Window)) << "no whole grace for the player back by the enemy" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(P())[checkpointLockout]); }, kRestartFrames)) << Where();
    EXPECT_GT(Of(invincibility), kGraceWalk) << "the lock-out cut the grace short" << Where();
    // Into the jumpers while the grace lasts: touched, and not hurt.
    IO_OnKeyDown(kLeftKey, 0, false);
    bool touched = false, hit = false;
    for (int n = 0; n < kGraceWalk; ++n) {
        G().Frames(1);
        touched = touched || ToEnemy() == 0;
        hit = hit || Exists(a::oPlayer_Damage) || IsTrue(F().Of(P())[isDead]);
    }
    IO_OnKeyUp(kLeftKey, 0);
    EXPECT_TRUE(touched) << "the walk never met the jumpers within the grace" << Where();
    EXPECT_FALSE(hit) << "a jumper hurt the player within the respawn's grace" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 52's secret exit played alone: a checkpoint made and taken a walk
// ahead of the start, then the walk back into the big saw behind the start
// kills the player. The secret room starts again with the checkpoint still
// its own, but a secret room keeps its own start: the player comes back
// there, not at the checkpoint, held by the checkpoint's lock-out for a
// frame's pause.
TEST_F(CheckpointEnemy, ADeathInASecretRoomWithACheckpointStartsItAgainAtItsOwnStart) {
    AloneInto(a::s52x);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw in the secret room";
    const double startX = Of(x);
    DiesBehindACheckpointAhead(startX);
    if (HasFatalFailure()) return;
    EXPECT_EQ(G().Room(), a::s52x) << "the death left the secret room";
    EXPECT_EQ(Of(x), startX) << "the player did not come back at the room's start" << Where();
    EXPECT_EQ(ToReal(F().global[g::player_PauseFrames][0]), 1) << "not a frame's pause";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 52's secret exit again, with the coin at its start: the player
// appearing there takes it at once. After the death behind a checkpoint made
// ahead, the room starts again with the coin back at the start, and the
// player comes back on it under the checkpoint's lock-out: the coin is not
// taken while the lock-out holds, and is taken once it has ended.
TEST_F(CheckpointEnemy, TheCoinAtTheSecretRoomsStartWaitsOutTheCheckpointsLockOut) {
    AloneInto(a::s52x);
    if (HasFatalFailure()) return;
    const double startX = Of(x);
    EXPECT_FALSE(Exists(a::oCoin)) << "the player appearing on the coin did not take it" << Where();
    DiesBehindACheckpointAhead(startX);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCoin)) << "the restart did not bring the coin back" << Where();
    const Val coin = First(a::oCoin);
    int locked = 0;
    while (IsTrue(F().Of(P())[checkpointLockout]) && locked < kRestartFrames) {
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, coin))) << "the coin was taken under the lock-out, frame "
                                                                  << locked << Where();
        G().Frames(1);
        ++locked;
    }
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, coin)); }, 10))
        << "the coin was not taken once the lock-out ended" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 52's secret exit, its heal on the floor at the big saw behind the
// start: the walk left over the heal into the saw kills the player with the
// heal under it. The dying player is bounced by the heal instead of taking
// it: it turns to face the other way, its fall set by where it stands
// against the heal, it takes the deflected state with the deflect's sound,
// and later touches turn it no more. The heal stays unused, and the death
// still starts the room again.
TEST_F(CheckpointEnemy, ThePlayerDyingOnTheSecretRoomsHealIsBouncedByItInsteadOfHealed) {
    constexpr double kDeflected = 16;
    AloneInto(a::s52x);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHeal)) << "no heal by the saw" << Where();
    const Val heal = First(a::oHeal);
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(P())[onGround]); }, 120)) << Where();
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool dying = Until([&] { return IsTrue(F().Of(P())[isDying]); }, kWalkFrames);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(dying) << "the saw never killed the player" << Where();
    ASSERT_TRUE(Overlaps(P(), heal)) << "the player died off the heal" << Where();
    const double facing = Of(object_Direction);
    const bool bounced = Until([&] { return Of(baseState) == kDeflected; }, 60);
    ASSERT_TRUE(bounced) << "the heal never bounced the dying player" << Where();
    EXPECT_EQ(Of(object_Direction), -facing) << "the bounce did not turn the player";
    EXPECT_EQ(Of(speed_V), 1) << "the player standing below the heal's y was not sent down";
    EXPECT_GT(Of(state_DEFLECT_REMAINING), 9000);
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeflect)) << "the bounce made no sound";
    for (int n = 0; n < 10 && Overlaps(P(), heal); ++n) {
        G().Frames(1);
        EXPECT_EQ(Of(object_Direction), -facing) << "a later touch turned the player again, frame " << n;
    }
    EXPECT_EQ(V(heal, isActive), 0) << "the dying player took the heal";
    ASSERT_TRUE(Until([&] { return G().Room() != a::s52x; }, kRestartFrames)) << "the death never led out" << Where();
    EXPECT_TRUE(InRoom(a::s52x, kRestartFrames)) << "the room did not start again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's secret exit played alone: a checkpoint made and taken a walk
// ahead of the start, on the secret room's high floor. The pause menu's
// checkpoint restart starts the main stage, whose restart the secret room
// shares, at the checkpoint's place: the player comes back in stage 37 at
// the checkpoint's x, high in the room under the lock-out, falls, and
// stands on the stage's floor, alive and inside the room.
TEST_F(CheckpointEnemy, TheCheckpointRestartFromStage37sSecretExitDropsThePlayerOntoTheStagesFloor) {
    AloneInto(a::s37x);
    if (HasFatalFailure()) return;
    const double startX = Of(x);
    IO_OnKeyDown(kRightKey, 0, false);
    const bool ahead = Until([&] { return Of(x) > startX + kWalkAhead; }, kWalkFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(ahead) << "the walk never came ahead of the start" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
    CheckpointHere(a::s37x);
    if (HasFatalFailure()) return;
    const double atX = ToReal(F().global[g::player_Checkpoint_X]);
    ASSERT_TRUE(FromThePauseMenu(kRestartCheckpointRow)) << "no row sends the player back" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s37 && Exists(a::kPlayerOne) &&
                                   IsTrue(F().Of(P())[checkpointLockout]); }, kRestartFrames))
        << "the restart did not start the main stage under the lock-out" << Where();
    EXPECT_EQ(Of(x), atX) << "the player is not at the checkpoint's x" << Where();
    EXPECT_LT(Of(y), 160) << "the player did not come back high in the room" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && Of(y) > 500; }, kRestartFrames))
        << "the player never came down onto the stage's floor" << Where();
    EXPECT_EQ(G().Room(), a::s37);
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << Where();
    EXPECT_EQ(Of(x), atX) << "the fall moved the player" << Where();
    EXPECT_GE(Of(bbox_top), 0);
    EXPECT_LE(Of(bbox_bottom), 720) << "the player stands outside the room" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
