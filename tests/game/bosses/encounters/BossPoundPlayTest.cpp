// Ground pounds on the bosses, played by key presses through the real
// start-up with the first stage's turtle brought into the party and tagged
// in to lead (the pound is the turtle's alone). A pound on Capt. Pipt sets
// its hit points to 1 before the hit's own damage is taken, so one pound on
// the boss at full hit points defeats it at once: no angry charge, the
// defeat scene, the mountain shown in full.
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
// under the player's middle, near the jump's top and this high over the
// boss's top.
constexpr double kJumpFar = 100, kJumpNear = 70;
constexpr double kPoundLead = 29, kOverMiddle = 8, kNearTop = -1, kOverTop = 12;
constexpr int kRestFrames = 240, kMoveFrames = 90;

class BossPound : public gametest::OneGamePlay {
protected:
    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        Hold(0);
        for (int key : {kDown, kTagTeam}) IO_OnKeyUp(key, 0);
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool Grounded() { return IsTrue(F().Of(P())[onGround]); }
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
// boss, at 3 hit points, is left with none by that one hit: it takes no
// angry charge, the director goes on to the defeat and its progress shows
// the whole mountain.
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
    Hold(0);
    IO_OnKeyUp(kDown, 0);
    ASSERT_LT(V(boss, hp), 3) << "no pound ever came down on the boss" << Where(boss);
    EXPECT_EQ(hitIn, kPounding) << "the boss was hit by something other than a pound" << Where(boss);
    EXPECT_EQ(V(boss, hp), 0) << "the pound took one hit point, as a stomp does" << Where(boss);
    EXPECT_NE(V(boss, isAngry), 1) << "the pounded boss went into its charge" << Where(boss);
    EXPECT_EQ(V(director, travelProgress), 3) << Where(boss);
    EXPECT_TRUE(Until([&] { return V(director, scene) == kBoss2Defeated; }, 120)) << "no defeat followed" << Where(boss);
    EXPECT_TRUE(Until([&] { return V(boss, isAngry) == kDefeatedMood; }, 120)) << Where(boss);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
