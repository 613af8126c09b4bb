// The timed spawner, oSpawnThings: once a player touches it, it creates its
// target object every spawn_TimeOut frames on a named layer; when the series
// is used up it removes the other spawners of its link group and itself.
// Movers (object 706) are placed by the spawner at the kill plane, left of
// the view unless configured otherwise, and given their movement.
#include <numbers>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oRaybow;
using game::assets::oSpawnThings;
using game::assets::kMarkerSprite;
// Where an unconfigured mover series starts: this far left of the view.
constexpr double kLeftOfView = 40;

}  // namespace

KWL_EVENT(kwl_Object_oSpawnThings_Create_0) {
    Call(object_Variables);
    self[target_Object] = -4;
    self[collisionPause] = 0;
    self[spawn_Count] = 1;
    self[spawn_LinkID] = -4;
    self[spawn_TimeOut] = 30;
    self[spawn_Countdown] = 0;
    self[spawn_Layer] = "Objects"_s;
    self[spawnX] = -9999;
    self[spawnY] = -9999;
    self[useSinX] = 0;
    self[useSinY] = 0;
    // The placed sprite gives the collision area; the spawner shows its own.
    Val placed = self[sprite_index];
    self[sprite_index] = Spr(kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
    self[mask_index] = placed;
}

KWL_EVENT(kwl_Object_oSpawnThings_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Ne(self[target_Object], -4) && Not(self[collisionPause])) {
        self[alarm][0] = 1;
        self[collisionPause] = 1;
    }
}

KWL_EVENT(kwl_Object_oSpawnThings_Step_0) {
    if (IsTrue(Call(pause_CausedByPlayer))) return;
    if (IsTrue(self[spawn_Countdown])) {
        self[spawn_Countdown] -= 1;
        if (Not(self[spawn_Countdown])) self[alarm][0] = 1;
    }
}

KWL_EVENT(kwl_Object_oSpawnThings_Alarm_0) {
    Val viewX = global[g::view_X];
    Val killPlane = global[g::room_KillPlane];
    if (IsTrue(self[spawn_Count])) {
        self[spawn_Count] -= 1;
        Val spawned = Call(fn::instance_create_layer, self[spawnX], self[spawnY], self[spawn_Layer], self[target_Object]);
        for (auto each : With(spawned)) {
            if (!Eq(other[target_Object], Obj(oRaybow))) continue;
            if (Not(other[spawnX])) other[spawnX] = viewX - kLeftOfView;
            if (Not(other[spawnY])) other[spawnY] = killPlane;
            Val offsetX = 0;
            Val offsetY = 0;
            Val angle = other[spawn_Count] * std::numbers::pi * 0.33;
            if (IsTrue(other[useSinX])) offsetX = Call(fn::round, Call(fn::sin, angle) * self[sprite_width] * 0.5);
            if (IsTrue(other[useSinY])) offsetY = Call(fn::round, Call(fn::sin, angle) * self[sprite_height] * 0.5);
            self[x] = other[spawnX] + offsetX;
            self[y] = other[spawnY] + offsetY;
            self[pause_Action] = 1;
            self[direction_H] = other[spawnDirection_H];
            self[direction_V] = other[spawnDirection_V];
            self[distance_H] = other[spawnDistance_H];
            self[distance_V] = other[spawnDistance_V];
        }
        // An odd time-out waits half as long again.
        Val timeOut = self[spawn_TimeOut];
        self[spawn_Countdown] = timeOut + timeOut * 0.5 * (timeOut % 2);
        return;
    }
    Val me = self[id];
    Val link = self[spawn_LinkID];
    for (auto each : With(Obj(oSpawnThings))) {
        if (Ne(self[id], me) && Eq(self[spawn_LinkID], link)) Call(object_Destroy);
    }
    Call(object_Destroy);
}
