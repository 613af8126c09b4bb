// Deaths and restarts inside the boss encounters, played by key presses
// through the real start-up on a new game, the first player alone. In the
// second boss's fight room a player who stands in the walking boss's way is
// killed, and the boss music fades out with the death; the pause menu's
// restart during the fight asks the music to start its track again. In the
// sixth boss's first arena the duck glides over the lightning's trigger
// into the sea before the storm strikes and dies below the room: the boss
// music is held through that death. On stage 30, with the turtle along, a
// player upside down on the sticky ceiling walks into the thorn hanging
// there and is knocked out. In the fourth boss's fight, with the turtle
// along, the turtle thrown at the boss hanging angry in the air during a
// wave bounces off it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps, Z attacks (the duck
// glides with it in the air); Escape pauses, Enter confirms in the menu.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kJump = 32;
constexpr int kAttack = 90;
// The pause menu's restart of the stage, and the yes of its question.
constexpr int kRestartStageRow = 101;
constexpr int kYesRow = 80;
constexpr int kMenuFrames = 60;
constexpr int kRestFrames = 240;
constexpr int kRoomFrames = 600;
// The second boss's fight: the director's scene once the boss walks, and
// the frames the boss may take to walk into a player standing still.
constexpr double kFightScene = 4;
constexpr int kFightFrames = 2400;
// A player this far into the arena has the waiting boss in play.
constexpr double kBossInPlayFrom = 480;
// The sixth boss's first arena: the ledge the players start on ends here,
// and the lightning's trigger, in the sea beyond it, ends here.
constexpr double kLedgeEnd = 400;
constexpr double kTriggerRight = 608;
// The scene in which the storm waits for the players to reach its
// lightning, and the first scene of the fight, from which on a death fades
// the boss music.
constexpr double kStrikeScene = 3;
constexpr double kFightFromScene = 4;
// A death's fade of the boss music: to silence over this many ms.
constexpr double kDeathFadeMs = 500;

class BossDeaths : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    Val Music() { return First(a::oMusic); }
    double MusicLayer() { return ToReal(F().Of(Music())[jukeboxMode][1]); }
    bool Dead() { return IsTrue(F().Of(P())[isDead]); }
    // Whether the stage object holds the first player's death.
    bool DeathHandedOver() { return Eq(F().Of(First(a::oStage))[kill_Target], F().Of(P())[object_index]); }
    bool MenuTakesInput() {
        return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2 && V(First(a::oMenu), menuInputLockout) == 0;
    }
    bool Settle() { return Until([&] { return MenuTakesInput(); }, kMenuFrames); }

    // A new game in the second boss's fight room, the first player walked
    // right into the arena until the boss walks and its music plays.
    void IntoTheSecondBossFight() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s18, 60)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
        const Val director = First(a::oCutscene_Boss2);
        IO_OnKeyDown(kRight, 0, false);
        const bool entered = Until([&] { return V(director, isActive) >= 1; }, kRoomFrames);
        // On into the arena's first half while the boss calls, so that the
        // boss, waiting further in, comes into play for its jumps.
        const bool near = entered && Until([&] { return Of(x) >= kBossInPlayFrom; }, kRoomFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(entered) << "the walk never reached the arena" << Where();
        ASSERT_TRUE(near) << "the walk on into the arena stopped" << Where();
        ASSERT_TRUE(Until([&] { return V(director, scene) == kFightScene && V(Music(), music_Boss) == 1; }, kRoomFrames))
            << "the fight and its music never began" << Where();
        EXPECT_EQ(MusicLayer(), 1) << "the boss music's layer does not play";
    }
};

