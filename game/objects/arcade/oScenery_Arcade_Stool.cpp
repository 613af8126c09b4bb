// A stool of the arcade hub, oScenery_Arcade_Stool: an attack spins it five
// passes of its animation in the attacker's facing, then it rests on its
// first frame.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace {

// Passes after the first one that a hit plays.
constexpr double kExtraSpins = 4;

}  // namespace

KWL_EVENT(kwl_Object_oScenery_Arcade_Stool_Create_0) {
    EventInherited();
    self[spinsRemaining] = 0;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Stool_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (IsTrue(self[collisionPause])) self[collisionPause] -= 1;
    if (Not(self[isActive])) self[image_index] = 0;
}

KWL_EVENT(kwl_Object_oScenery_Arcade_Stool_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (Not(Call(object_Attackable, undefined, undefined, other[id]))) return;
    self[isActive] = 1;
    self[spinsRemaining] = kExtraSpins;
    self[image_xscale] = other[object_Direction];
}

// Each pass but the last restarts from the second frame.
KWL_EVENT(kwl_Object_oScenery_Arcade_Stool_Other_7) {
    if (IsTrue(self[spinsRemaining])) {
        self[spinsRemaining] -= Sign(self[spinsRemaining]);
        self[image_index] = 1;
    } else {
        self[isActive] = 0;
    }
}
