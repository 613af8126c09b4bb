// The fourth boss's fight, the BV boss in stage 34, played by key presses
// through the real start-up: the arena's pillars and steps, a frame of play
// with the checkpoints it reaches, the climb onto a pillar, the chase and
// stomp of the calm boss as it flies, and the fight as a player fights it.
// Shared by the programs that play the encounter whole and that let its
// flights run out; the base is the game the program plays on (one for the
// program, or one of each case's own).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace boss4fight {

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
// The chase's lead on the boss's course: on the ground, this many frames of
// its move ahead; in the air, the frames the fall takes to its top, the fall
// gaining kFallGain a frame up to kFallMax (as the player falls with no
// way held), looked at no further than kFallLook frames.
constexpr double kGroundLead = 8;
constexpr double kFallGain = 0.27;
constexpr double kFallMax = 4.1;
constexpr int kFallLook = 60;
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

template <class Base>
class Boss4Fight : public Base {
protected:
    using Base::Exists;
    using Base::F;
    using Base::First;
    using Base::G;
    using Base::m_errors;
    using Base::Obj;
    using Base::V;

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
    // The side the boss flies to from the wave now summoned: that of its
    // bees' move, but in the last phase it turns before it flies.
    double FlightSide() { return (V(B(), hp) == 1 ? -1 : 1) * V(D(), summonDirection); }
    // While the boss flies calm (its path, its way back): steer under it,
    // ahead of its course, jump once it is within reach, and come down on it,
    // steering in the air for where the boss will be when the fall meets its
    // top (a fixed lead leaves the player landing behind a boss that flies
    // faster than the player steers in the air).
    // Ends with the hit, or when the boss turns angry for its next wave, or
    // once the fight's frames are spent (a boss that neither falls nor
    // moves on must not hold the test).
    void Chase() {
        const double before = V(B(), hp);
        double lastX = Bc(), lastTop = V(B(), bbox_top);
        int held = 0;
        while (m_frame < m_fightEnd && Boss() && V(B(), hp) == before && V(B(), isAngry) == 0 &&
               V(D(), action) >= 3 && !Dead()) {
            const double vx = Bc() - lastX, vy = V(B(), bbox_top) - lastTop;
            lastX = Bc();
            lastTop = V(B(), bbox_top);
            const double lead = vx * (OnGround() ? kGroundLead : FramesToTop(vy));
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
    // Frames until the player in the air comes down with its feet on the
    // boss's top, the boss rising or sinking on at vy a frame.
    double FramesToTop(double vy) {
        double feet = Pb(), v = V(P(), speed_V), top = V(B(), bbox_top);
        for (int t = 1; t <= kFallLook; ++t) {
            v = std::min(v + kFallGain, kFallMax);
            feet += v;
            top += vy;
            if (v > 0 && feet >= top) return t;
        }
        return kFallLook;
    }
    // The fight as a player fights it: each wave waited out on the pillar on
    // the side the boss will fly to (the bees come from the other side, and
    // in the last phase the boss turns first), each flight chased. Ends
    // early, before a frame is played, once stop holds.
    void Fight(const std::function<bool()>& stop = [] { return false; }) {
        double lastAction = 1;
        m_fightEnd = m_frame + kFightFrames;
        for (int n = 0; n < kFightFrames && m_frame < m_fightEnd && Boss() && !Dead() && !stop(); ++n) {
            const double now = V(D(), action);
            if ((now == 0 || now == -1) && lastAction != 0 && lastAction != -1) {
                EXPECT_TRUE(Climb(FlightSide() > 0 ? kRightPillar : kLeftPillar)) << "no way up the pillar" << Where();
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

}  // namespace boss4fight