// The walking boss runs into the lone player standing in the arena, who dies:
// with the fight on, the death fades the boss music out and takes the
// jukebox off its boss layer.
TEST_F(BossDeaths, ADeathInTheSecondBossFightFadesTheBossMusicOut) {
    ASSERT_NO_FATAL_FAILURE(IntoTheSecondBossFight());
    const Val director = First(a::oCutscene_Boss2);
    ASSERT_TRUE(Until([&] { return Dead(); }, kFightFrames)) << "the boss never reached the player" << Where();
    EXPECT_TRUE(DeathHandedOver()) << "the stage object was not handed the death";
    EXPECT_GE(V(director, isActive), 1) << "the fight was over at the death";
    EXPECT_EQ(V(Music(), last_Fade), 0) << "the boss music did not fade out" << Where();
    EXPECT_EQ(V(Music(), last_FadeTime), kDeathFadeMs);
    EXPECT_EQ(MusicLayer(), 0) << "the jukebox kept the boss layer";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In the fight the pause menu's restart, answered yes, asks the music to
// start its track again, and the stage starts again.
TEST_F(BossDeaths, ARestartDuringTheSecondBossFightStartsItsMusicAgain) {
    ASSERT_NO_FATAL_FAILURE(IntoTheSecondBossFight());
    ASSERT_FALSE(IsTrue(F().Of(Music())[music_Restart]));
    for (int n = 0; n < 10 && !Exists(a::oMenu); ++n) Press(kEscape);
    ASSERT_TRUE(Settle()) << "the pause menu did not open" << Where();
    for (int n = 0; n < 24 && SelectedRow() != kRestartStageRow; ++n) {
        Press(kDown);
        Settle();
    }
    ASSERT_EQ(SelectedRow(), kRestartStageRow) << "the fight's menu has no restart" << Where();
    Press(kEnter);
    ASSERT_TRUE(Settle()) << Where();
    for (int n = 0; n < 2 && SelectedRow() != kYesRow; ++n) Press(kRight);
    ASSERT_EQ(SelectedRow(), kYesRow) << "the restart asks no question" << Where();
    IO_OnKeyDown(kEnter, 0, false);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Music())[music_Restart]); }, 4))
        << "the boss music was not asked to start again" << Where();
    IO_OnKeyUp(kEnter, 0);
    const double framesIn = ToReal(F().global[g::frameCount_Room]);
    EXPECT_TRUE(Until([&] { return G().Room() == a::s18 && ToReal(F().global[g::frameCount_Room]) < framesIn; },
                      kRoomFrames))
        << "the stage did not start again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck, alone, runs along the first arena's ledge, jumps off its end and
// glides over the lightning's trigger, then lets go over the sea and falls
// below the room: it dies there while the storm still waits to strike, and
// the death leaves the music playing as it was.
TEST_F(BossDeaths, ADeathBeforeTheSixthBossStrikesHoldsTheMusic) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s43, 60)) << Where();
    ASSERT_TRUE(IsTrue(F().Of(P())[isDuck])) << "the first player is not the duck";
    const Val director = First(a::oCutscene_Boss6);
    const Val trigger = First(a::oEvent_s43_Lightning);
    ASSERT_EQ(V(trigger, bbox_right), kTriggerRight) << "the lightning's trigger moved";
    // The music as it plays when the duck jumps off the ledge.
    double fadeBefore = -1, fadeTimeBefore = -1, layerBefore = -1;
    bool jumped = false, gliding = false;
    IO_OnKeyDown(kRight, 0, false);
    const bool died = Until([&] {
        if (!jumped && Of(bbox_right) >= kLedgeEnd - 4) {
            IO_OnKeyDown(kJump, 0, false);
            jumped = true;
            fadeBefore = V(Music(), last_Fade);
            fadeTimeBefore = V(Music(), last_FadeTime);
            layerBefore = MusicLayer();
        } else if (jumped && !gliding && Of(speed_V) > 0) {
            IO_OnKeyDown(kAttack, 0, false);
            gliding = true;
        } else if (gliding && Of(bbox_left) > kTriggerRight + 8) {
            IO_OnKeyUp(kAttack, 0);
        }
        return Dead();
    }, kRoomFrames);
    for (int key : {kRight, kJump, kAttack}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(died) << "the duck did not die in the sea" << Where();
    EXPECT_GT(Of(y), ToReal(F().global[g::room_KillPlane])) << "the duck died above the kill plane" << Where();
    EXPECT_FALSE(IsTrue(F().Of(trigger)[isActive])) << "the storm struck" << Where();
    EXPECT_EQ(V(director, scene), kStrikeScene) << Where();
    EXPECT_LT(V(director, scene), kFightFromScene);
    EXPECT_TRUE(DeathHandedOver()) << "the stage object was not handed the death";
    EXPECT_GT(fadeBefore, 0) << "no music played as the duck jumped";
    EXPECT_EQ(V(Music(), last_Fade), fadeBefore) << "the death faded the music" << Where();
    EXPECT_EQ(V(Music(), last_FadeTime), fadeTimeBefore) << "the death faded the music" << Where();
    EXPECT_EQ(MusicLayer(), layerBefore);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// Stage 30's sticky ceiling and the thorn hanging at its left end.
constexpr int kLeft = 37;
constexpr double kUnderTheLedge = 22;
constexpr int kWalkFrames = 700;
constexpr int kMoveFrames = 90;
// A hurt actor made for a player upside down stands this much lower than
// the player's foot line, past half its partner's height.
constexpr double kUpsideDownDrop = 20;

class UpsideDownKnockOut : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
};

