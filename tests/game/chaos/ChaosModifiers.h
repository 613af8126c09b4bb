// The chaos modifier plays shared by the programs that meet the modifiers:
// one modifier active at a time, set on the pause menu's chaos page, and the
// player plays on in a stage, meeting each modifier as the rotation brings
// it. A modifier not to be met is not waited out: a change of the page's
// frequency brings the next one at once, as it does for a player. The
// rotation's draws follow the runner's fixed seed from the room's start, so
// a play brings the same modifiers in the same order each time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// One modifier at a time, a new one every (10 - 7) x 60 frames (or, after
// a change to the next slower frequency, every 240): time enough for the
// longest meeting, a walk to the bonus warp and its pull.
constexpr double kCapacity = 1;
constexpr double kFrequency = 7;
constexpr int kInterval = 180;
// Before the play the options hold the slowest change, so that in a new room
// the first modifier waits (10 - 1) x 30 frames while the baselines are taken.
constexpr double kSlowest = 1;
// The player's states: standing, attacking, falling, gliding, the ground
// pound, carrying the partner, swimming.
constexpr double kStanding = 0, kAttacking = 1, kFalling = 18, kGliding = 20, kPounding = 21, kCarrying = 26,
                 kSwimming = 34;
// The jump key held for a full jump.
constexpr int kJumpHeld = 16;
// The yes of a question.
constexpr double kYesRow = 80;
// How long the plays may take to bring their modifiers.
constexpr int kPlayFrames = 60000;

// A meeting's outcome: empty when the effect showed, else what was seen.
using Outcome = std::string;
struct Meeting {
    double id;
    std::function<Outcome()> meet;
    // Met only once these have been.
    std::vector<double> after = {};
};

