// The arcade hub's exit, oScenery_Arcade_Door: an invisible area where a
// player on the ground presses up to leave for the moth hut room.
//
// isActive: 0 waiting, 1 an entry has started, 2 the destination has been
// handed to the transition.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace {

// Where the players appear in the moth hut room.
constexpr double kArrivalX = 75;
constexpr double kArrivalY = 330;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Door_Create_0) {
    EventInherited();
    self[hide] = 1;
    self[visible] = 0;
    Call(player_Door_Enter);
}

// The transition started by an entry learns where to go one step later.
KWL_EVENT(kwl_Object_oScenery_Arcade_Door_Step_0) {
    if (!Eq(self[isActive], 1)) return;
    if (Ne(self[transition], noone)) {
        Val destination = Call(player_Door_Coordinates, global[g::mothHut], kArrivalX, kArrivalY);
        for (auto t : With(self[transition])) self[warp] = destination;
    }
    self[isActive] = 2;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Door_Collision_pPlayer) {
    Val door = self[id];
    for (auto player : With(other)) Call(player_Door_Enter, door, 1);
}