// With the turtle along, the duck jumps into the ledge under stage 30's
// sticky ceiling, which turns it upside down onto the ceiling, and walks
// left into the thorn hanging there. The hit knocks it out: its hold on the
// sticky surface is let go, its sticky sprite goes back to the wake frame,
// and the hurt actor standing in for it starts below the ceiling, under the
// player's foot line, the right way up, not stuck to anything.
TEST_F(UpsideDownKnockOut, AHitOnAPlayerUpsideDownOnTheStickyCeilingKnocksItOutBelowTheCeiling) {
    ASSERT_NO_FATAL_FAILURE(IntoStageOneWithTheTurtle());
    ASSERT_TRUE(G().Enter(a::s30, 60)) << Where();
    ASSERT_TRUE(Exists(a::kPoppingHazardA) && Exists(a::oOneWay_B)) << "no thorn at the sticky ceiling";
    const Val thorn = First(a::kPoppingHazardA);
    const Val ledge = First(a::oOneWay_B);
    ASSERT_EQ(V(thorn, bbox_left), V(ledge, bbox_left)) << "the thorn does not hang at the ceiling's left end";
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return Of(x) >= V(ledge, bbox_left) + kUnderTheLedge; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under && Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool turned = Until([&] { return Of(direction_V) == -1; }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(turned) << "the jump did not turn the player upside down" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && Of(substate_STICKY_FLOOR) == 1; }, kMoveFrames))
        << "the player does not stand on the sticky ceiling" << Where();
    // Left along the ceiling until the hit; the player's foot line just
    // before it.
    double footLine = 0, upside = 0;
    IO_OnKeyDown(kLeft, 0, false);
    const bool hit = Until([&] {
        if (Exists(a::oPlayer_Damage)) return true;
        footLine = Of(y);
        upside = Of(direction_V);
        return false;
    }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(hit) << "the walk never met the thorn" << Where();
    EXPECT_EQ(upside, -1) << "the player was the right way up at the hit";
    EXPECT_FALSE(IsTrue(F().Of(P())[isPlayer])) << "the hit did not knock the player out";
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][1])) << "the turtle's place was not given up";
    EXPECT_EQ(Of(substate_STICKY_FLOOR), 0) << "the knocked-out player still holds the sticky surface";
    EXPECT_EQ(Of(drawStickySprite), a::kSpriteWakeFirstFrame);
    const Val actor = First(a::oPlayer_Damage);
    const double partnerHalf = V(First(a::kPlayerTwo), object_Height) / 2;
    EXPECT_NEAR(V(actor, startY), footLine + partnerHalf + kUpsideDownDrop, 1) << "the hurt actor starts elsewhere";
    EXPECT_GT(V(actor, startY), V(ledge, bbox_top)) << "the hurt actor starts on the ceiling";
    EXPECT_EQ(V(actor, substate_STICKY_FLOOR), 0);
    EXPECT_EQ(V(actor, drawStickySprite), a::kSpriteWakeFirstFrame);
    G().Frames(2);
    EXPECT_EQ(V(actor, direction_V), 1) << "the hurt actor stands upside down";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// The fourth boss's arena: the right pillar's middle and its top, the key
// that takes the partner on the back, and the frames the climb, the carry
// and the throw may take.
constexpr double kRightPillar = 664;
constexpr double kPillarTop = 548;
// Where on the pillar the duck throws from: inward of its middle, towards the
// boss (the throw meets the boss's side from 8 to 16 px in).
constexpr double kInward = 12;
constexpr int kPiggyback = 88;
constexpr int kClimbFrames = 300;
constexpr int kJumpHeld = 20;
// The throw is started on the way up, once the rise has slowed to this.
constexpr double kThrowRise = -2;
constexpr int kAttackHeld = 25;
constexpr int kThrowFrames = 120;

