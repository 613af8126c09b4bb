// The steps the map walks share: the map token, where it is, whether it
// rests on a marker, and the switch that leads to a room.
#pragma once

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class MapWalk : public OwnGamePlay {
protected:
    kwl::Val Token() { return First(game::assets::oOverworldPlayer); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        const kwl::Val token = Token();
        if (IsTrue(F().Call(fn::instance_exists, token))) {
            at += ", token at " + std::to_string(V(token, x)) + "," + std::to_string(V(token, y));
        }
        return at + G().Errors(m_errors);
    }
    bool On(const kwl::Val& marker) {
        return Resting() && V(Token(), x) == V(marker, x) && V(Token(), y) == V(marker, y);
    }
    kwl::Val SwitchTo(int32_t room) {
        return Find(game::assets::oOverworldSwitch,
                    [&](const kwl::Val& s) { return Eq(F().Of(s)[target_Room], Rm(room)); });
    }
};

}  // namespace gametest