class ChaosModifiers : public ChaosPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    Val Partner() { return First(a::kPlayerTwo); }
    double PX() { return V(P(), x); }
    double PY() { return V(P(), y); }
    // Read only while the player is there: between rooms (a restart passes
    // through an empty room) it is not.
    bool Here() { return Exists(a::kPlayerOne); }
    bool Grounded() { return Here() && IsTrue(F().Of(P())[onGround]); }
    double State() { return V(P(), baseState); }
    bool Active(double id) { return Newest() == id; }
    bool Dying() { return !Here() || IsTrue(F().Of(P())[isDying]) || IsTrue(F().global[g::player_isDead][0.0]); }
    void Release() {
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kAttack, kPiggyback, kTagTeam}) IO_OnKeyUp(key, 0);
    }
    void Hold(int key, int frames) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(frames);
        IO_OnKeyUp(key, 0);
    }
    bool Settled(int limit = 40) {
        return Until([&] { return Grounded() && State() == kStanding; }, limit);
    }
    // The modifier active runs the player about by itself (attacks, jumps
    // or runs).
    bool RunAbout() { return Active(51) || Active(52) || Active(55); }
    // On the ground, and standing still unless a modifier runs it about.
    bool AtRest() {
        if (!Here()) return true;
        const bool still = State() == kStanding && std::abs(V(P(), speed_H)) < 0.01;
        return Grounded() && (still || RunAbout());
    }
    // The arrow that walks the player towards dx, as the modifiers turn it.
    int Towards(double dx) { return (dx > 0) != Active(76) ? kRight : kLeft; }

    // ---- getting about ----

    // Walks until the player stands within reach of the place goal() gives
    // (it may move meanwhile), braking against the run as it nears: the
    // opposite arrow while the run would carry it past, which on ice takes
    // long. At most limit frames; whether it stands within reach.
    bool Near(const std::function<double()>& goal, double reach, int limit = 150) {
        bool done = false;
        for (int n = 0; n < limit && !done && Run_IsRunning(); ++n) {
            const double dx = goal() - PX();
            const double v = V(P(), speed_H);
            const double braking = IsTrue(F().Of(P())[onIce]) ? 0.03 : 0.15;
            const bool overshoots = v * dx > 0 && v * v / (2 * braking) + 1 >= std::abs(dx) - reach * 0.5;
            IO_OnKeyUp(kLeft, 0);
            IO_OnKeyUp(kRight, 0);
            if (std::abs(dx) < reach && std::abs(v) < 0.3) {
                done = true;
            } else if (overshoots) {
                IO_OnKeyDown(Towards(-dx), 0, false);
            } else if (std::abs(dx) >= reach * 0.5) {
                IO_OnKeyDown(Towards(dx), 0, false);
            }
            G().Frames(1);
        }
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kRight, 0);
        return done;
    }
    bool WalkTo(double to, int limit = 150) { return Near([to] { return to; }, 12, limit); }
    // Out from under every warp of the room before a jump: a step to the side
    // away from any within a jump's reach above the player.
    void ClearOfWarps() {
        for (int32_t object : {int32_t(a::kBonusWarp), int32_t(a::oRoomWarp)}) {
            const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
            for (int k = 0; k < n; ++k) {
                const Val warp = F().Call(fn::instance_find, Obj(object), k);
                const double dx = V(warp, x) - PX();
                if (std::abs(dx) < 48) WalkTo(PX() + (dx > 0 ? dx - 64 : dx + 64), 60);
            }
        }
    }
    // A full jump from the ground: how high the player rose.
    double JumpRise() {
        ClearOfWarps();
        Settled();
        const double ground = PY();
        double top = ground;
        IO_OnKeyDown(kJump, 0, false);
        for (int n = 0; n < 70; ++n) {
            if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            top = std::min(top, PY());
            if (n > kJumpHeld && Grounded()) break;
        }
        IO_OnKeyUp(kJump, 0);
        return ground - top;
    }
    // A short run towards the middle of the room, let go: how far the player
    // still slides between a third and a half of a second after (on ground
    // that holds, not at all).
    double Slide() {
        const int key = PX() < V(P(), room_width) / 2 ? kRight : kLeft;
        Hold(key, 12);
        G().Frames(20);
        const double from = PX();
        G().Frames(15);
        return std::abs(PX() - from);
    }
    // The character under control is the turtle: tag team swaps the two
    // characters between the player's instances.
    bool Turtle() { return IsTrue(F().Of(P())[isTurtle]); }
    bool Become(bool turtle) {
        for (int tries = 0; tries < 2 && Turtle() != turtle; ++tries) {
            Settled();
            Press(kTagTeam);
            Until([&] { return Turtle() == turtle && Grounded() && !IsTrue(F().Of(P())[isAnimating]); }, 60);
        }
        return Turtle() == turtle && Settled();
    }
    // The partner stands beside the player, free to be carried.
    bool PartnerBeside() {
        return Until([&] {
            return std::abs(V(Partner(), x) - PX()) < 24 && ToReal(F().Of(Partner())[baseState]) == kStanding;
        }, 90);
    }
    // The instance of the object nearest the player, or no instance.
    Val Nearest(int32_t object) {
        Val best(-4.0);
        double gap = 1e9;
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(object), k);
            if (std::abs(V(each, x) - PX()) < gap) {
                gap = std::abs(V(each, x) - PX());
                best = each;
            }
        }
        return best;
    }
    bool Present(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Frames until the HUD brings the next modifier.
    double HudTimer() { return Exists(a::oGUI_ChaosMode) ? V(First(a::oGUI_ChaosMode), refreshTimer) : 0; }

    // ---- the play ----

    // From the title by the chaos card (resuming file 6 when the save area
    // holds it), the first map, the chaos page set to one modifier and the
    // slowest change, and the room to play in, started in; ready when the
    // player stands there with no modifier active yet.
    void IntoTheRoom(int32_t room, const Files& files = {}) {
        Start(files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_EQ(ChaosOptions(kCapacity, kSlowest), "") << Where();
        ASSERT_TRUE(G().Enter(room, 30));
        ASSERT_TRUE(Until([&] { return TakesInput() && Grounded(); }, kRestFrames)) << Where();
        ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage has no chaos HUD";
        ASSERT_EQ(Newest(), 0) << "a modifier was active as the stage began";
    }
    // The next modifier at once, as a player brings one: on the chaos page
    // (its keys tapped) the frequency one step, between a change every three
    // seconds and every four, since each change of it brings a modifier as
    // the menu closes. Empty, or what failed.
    std::string NextModifier() {
        const std::vector<double> before = Slots();
        m_tapping = true;
        const std::string set =
            ChaosOptions(kCapacity, Global(g::option_Chaos_Frequency) == kFrequency ? kFrequency - 1 : kFrequency);
        m_tapping = false;
        if (!set.empty()) return set;
        return Slots() != before || UntilNewModifier(5) > 0 ? "" : "the change of frequency brought no modifier";
    }
    // The chaos page set to a change every three seconds: a modifier enters
    // at once, and the play goes on until every meeting's modifier has come
    // and been met, at most limit frames. Each meeting runs as its modifier
    // enters (when it is one of them, not yet met, and most of its three
    // seconds are left); between them, idle keeps the player at home, and
    // the chaos page brings the next modifier. Every outcome is checked; the
    // ids that never came are returned.
    std::set<double> MeetAll(const std::vector<Meeting>& meetings, const std::function<void()>& idle,
                             int limit = kPlayFrames) {
        EXPECT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
        std::set<double> waiting;
        for (const Meeting& m : meetings) waiting.insert(m.id);
        const int32_t room = G().Room();
        const double start = Global(g::frameCount);
        double last = Newest();
        while (!waiting.empty() && Global(g::frameCount) - start < limit && G().Room() == room && !HasFatalFailure()) {
            idle();
            Release();
            if (Newest() == last) {
                // The player comes to rest first, as in a wait for the
                // rotation: on the ground, and standing still unless a
                // modifier runs it about; after such a one (the next is of
                // another group), once the next has come.
                const bool runAbout = RunAbout();
                Until([&] { return AtRest(); }, 60);
                const std::string next = NextModifier();
                if (!next.empty()) {
                    ADD_FAILURE() << next << Where();
                    break;
                }
                if (runAbout) Until([&] { return AtRest(); }, 30);
            }
            last = Newest();
            if (waiting.count(last) == 0 || HudTimer() < kInterval - 30) continue;
            const auto m = std::find_if(meetings.begin(), meetings.end(), [&](const Meeting& each) { return each.id == last; });
            if (std::any_of(m->after.begin(), m->after.end(), [&](double id) { return waiting.count(id) > 0; })) continue;
            const Outcome seen = m->meet();
            Release();
            EXPECT_EQ(seen, "") << "modifier " << last << Where();
            EXPECT_EQ(Newest(), last) << "modifier " << last << " went before its meeting ended";
            waiting.erase(last);
        }
        Release();
        EXPECT_EQ(G().Room(), room) << "the play left the room";
        return waiting;
    }
    static std::string Ids(const std::set<double>& ids) {
        std::string text;
        for (double id : ids) text += " " + std::to_string(int(id));
        return text;
    }
    // Idles at home: back there (facing the way given) when it has left.
    // While a modifier runs the player about by itself (attacks, jumps or
    // runs), the arrows bring it within a band from home away from what lies
    // ahead (the side away gives), and keep it there until the modifier goes
    // or the band is reached: the next modifier is brought at once.
    std::function<void()> Home(double home, bool faceRight, int away) {
        return [this, home, faceRight, away] {
            if (Dying()) return;
            if (RunAbout()) {
                // Kept within a band from home away from what lies ahead.
                const double id = Newest();
                int key = Towards(away);
                for (int n = 0; n < kInterval + 10 && Newest() == id && Here(); ++n) {
                    if (Active(52)) ClearOfWarps();
                    const double out = (PX() - home) * away;
                    if (out >= -4 && out <= 40) break;
                    if (out < -4) key = Towards(away);
                    if (out > 40) key = Towards(-away);
                    IO_OnKeyUp(key == kLeft ? kRight : kLeft, 0);
                    IO_OnKeyDown(key, 0, false);
                    G().Frames(1);
                }
                IO_OnKeyUp(kLeft, 0);
                IO_OnKeyUp(kRight, 0);
                return;
            }
            const bool facing = (V(P(), object_Direction) > 0) == faceRight;
            if (std::abs(PX() - home) > 24 || !facing) {
                WalkTo(home + (faceRight ? -12 : 12));
                if ((V(P(), object_Direction) > 0) != faceRight) Hold(Towards(faceRight ? 1 : -1), 2);
                Settled();
            }
        };
    }
};

}  // namespace
