// The camera stop, oStopCamera: a live player's touch magnetises the camera
// to a point set by the stop's position, or releases a magnetised camera.
// The stop acting (itself, or the instance named by otherTrigger) is
// destroyed by the touch, so each acts once.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oCamera;
// The room in which free-roam players get no snap offset.
using game::assets::s8;
// How far left a free-roam player's touch moves the snap point.
constexpr double kFreeRoamOffset = 48;
// The camera's point relative to the stop: half the view, less a margin.
constexpr double kSnapX = 160 - 50 + 2;
constexpr double kSnapY = 90;
// The release point relative to the stop.
constexpr double kReleaseOffset = 15;

}  // namespace

KWL_EVENT(kwl_Object_oStopCamera_Create_0) {
    self[ignoreX] = 0;
    self[ignoreY] = 0;
    self[otherTrigger] = -4;
}

KWL_EVENT(kwl_Object_oStopCamera_Collision_pPlayer) {
    bool opening = IsTrue(global[g::room_JustStarted]);
    Val acting = self[id];
    if (Ne(self[otherTrigger], -4)) {
        Call(fn::instance_activate_object, self[otherTrigger]);
        acting = self[otherTrigger];
    }
    if (IsTrue(global[g::player_isDead][other[player]]) || Not(other[isPlayer])) return;
    Val offset = 0;
    if (!Eq(self[room], Rm(s8))) offset = kFreeRoamOffset * other[isMultiplayer_FreeRoam];
    for (auto stop : With(acting)) {
        Val stopX = self[x];
        Val stopY = self[y];
        bool keepX = IsTrue(self[ignoreX]);
        bool keepY = IsTrue(self[ignoreY]);
        for (auto camera : With(Obj(oCamera))) {
            if (opening) {
                self[isMagnetised] = 1;
                if (!keepX) self[x] = stopX + kSnapX - offset;
                if (!keepY) self[y] = stopY + kSnapY;
            } else if (IsTrue(self[isMagnetised])) {
                Call(camera_Demagnetise);
                if (!keepX) self[snapX] = stopX + kReleaseOffset;
                if (!keepY) self[snapY] = stopY + kReleaseOffset;
            } else {
                self[isMagnetised] = 1;
                if (!keepX) self[snapX] = stopX + kSnapX - offset;
                if (!keepY) self[snapY] = stopY + kSnapY;
            }
        }
        Call(object_Destroy);
    }
}
