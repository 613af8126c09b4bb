// An area around a moth hut that sends the moth companion to its fly point
// while a player stands in it. A fly-point marker inside the region at room
// start moves the fly point to the marker.
//
// isActive: the id of the player served, or noone.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

KWL_EVENT(kwl_Object_oMothHut_Region_Create_0) {
    self[isActive] = noone;
    self[flyPointX] = self[x];
    self[flyPointY] = self[y];
}

// In the room's first frame the markers inside the region give it their
// place; each marker serves one region only.
KWL_EVENT(kwl_Object_oMothHut_Region_Step_1) {
    if (Not(global[g::room_JustStarted])) return;
    Val region = self[id];
    for (auto marker : With(Obj(kFlyPointMarker))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], region))) {
            other[flyPointX] = self[x];
            other[flyPointY] = self[y];
            Call(object_Destroy);
        }
    }
}

// While the served player stays in the region the companion heads for it.
KWL_EVENT(kwl_Object_oMothHut_Region_Step_0) {
    if (Eq(self[isActive], noone)) return;
    if (Not(Call(fn::place_meeting, self[x], self[y], self[isActive]))) {
        self[isActive] = noone;
        return;
    }
    for (auto moth : With(Obj(oVaduv))) {
        if (Ne(self[flyPointX_Start], other[flyPointX])) {
            self[isActive] = 1;
            self[sprite_index] = IsTrue(self[isTired]) ? Spr(kSpriteMothFlyTired) : Spr(kSpriteMothFly);
            self[flyPointX_Start] = other[flyPointX];
            self[flyPointY_Start] = other[flyPointY];
        }
        if (Not(global[g::pause_All]) && IsTrue(self[isActive])) self[image_speed] = Call(imageSpeed_Scale, 2);
    }
}

// A player takes the region unless the partner stands nearer the companion.
KWL_EVENT(kwl_Object_oMothHut_Region_Collision_pPlayer) {
    Val region = self[id];
    if (Gt(self[isActive], 0.5) && Eq(self[isActive], other[id])) return;
    for (auto player : With(other)) {
        bool may = true;
        Val partner = self[otherPlayer];
        if (IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[isPlayer])) {
            for (auto moth : With(Obj(oVaduv))) {
                if (Eq(Call(fn::instance_nearest, self[x], self[y], Obj(pPlayer)), partner)) may = false;
            }
        }
        if (may && IsTrue(Call(player_CanInteract))) Of(region)[isActive] = self[id];
    }
}
