// The fourth boss's fight, the BV boss in stage 34, played on the stand-in
// package through the real start-up by key presses alone: the stage entered
// by the game's own room change, a player walks into the arena and touches
// the director, the opening and the roar play, and the player waits out each
// bee wave on a pillar and stomps the boss as it flies its path, four times;
// the boss bursts, its escort of bees flies off, the camera and the music
// are handed back, and the player walks on to the stage's goal, whose clear
// takes the players out of the room. A table of checkpoints says, for each
// step of the encounter, the frames it must come within, the scene and hit
// points it shows and what stands in the room then.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;

// The arena as the stand-in lays it out: the centres of the two pillars'
// tops (548 high, above the bees' rows), and the heights the player stands
// at on a pillar and on a step.
constexpr double kLeftPillar = 456;
constexpr double kRightPillar = 664;
constexpr double kPillarTop = 548;
constexpr double kStepTop = 580;
// How near the boss's middle must come before the player jumps for it, and
// how high over the player's feet it may fly to be reached by a jump.
constexpr double kReach = 60;
constexpr double kJumpHeight = 44;
// Frames a jump is held, and frames the steps of the play may take.
constexpr int kJumpHeld = 20;
constexpr int kClimbFrames = 600;
constexpr int kFightFrames = 14000;
constexpr int kEndFrames = 1200;
constexpr int kGoalFrames = 2400;
// Frames drawn after each checkpoint.
constexpr int kDrawnFrames = 8;

// One step of the encounter: when it is reached, the frames (counted from
// the room's start) it must come within, the scene and the boss's hit points
// then (-1: the boss is gone), and what must stand in the room.
struct Checkpoint {
    const char* what;
    std::function<bool()> reached;
    int earliest, latest;
    double scene, hp;
    std::function<bool()> shows;
    // A hit on the boss: the boss takes hits only while calm, and it calms
    // down only once no bee is left, so no bee is in the room when it is hit.
    bool hit = false;
    // Filled in by the play; the bees counted in the frame before.
    int at = -1;
    double sceneAt = 0, hpAt = 0, beesBefore = -1;
    bool showed = false;
};

