// The room markers that steer the camera: the centring zones (oCamera_Center,
// oCamera_CenterLock), the one-shot position trigger (oCameraPosition), the
// camera magnet (oCameraMagnet) and the magnetic field that switches one
// magnet on and off (oCamera_MagneticField).
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oCamera;
using game::assets::oCameraMagnet;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// A position trigger acts from this room step on, and, unless kept, is
// removed untouched from the later one.
constexpr double kTriggerFirstStep = 30;
constexpr double kTriggerLastStep = 32;
// A field switches its magnet only while the player is this close across.
constexpr double kFieldReach = 240;

}  // namespace

KWL_EVENT(kwl_Object_oCamera_Center_Create_0) {
    EventInherited();
    self[center] = 1;
}

KWL_EVENT(kwl_Object_oCamera_CenterLock_Create_0) {
    EventInherited();
    self[center] = 2;
}

KWL_EVENT(kwl_Object_oCameraPosition_Create_0) {
    self[dontDestroy] = 0;
    self[position] = 80;
    self[visible] = 0;
}

KWL_EVENT(kwl_Object_oCameraPosition_Step_0) {
    if (Not(self[dontDestroy]) && Ge(global[g::frameCount_Room], kTriggerLastStep)) Call(object_Destroy, 0);
}

// The requested column is one of the camera's framing columns; a column on the
// right half turns the players to face left, into the room.
KWL_EVENT(kwl_Object_oCameraPosition_Collision_pPlayer) {
    if (Lt(global[g::frameCount_Room], kTriggerFirstStep) || Not(other[isPlayer])) return;
    Val wanted = self[position];
    Val facing = 1;
    for (auto camera : With(Obj(oCamera))) {
        if (Eq(wanted, 40)) {
            self[cW_Position] = self[cW_LeftEighth];
        } else if (Eq(wanted, 80)) {
            self[cW_Position] = self[cW_LeftQuarter];
        } else if (Eq(wanted, 106)) {
            self[cW_Position] = self[cW_LeftThird];
        } else if (Eq(wanted, 213)) {
            self[cW_Position] = self[cW_RightThird];
            facing = -1;
        } else if (Eq(wanted, 240)) {
            self[cW_Position] = self[cW_RightQuarter];
            facing = -1;
        } else if (Eq(wanted, 280)) {
            self[cW_Position] = self[cW_RightEighth];
            facing = -1;
        } else {
            self[cW_Position] = self[cW_Half];
        }
        self[cW_Position_Final] = self[cW_Position];
    }
    for (auto p : With(Obj(pPlayer))) Call(set_Direction, facing, facing);
    Call(object_Destroy, 0);
}

KWL_EVENT(kwl_Object_oCameraMagnet_Create_0) {
    self[fieldActivated] = -1;
    self[magnetLock_X] = 0;
    self[magnetLock_Y] = 0;
    self[ignoreX] = 0;
    self[ignoreY] = 0;
    self[selfdestruct] = 0;
    self[visible] = 0;
}

KWL_EVENT(kwl_Object_oCameraMagnet_Step_0) {
    Call(camera_Magnet);
    if (IsTrue(self[selfdestruct])) {
        self[selfdestruct] = self[selfdestruct] - 1;
        if (Not(self[selfdestruct])) {
            Call(camera_Demagnetise);
            Call(object_Destroy);
        }
    }
    self[visible] = IsTrue(global[g::option_Debug_Collision]) ? 1 : 0;
}

KWL_EVENT(kwl_Object_oCamera_MagneticField_Create_0) { self[magnetID] = -4; }

// On the room's first step the field takes the first magnet it overlaps;
// from then on that magnet is on only while the player stands in the field.
KWL_EVENT(kwl_Object_oCamera_MagneticField_Step_0) {
    if (IsTrue(global[g::room_JustStarted])) {
        for (auto magnet : With(Obj(oCameraMagnet))) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], other[id])) && Eq(other[magnetID], -4)) {
                other[magnetID] = self[id];
                self[fieldActivated] = 0;
            }
        }
    }
    if (IsTrue(global[g::mothMode][0]) || Eq(self[magnetID], -4)) return;
    Val player = -4;
    for (auto p : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        player = self[id];
        break;
    }
    if (Eq(player, -4) || !Lt(Abs(self[x] - Of(player)[x]), kFieldReach)) return;
    Val off = IsTrue(Call(fn::place_meeting, self[x], self[y], player)) ? 0 : 1;
    for (auto magnet : With(self[magnetID])) self[fieldActivated] = off;
}
