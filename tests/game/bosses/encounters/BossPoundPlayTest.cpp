// Ground pounds on the bosses, played by key presses through the real
// start-up with the first stage's turtle brought into the party and tagged
// in to lead (the pound is the turtle's alone). A pound on Capt. Pipt sets
// its hit points to 1 before the hit's own damage is taken, so one pound on
// the boss at full hit points defeats it at once: no angry charge, the
// defeat scene, the mountain shown in full. The third boss, released at the
// end of its encounter (the fight played through by the duck, the turtle
// following), is pounded by the turtle: its one hit point is set to 1
// again before the hit's damage, the pound's own sound is heard, and the
// defeat follows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/bosses/encounters/Boss3Fight.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows, Space jumps, the down arrow pounds in
// the air, C trades the lead.
constexpr int kRight = 39, kDown = 40;
constexpr int kJump = 32;
constexpr int kTagTeam = 67;
// A full jump holds the key this long.
constexpr int kJumpHeld = 14;
// The ground pound's base state.
constexpr double kPounding = 21;
// The second boss's director: the fight and the defeat scenes.
constexpr double kBoss2Fight = 4, kBoss2Defeated = 5;
// A defeated second boss's mood.
constexpr double kDefeatedMood = -9999;
// A player this far into the second boss's arena has the waiting boss in
// play.
constexpr double kBoss2InPlayFrom = 480;
// The walking boss is jumped at as it comes on from no farther than this
// and no nearer. The pound hangs and falls some 29 frames before it comes
// down on the boss: the down arrow is pressed once the boss will then be
// under the player's middle, within half the boss's half width (the pound
// comes down on it only with the player's x, its middle, over the boss's
// box), near the jump's top and this high over the boss's top.
constexpr double kJumpFar = 100, kJumpNear = 70;
constexpr double kPoundLead = 29, kOverMiddle = 4, kNearTop = -1, kOverTop = 12;
constexpr int kRestFrames = 240, kMoveFrames = 90;
// A standing boss is jumped at from no nearer than this and no farther, and
// pounded once the player is this near over its middle.
constexpr double kStandNear = 20, kStandFar = 40, kOverStanding = 4;

