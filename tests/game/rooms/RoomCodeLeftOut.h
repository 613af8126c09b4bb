// The instances the room code of stages 16 to 22 sets up stand in a block to
// the right of each of those rooms (from x = 1344, above y = 400). Tests that
// play a room's events on the room started without its creation code, where
// those instances lack their settings, take them out once the room has
// started.
#pragma once

#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Kwl.h"
#include "runner/room/Room.h"

namespace gametest {

inline void LeaveOutRoomCodeInstances(kwl::Frame& f) {
    namespace a = game::assets;
    if (CurrentRoom == nullptr) return;
    const int32_t room = CurrentRoom->index;
    bool placed = false;
    for (int32_t r : {a::s16, a::s18, a::s20, a::s21, a::s22}) placed = placed || r == room;
    if (!placed) return;
    std::vector<Val> block;
    for (auto inst : f.With(kwl::all)) {
        const double atX = ToReal(f.self[x]), atY = ToReal(f.self[y]);
        if (atX >= 1344 && atX < 1800 && atY < 400) block.push_back(f.self[id]);
    }
    for (const Val& inst : block) f.Call(fn::instance_destroy, inst);
}

}  // namespace gametest