class Boss4Encounter : public gametest::OneGamePlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    Val D() { return First(a::oCutscene_Boss4); }
    Val B() { return First(a::oBV); }
    bool Boss() { return Exists(a::oBV); }
    double Pc() { return (V(P(), bbox_left) + V(P(), bbox_right)) / 2; }
    double Pb() { return V(P(), bbox_bottom); }
    double Bc() { return (V(B(), bbox_left) + V(B(), bbox_right)) / 2; }
    double Bees() { return ToReal(F().Call(fn::instance_number, Obj(a::oBeevy))); }
    bool OnGround() { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[onGround]); }
    bool Standing(double top) { return OnGround() && std::abs(Pb() - top) < 2; }
    bool Dead() { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[isDead]); }
    // Whether any voice of the music controller's tracks sounds.
    bool MusicPlays() {
        if (!Exists(a::oMusic)) return false;
        const Val music = First(a::oMusic);
        for (Val voices : {Val(F().Of(music)[track]), Val(F().Of(music)[bgm_track])}) {
            const int n = int(ToReal(F().Call(fn::array_length, voices)));
            for (int i = 0; i < n; ++i) {
                const Val voice = voices[i];
                if (ToReal(voice) != -1 && IsTrue(F().Call(fn::audio_is_playing, voice))) return true;
            }
        }
        return false;
    }
    bool InView(const Val& inst) {
        const double cx = (V(inst, bbox_left) + V(inst, bbox_right)) / 2;
        const double cy = (V(inst, bbox_top) + V(inst, bbox_bottom)) / 2;
        return cx >= ToReal(F().global[g::view_X]) && cx <= ToReal(F().global[g::view_X2]) &&
               cy >= ToReal(F().global[g::view_Y]) && cy <= ToReal(F().global[g::view_Y2]);
    }
    static void Hold(int key, bool down) {
        if (down) {
            IO_OnKeyDown(key, 0, false);
        } else {
            IO_OnKeyUp(key, 0);
        }
    }
    static void Keys(bool left, bool right, bool jump) {
        Hold(kLeft, left);
        Hold(kRight, right);
        Hold(kJump, jump);
    }

    // One frame of play, and the checkpoints it reaches; the frames just
    // after each checkpoint are drawn, so that what the draw events do then
    // shows.
    void Step() {
        g_DrawEventsEnabled = m_frame < m_drawUntil;
        const double beesBefore = Bees();
        G().Frames(1);
        ++m_frame;
        if (G().Room() != a::s34) return;
        // The cannon's shots, fired down as the boss rises, fly off.
        if (Exists(a::kBreakingShot)) {
            const Val shot = First(a::kBreakingShot);
            const double shotId = V(shot, id), shotY = V(shot, y);
            if (shotId == m_shotId && shotY > m_shotY) m_shotFlew = true;
            m_shotId = shotId;
            m_shotY = shotY;
        }
        for (Checkpoint& c : m_table) {
            if (c.at >= 0 || !c.reached()) continue;
            c.at = m_frame;
            m_drawUntil = m_frame + kDrawnFrames;
            c.sceneAt = Exists(a::oCutscene_Boss4) ? V(D(), scene) : 0;
            c.hpAt = Boss() ? V(B(), hp) : -1;
            c.beesBefore = beesBefore;
            c.showed = c.shows();
        }
    }
    bool Play(const std::function<bool()>& done, int limit) {
        for (int n = 0; n < limit && Run_IsRunning(); ++n) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    std::string Where() {
        std::string at = " at frame " + std::to_string(m_frame) + " in room " + std::to_string(G().Room());
        if (Exists(a::kPlayerOne)) at += ", player at " + std::to_string(Pc()) + "," + std::to_string(Pb());
        if (Exists(a::oCutscene_Boss4)) {
            at += ", scene " + std::to_string(V(D(), scene)) + " action " + std::to_string(V(D(), action));
        }
        if (Boss()) at += ", boss at " + std::to_string(Bc()) + " hp " + std::to_string(V(B(), hp));
        return at + G().Errors(m_errors);
    }

    // Walks to the top of the pillar whose middle is pc, hopping up each
    // step and wall that stops the walk.
    bool Climb(double pc) {
        double last = Pc();
        int held = 0;
        for (int n = 0; n < kClimbFrames && !Dead(); ++n) {
            const double dx = pc - Pc();
            if (Standing(kPillarTop) && std::abs(dx) < 3) {
                Keys(false, false, false);
                return true;
            }
            Hold(kRight, dx > 1);
            Hold(kLeft, dx < -1);
            if (held > 0) {
                if (--held == 0) Hold(kJump, false);
            } else if (n > 2 && OnGround() && std::abs(Pc() - last) < 0.3) {
                Hold(kJump, true);
                held = kJumpHeld;
            }
            last = Pc();
            Step();
        }
        Keys(false, false, false);
        return false;
    }
    // While the boss flies calm (its path, its way back): steer under it,
    // ahead of its course, jump once it is within reach, and come down on it.
    // Ends with the hit, or when the boss turns angry for its next wave, or
    // once the fight's frames are spent (a boss that neither falls nor
    // moves on must not hold the test).
    void Chase() {
        const double before = V(B(), hp);
        double lastX = Bc();
        int held = 0;
        while (m_frame < m_fightEnd && Boss() && V(B(), hp) == before && V(B(), isAngry) == 0 &&
               V(D(), action) >= 3 && !Dead()) {
            const double lead = (Bc() - lastX) * 8;
            lastX = Bc();
            const double dx = Bc() + lead - Pc();
            Hold(kRight, dx > 2);
            Hold(kLeft, dx < -2);
            if (held > 0) {
                if (--held == 0) Hold(kJump, false);
            } else if (OnGround() && std::abs(dx) < kReach && V(B(), bbox_top) > Pb() - kJumpHeight) {
                Hold(kJump, true);
                held = kJumpHeld;
            }
            Step();
        }
        Keys(false, false, false);
    }
    // The fight as a player fights it: each wave waited out on the pillar on
    // the side the boss will fly to (the bees come from the other side, and
    // in the last phase the boss turns first), each flight chased.
    void Fight() {
        double lastAction = 1;
        m_fightEnd = m_frame + kFightFrames;
        for (int n = 0; n < kFightFrames && m_frame < m_fightEnd && Boss() && !Dead(); ++n) {
            const double now = V(D(), action);
            if ((now == 0 || now == -1) && lastAction != 0 && lastAction != -1) {
                const double side = (V(B(), hp) == 1 ? -1 : 1) * V(D(), summonDirection);
                EXPECT_TRUE(Climb(side > 0 ? kRightPillar : kLeftPillar)) << "no way up the pillar" << Where();
            } else if (now >= 3 && V(B(), isAngry) == 0) {
                Chase();
            }
            lastAction = V(D(), action);
            Step();
        }
    }

    std::vector<Checkpoint> m_table;
    double m_shotId = -1, m_shotY = 0;
    bool m_shotFlew = false;
    int m_frame = 0;
    int m_drawUntil = 0;
    int m_fightEnd = 0;
};