class BossPound : public gametest::PartyPlay {
protected:
    void TearDown() override {
        Hold(0);
        PartyPlay::TearDown();
    }
    void Hold(int key) {
        if (m_held == key) return;
        if (m_held != 0) IO_OnKeyUp(m_held, 0);
        if (key != 0) IO_OnKeyDown(key, 0, false);
        m_held = key;
    }
    // The turtle leads, tagged in if it did not, standing and taking input.
    // Empty when so.
    std::string TurtleLeads() {
        if (!Until([&] { return TakesInput() && Grounded(); }, kRestFrames)) return "the room never took input";
        if (!IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
        if (!IsTrue(F().Of(P())[isTurtle])) return "the tag team did not bring the turtle in";
        const bool ready = Until([&] { return TakesInput() && Grounded() && Of(state) == 0; }, kMoveFrames);
        return ready ? "" : "the turtle never stood ready";
    }
    // One frame of a pound played at a walking boss, as a player plays it:
    // standing in its way, a jump as it comes on, and the down arrow near
    // the jump's top once the boss will have walked under the pound as it
    // comes down (the pound hangs a while first). The down arrow is let go
    // once the pound is under way.
    void PoundFrame(const Val& boss) {
        const double dx = MidX(boss) - MidX(P()), walk = V(boss, speed_H);
        const bool comingOn = walk * dx < 0 && V(boss, isAngry) == 0 && IsTrue(F().Of(boss)[onGround]);
        if (m_jumpFor > 0 && --m_jumpFor == 0) IO_OnKeyUp(kJump, 0);
        if (m_pressed && Of(baseState) == kPounding) IO_OnKeyUp(kDown, 0);
        if (Grounded() && m_jumpFor == 0) {
            m_pressed = false;
            IO_OnKeyUp(kDown, 0);
            if (comingOn && std::abs(dx) > kJumpNear && std::abs(dx) < kJumpFar) {
                IO_OnKeyDown(kJump, 0, false);
                m_jumpFor = kJumpHeld;
            }
        } else if (!Grounded() && !m_pressed && Of(speed_V) > kNearTop &&
                   std::abs(dx + walk * kPoundLead) <= kOverMiddle && Of(bbox_bottom) < V(boss, bbox_top) - kOverTop) {
            IO_OnKeyDown(kDown, 0, false);
            m_pressed = true;
        }
        G().Frames(1);
    }
    std::string Where(const Val& boss) {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", boss at " +
               std::to_string(V(boss, x)) + "," + std::to_string(V(boss, y)) + " hp " + std::to_string(V(boss, hp)) +
               " isAngry " + std::to_string(V(boss, isAngry));
    }
    int m_held = 0, m_jumpFor = 0;
    bool m_pressed = false;
};

// Into the second boss's arena, the turtle leading; once the fight has
// begun, the turtle jumps at the walking boss and pounds down onto it. The
// boss, at 3 hit points, is left with none by that one hit, heard as a
// pound's: it takes no angry charge, the director goes on to the defeat and
// its progress shows the whole mountain.
TEST_F(BossPound, APoundOnTheSecondBossAtFullHitPointsDefeatsItAtOnce) {
    ASSERT_TRUE(G().Enter(a::s18, 60));
    ASSERT_EQ(TurtleLeads(), "") << PlayAt(m_errors);
    const Val director = First(a::oCutscene_Boss2), boss = First(a::oCaptPipt);
    Hold(kRight);
    ASSERT_TRUE(Until([&] { return V(director, isActive) >= 1; }, 600)) << "the walk never reached the arena" << Where(boss);
    ASSERT_TRUE(Until([&] { return Of(x) >= kBoss2InPlayFrom; }, 160)) << "the walk on stopped" << Where(boss);
    Hold(0);
    ASSERT_TRUE(Until([&] { return V(director, scene) == kBoss2Fight; }, 600)) << "the fight never began" << Where(boss);
    ASSERT_EQ(V(boss, hp), 3);

    // The pounds played until the boss is hit; the state the hit came in.
    double hitIn = -1;
    for (int n = 0; n < 2500 && V(boss, hp) == 3; ++n) {
        hitIn = Of(baseState);
        PoundFrame(boss);
        ASSERT_FALSE(IsTrue(F().global[g::player_isDead][0]) || IsTrue(F().global[g::player_isDead][1])) << Where(boss);
    }
    const bool heard = gametest::Sounding(a::kSoundGroundPound);
    Hold(0);
    IO_OnKeyUp(kDown, 0);
    ASSERT_LT(V(boss, hp), 3) << "no pound ever came down on the boss" << Where(boss);
    EXPECT_EQ(hitIn, kPounding) << "the boss was hit by something other than a pound" << Where(boss);
    EXPECT_TRUE(heard) << "the hit was not heard as a pound's" << Where(boss);
    EXPECT_EQ(V(boss, hp), 0) << "the pound took one hit point, as a stomp does" << Where(boss);
    EXPECT_NE(V(boss, isAngry), 1) << "the pounded boss went into its charge" << Where(boss);
    EXPECT_EQ(V(director, travelProgress), 3) << Where(boss);
    EXPECT_TRUE(Until([&] { return V(director, scene) == kBoss2Defeated; }, 120)) << "no defeat followed" << Where(boss);
    EXPECT_TRUE(Until([&] { return V(boss, isAngry) == kDefeatedMood; }, 120)) << Where(boss);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The third boss's encounter, the turtle in the party behind the duck.
class Boss3Pound : public boss3fight::Boss3Fight {
protected:
    void SetUp() override {
        Boss3Fight::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        IO_OnKeyUp(kDown, 0);
        Boss3Fight::TearDown();
    }
    // From the stage's start through the five warps of the fight, each
    // marker's bonus room won, and the closing, to the boss released.
    void PlayToTheRelease() {
        using namespace boss3fight;
        ASSERT_NO_FATAL_FAILURE(IntoTheFight());
        ASSERT_NO_FATAL_FAILURE(PlayTheFourStages());
        auto aside = [&] {
            Hold(V(Player(), x) > kClearOfStars ? kLeft : 0);
            G().Frames(1);
        };
        ASSERT_TRUE(Play(aside, [&] { return D(warpCount) == 5; }, kShowerFrames + 600))
            << "the stars never all fell" << Where();
        ASSERT_NO_FATAL_FAILURE(TakeMarker(kStages[4], D(bbox_midx), D(bbox_midy), false));
        ASSERT_NO_FATAL_FAILURE(WinBonusRoom(4));
        ASSERT_TRUE(Play([&] { G().Frames(1); }, [&] { return D(scene) == kAfterwards; }, kOpeningFrames + 400))
            << "the boss was never released" << Where();
    }
};

// The released third boss stands in the arena; the turtle, tagged in, walks
// up to it, jumps and pounds down onto it. The pound's reactions run on the
// boss (its hit points set to 1, as they were, and the pound's sound in
// place of a bounce), then the hit's damage is taken: the director sets up
// the defeat and the boss shows it.
TEST_F(Boss3Pound, APoundOnTheReleasedThirdBossDefeatsIt) {
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    // The duck plays the fight: it leads, tagged back in if an earlier case
    // left the turtle leading.
    const auto leader = [&] { return Controlled(); };
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    if (IsTrue(F().Of(leader())[isTurtle])) Press(kTagTeam);
    ASSERT_FALSE(IsTrue(F().Of(leader())[isTurtle])) << "the tag team did not bring the duck in" << Where();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRelease());
    ASSERT_FALSE(IsTrue(F().Of(Boss())[isUntouchable])) << Where();
    Hold(0);
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(leader())[onGround]); }, kRestFrames)) << Where();
    Press(kTagTeam);
    ASSERT_TRUE(IsTrue(F().Of(leader())[isTurtle])) << "the tag team did not bring the turtle in" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(leader())[onGround]) && V(leader(), state) == 0; }, kMoveFrames))
        << Where();

    // Up to the boss, a jump, steered over its middle, and the pound there.
    const Val boss = Boss();
    double hitIn = -1, counted = -1;
    bool pressed = false;
    int jumpFor = 0;
    for (int n = 0; n < 900 && D(scene) == boss3fight::kAfterwards; ++n) {
        const Val p = leader();
        const double dx = MidX(boss) - MidX(p);
        const int toward = dx > 0 ? boss3fight::kRight : boss3fight::kLeft;
        const bool ground = IsTrue(F().Of(p)[onGround]);
        hitIn = V(p, baseState);
        counted = V(boss, isEnemy);
        if (jumpFor > 0 && --jumpFor == 0) IO_OnKeyUp(kJump, 0);
        if (ground && jumpFor == 0) {
            IO_OnKeyUp(kDown, 0);
            pressed = false;
            const double far = std::abs(dx);
            const int away = toward == boss3fight::kRight ? boss3fight::kLeft : boss3fight::kRight;
            Hold(far > kStandFar ? toward : far < kStandNear ? away : 0);
            if (far <= kStandFar && far >= kStandNear) {
                IO_OnKeyDown(kJump, 0, false);
                jumpFor = kJumpHeld;
            }
        } else if (!ground) {
            const bool over = std::abs(dx) <= kOverStanding;
            Hold(pressed || over ? 0 : toward);
            if (!pressed && over && V(p, bbox_bottom) < V(boss, bbox_top) - kOverTop) {
                IO_OnKeyDown(kDown, 0, false);
                pressed = true;
            }
        }
        G().Frames(1);
    }
    const bool heard = gametest::Sounding(a::kSoundGroundPound);
    Hold(0);
    IO_OnKeyUp(kDown, 0);
    if (jumpFor > 0) IO_OnKeyUp(kJump, 0);
    ASSERT_NE(D(scene), boss3fight::kAfterwards) << "no pound ever came down on the boss" << Where();
    EXPECT_EQ(hitIn, kPounding) << "the boss was hit by something other than a pound" << Where();
    // Set to 1, less the hit's damage, which an instance counted as an
    // enemy takes.
    EXPECT_EQ(V(boss, hp), 1 - (counted > 0.5 ? 1 : 0)) << "isEnemy " << counted << Where();
    EXPECT_TRUE(heard) << "the hit was not heard as a pound's" << Where();
    EXPECT_TRUE(Until([&] { return D(scene) == boss3fight::kDefeated; }, 10)) << "no defeat followed" << Where();
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteRuzovaDefeated) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