class FlyingBossThrow : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Grounded() { return IsTrue(F().Of(P())[onGround]); }
    // Both characters in the fourth boss's stage, on a file whose story has
    // brought the turtle along, the fight walked into until its first wave.
    void IntoTheFirstWave() {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
        ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
        ASSERT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the turtle is not along";
        const Val director = First(a::oCutscene_Boss4);
        IO_OnKeyDown(kRight, 0, false);
        const bool in = Until([&] { return V(director, isActive) == 1; }, kRoomFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(in) << "the player never reached the director" << Where();
        ASSERT_TRUE(Until([&] { return V(director, scene) == 3; }, kRoomFrames * 2)) << "the fight never began" << Where();
    }
    // Walks to the top of the pillar whose middle is middle, hopping up each
    // step that stops the walk.
    bool Climb(double middle) {
        double last = Of(x);
        int held = 0;
        for (int n = 0; n < kClimbFrames; ++n) {
            const double dx = middle - (Of(bbox_left) + Of(bbox_right)) / 2;
            if (Grounded() && std::abs(Of(bbox_bottom) - kPillarTop) < 2 && std::abs(dx) < 3) break;
            Hold(kRight, dx > 1);
            Hold(kLeft, dx < -1);
            if (held > 0) {
                if (--held == 0) Hold(kJump, false);
            } else if (n > 2 && Grounded() && std::abs(Of(x) - last) < 0.3) {
                Hold(kJump, true);
                held = kJumpHeld;
            }
            last = Of(x);
            G().Frames(1);
        }
        for (int key : {kRight, kLeft, kJump}) Hold(key, false);
        return Until([&] { return Grounded() && Of(speed_H) == 0; }, kMoveFrames) &&
               std::abs(Of(bbox_bottom) - kPillarTop) < 2;
    }
    static void Hold(int key, bool down) {
        if (down) {
            IO_OnKeyDown(key, 0, false);
        } else {
            IO_OnKeyUp(key, 0);
        }
    }
};

// While the bees of its first wave come, the fourth boss hangs angry in the
// air between the pillars. The duck climbs the right pillar to a little
// inward of its middle (from the middle the thrown turtle's arc passes under
// the corner of the boss's box), turns to the boss, takes the turtle on its
// back and, jumping, throws it at the boss:
// the shell strikes it and bounces back off it with the shell's clang; the
// boss takes no hit.
TEST_F(FlyingBossThrow, TheTurtleThrownIntoTheAngryFlyingBossBouncesOffIt) {
    ASSERT_NO_FATAL_FAILURE(IntoTheFirstWave());
    const Val boss = First(a::oBV);
    const Val turtle = First(a::kPlayerTwo);
    ASSERT_TRUE(Climb(kRightPillar - kInward)) << "no way up the right pillar" << Where();
    Press(kLeft);
    ASSERT_EQ(Of(object_Direction), -1) << "the duck does not face the boss" << Where();
    Press(kPiggyback);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 26 && !IsTrue(F().Of(P())[animation_Piggyback]); }, kMoveFrames))
        << "the turtle was not taken up" << Where();
    ASSERT_EQ(V(boss, isAngry), 1) << "the boss is not in its wave" << Where();
    ASSERT_TRUE(IsTrue(F().Of(boss)[isFlying]));
    const double hits = V(boss, hp);
    IO_OnKeyDown(kJump, 0, false);
    int attackAt = -1, frame = 0;
    bool thrown = false, bounced = false, clang = false;
    ASSERT_TRUE(Until([&] {
        ++frame;
        if (attackAt < 0 && Of(speed_V) > kThrowRise) {
            IO_OnKeyDown(kAttack, 0, false);
            attackAt = frame;
        }
        if (frame == kJumpHeld) IO_OnKeyUp(kJump, 0);
        if (attackAt >= 0 && frame == attackAt + kAttackHeld) IO_OnKeyUp(kAttack, 0);
        clang = clang || gametest::Sounding(a::kSoundShell);
        const double speed = V(turtle, speed_H);
        if (speed < -3) thrown = true;
        bounced = thrown && speed > 0;
        return bounced;
    }, kThrowFrames)) << (thrown ? "the thrown turtle never bounced" : "the turtle was not thrown") << Where();
    for (int key : {kJump, kAttack}) IO_OnKeyUp(key, 0);
    G().Frames(2);
    clang = clang || gametest::Sounding(a::kSoundShell);
    EXPECT_LT(V(turtle, bbox_left), V(boss, bbox_right) + 24) << "the turtle bounced short of the boss" << Where();
    EXPECT_TRUE(clang) << "the bounce made no clang";
    EXPECT_EQ(V(boss, hp), hits) << "the thrown turtle hurt the boss";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