TEST_F(Boss4Encounter, ThePlayerStompsTheBVBossFourTimesAndWalksOnToTheGoal) {
    auto smoke = [&](double frames) { return Exists(a::oCutscene_Boss4) && V(D(), smokeFrames) == frames; };
    auto hpIs = [&](double left) { return Boss() && V(B(), hp) == left; };
    m_table = {
        {"a player touches the director", [&] { return V(D(), isActive) == 1; }, 100, 300, 1, 4,
         [&] { return ToReal(F().Of(B())[sprite_index]) == a::kSpriteBoss4Waiting && V(B(), phasedOut) == 1; }},
        {"the opening ends: the heal is cleared, the boss rises", [&] { return V(D(), scene) == 2; }, 280, 500, 2, 4,
         [&] { return !Exists(a::oHeal) && V(B(), y) > V(D(), bbox_bottom); }},
        {"the roar", [&] { return V(D(), scene) == 2 && V(D(), scene_Time) == 30; }, 560, 800, 2, 4,
         [&] { return ToReal(F().Of(B())[sprite_index]) == a::kSpriteBoss4Roar && InView(B()); }},
        {"the fight begins, the first wave comes", [&] { return V(D(), scene) == 3 && Bees() > 0; }, 620, 900, 3, 4,
         [&] { return V(B(), isAngry) == 1 && V(B(), phasedOut) == 0 && IsTrue(F().global[g::cutscene_Skipped]); }},
        {"the first stomp", [&] { return hpIs(3); }, 1500, 3500, 3, 3,
         [&] { return smoke(60) && V(D(), action) == 1 && V(B(), phasedOut) == 1; }, true},
        {"the second stomp", [&] { return hpIs(2); }, 2800, 5500, 3, 2, [&] { return smoke(30); }, true},
        {"the third stomp", [&] { return hpIs(1); }, 4000, 7500, 3, 1, [&] { return smoke(15) && MusicPlays(); }, true},
        // The director reads the last hit as the defeat: the fight's music
        // stops and the defeat sounds.
        {"the last stomp: the music stops", [&] { return hpIs(0); }, 5000, 9500, 3, 0,
         [&] {
             return V(D(), action) == 1 && !MusicPlays() &&
                    IsTrue(F().Call(fn::audio_is_playing, kwl::Frame::AssetRef(REF_SOUND, a::kSoundLockedDefeat)));
         },
         true},
        {"the defeat: the boss bursts, the lead bee stands in its place",
         [&] { return V(D(), scene) == 4 && V(D(), scene_Time) == 121; }, 5100, 9700, 4, -1,
         [&] { return !Boss() && Exists(a::kBoss4LeadBee) && IsTrue(F().global[g::cutscene]); }},
        {"the escort flies off", [&] { return V(D(), scene) == 4 && V(D(), scene_Time) == 271; }, 5200, 9900, 4, -1,
         [&] { return ToReal(F().Call(fn::instance_number, Obj(a::kBoss4Bee))) == 3; }},
        {"the release: camera and music handed back", [&] { return V(D(), scene) == 6; }, 5500, 10500, 6, -1,
         [&] { return V(D(), cameraStop) == 1 && !IsTrue(F().global[g::cutscene]) && Bees() == 0; }},
    };

    ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
    // Into the arena from the stage's start.
    Hold(kRight, true);
    ASSERT_TRUE(Play([&] { return V(D(), isActive) == 1; }, 600)) << "the player never reached the director" << Where();
    Hold(kRight, false);
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, 1200)) << "the fight never began" << Where();
    Fight();
    ASSERT_FALSE(Dead()) << "the player died" << Where();
    ASSERT_FALSE(Boss()) << "the boss was not defeated" << Where();
    EXPECT_TRUE(m_shotFlew) << "no shot of the boss's cannon flew";
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 6; }, kEndFrames)) << "the defeat never ended" << Where();
    Play([] { return false; }, 5);

    for (const Checkpoint& c : m_table) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.at, 0) << "never reached";
        EXPECT_GE(c.at, c.earliest);
        EXPECT_LE(c.at, c.latest);
        EXPECT_EQ(c.sceneAt, c.scene);
        EXPECT_EQ(c.hpAt, c.hp);
        EXPECT_TRUE(c.showed);
        if (c.hit) EXPECT_EQ(c.beesBefore, 0) << "the boss took the hit with a bee in the room";
    }

    // On to the goal: over the pillar and the step, to the spring, whose
    // clear takes the players out of the stage.
    g_DrawEventsEnabled = false;
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    Hold(kRight, true);
    double last = Pc();
    int held = 0;
    for (int n = 0; n < kGoalFrames && G().Room() == a::s34; ++n) {
        if (V(P(), x) >= springLeft - 24) {
            Hold(kJump, true);
            G().Frames(12);
            Keys(false, false, false);
            Until([&] { return ToReal(F().global[g::stageType]) == 10; }, 240);
            break;
        }
        if (held > 0) {
            if (--held == 0) Hold(kJump, false);
        } else if (OnGround() && std::abs(Pc() - last) < 0.3 && n > 2) {
            Hold(kJump, true);
            held = kJumpHeld;
        }
        last = Pc();
        G().Frames(1);
    }
    Keys(false, false, false);
    ASSERT_EQ(ToReal(F().global[g::stageType]), 10) << "the goal was not reached" << Where();
    EXPECT_TRUE(Until([&] { return G().Room() != a::s34; }, 1200)) << "the clear never left the stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
