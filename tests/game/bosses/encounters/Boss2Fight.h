// The walk into the second boss's fight shared by the playing programs that
// fight it: a new game's fight room entered from its start, the first
// player walked right into the arena, which starts the encounter, and on
// into its first half while the boss calls, so that the boss, waiting
// further in, comes into play for its jumps.
#pragma once

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class Boss2Fight : public OwnGamePlay {
protected:
    static constexpr int kRight = 39, kLeft = 37, kJump = 32;
    // The director's scene once the boss walks.
    static constexpr double kFightScene = 4;
    // A player this far into the arena has the waiting boss in play.
    static constexpr double kBossInPlayFrom = 480;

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
    int m_held = 0;
};

}  // namespace gametest
