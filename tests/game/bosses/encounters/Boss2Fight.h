// The walk into the second boss's fight shared by the playing programs that
// fight it: a new game's fight room entered from its start, the first
// player walked right into the arena, which starts the encounter, and on
// into its first half while the boss calls, so that the boss, waiting
// further in, comes into play for its jumps; and the fight played as a
// player plays it, by what shows.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/bosses/encounters/Boss2Opening.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

// It builds on the walk into the fight's opening room, which the encounter
// takes from the second map.
class Boss2Fight : public boss2::OpeningPlay {
protected:
    static constexpr int kRight = 39, kLeft = 37, kJump = 32;
    // The director's scene once the boss walks.
    static constexpr double kFightScene = 4;
    // A player this far into the arena has the waiting boss in play.
    static constexpr double kBossInPlayFrom = 480;
    // A full jump holds the key this long.
    static constexpr int kJumpHeld = 14;
    // The player's and the boss's middles are read from their boxes. The
    // enemies' stand-ins are 16 wide, their x at the left edge: half that is
    // their middle; the spots the player waits at are laid by its box's left
    // edge, half a box from its middle.
    static constexpr double kHalf = 8;
    // The boss skimming the floor in its swoop comes on at some 1.5 pixels a
    // frame; a full jump comes down onto its top some 35 frames after it is
    // taken, so it is taken with the boss this far from the player.
    static constexpr double kSwoopJump = 56;
    // The arena's middle (the director's box is 160 to 1120).
    static constexpr double kArenaMiddle = 640;

    kwl::Val Boss() { return First(game::assets::oCaptPipt); }
    kwl::Val Director() { return First(game::assets::oCutscene_Boss2); }
    kwl::Val P() { return First(game::assets::kPlayerOne); }
    std::string Where() {
        std::string at = PlayAt(m_errors);
        if (!Exists(game::assets::oCaptPipt)) return at;
        const kwl::Val b = Boss();
        return at + ", boss at " + std::to_string(V(b, x)) + "," + std::to_string(V(b, y)) + " box " +
               std::to_string(V(b, bbox_left)) + "-" + std::to_string(V(b, bbox_right)) + " hp " +
               std::to_string(V(b, hp)) + " isAngry " + std::to_string(V(b, isAngry)) + " facing " +
               std::to_string(V(b, object_Direction));
    }
    // Empty once the boss walks, else what stopped the way there.
    std::string IntoTheFight() {
        Start();
        if (!m_game || !G().ok()) return "the game did not start";
        if (!G().Enter(game::assets::s18, 60)) return "the fight room was not entered";
        if (!Until([&] { return TakesInput(); }, 240)) return "the fight room never took input";
        const kwl::Val director = Director();
        IO_OnKeyDown(kRight, 0, false);
        const bool entered = Until([&] { return V(director, isActive) >= 1; }, 600);
        const bool near = entered && Until([&] { return V(P(), x) >= kBossInPlayFrom; }, 160);
        IO_OnKeyUp(kRight, 0);
        if (!entered) return "the walk never reached the arena";
        if (!near) return "the walk on into the arena stopped";
        if (!Until([&] { return V(director, scene) == kFightScene; }, 600)) return "the fight never began";
        return "";
    }
    // The arrow held: -1 left, 1 right, 0 none.
    void Hold(int direction) {
        if (direction == m_held) return;
        if (m_held != 0) IO_OnKeyUp(m_held == 1 ? kRight : kLeft, 0);
        if (direction != 0) IO_OnKeyDown(direction == 1 ? kRight : kLeft, 0, false);
        m_held = direction;
    }
    // One frame of the fight as a player plays it, by what shows: stomp the
    // walking boss as it comes; keep clear of its charge and hop; while it
    // walks with its jump reaction, a hop sets it off, and the next jump,
    // made as its reaction ends, comes down on it once it is calm; in its
    // flight, wait by the middle where it skims the floor and jump onto it
    // as it comes.
    void FightFrame() {
        const kwl::Val p = P(), b = Boss();
        const double px = MidX(p), bx = MidX(b), life = V(b, hp);
        const double angry = V(b, isAngry), hold = V(b, pause_Action), bottom = V(b, bbox_bottom);
        const bool ground = IsTrue(F().Of(p)[onGround]);
        const bool swooping = life == 1 && V(b, isActive) == 5;
        const double gap = std::abs(bx - px);
        const int toward = bx > px ? 1 : -1;
        bool jump = false;
        if (ground && m_jumpHeld == 0) {
            jump = (life == 3 && angry == 0 && gap < 70) || (life == 2 && angry == 0 && hold == 0 && gap < 80) ||
                   (life == 2 && angry == 6 && hold <= 12 && gap < 90) ||
                   (swooping && bottom > 598 && gap < kSwoopJump && V(b, object_Direction) == -toward);
        }
        if (jump) {
            IO_OnKeyDown(kJump, 0, false);
            m_jumpHeld = kJumpHeld;
        }
        if (m_jumpHeld > 0 && --m_jumpHeld == 0) IO_OnKeyUp(kJump, 0);
        int want = 0;
        if (life == 1 && ground) {
            const double spot = kArenaMiddle + kHalf - (swooping ? 70 * V(b, object_Direction) : 0);
            if (std::abs(px - kHalf - spot) > 6 && !(swooping && bottom > 590)) want = spot > px - kHalf ? 1 : -1;
        }
        if (want == 0) {
            if ((angry == 1 || angry == 2) && gap < 160) {
                want = -toward;
            } else if (!ground && gap > 3 && angry != 5 && (life != 1 || V(p, speed_V) > 0)) {
                want = toward;
            }
        }
        Hold(want);
    }
    // Frames of the fight until the test holds, at most limit.
    bool FightUntil(const std::function<bool()>& test, int limit) {
        for (int n = 0; n < limit && G().Room() == game::assets::s18; ++n) {
            if (test()) return true;
            FightFrame();
            G().Frames(1);
        }
        return G().Room() == game::assets::s18 && test();
    }
    int m_held = 0;
    int m_jumpHeld = 0;
};

}  // namespace gametest
