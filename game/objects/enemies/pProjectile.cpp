// The enemy projectile parent, pProjectile: every enemy shot is an enemy
// (the enemy parent's create runs first) that does not count
// among the room's enemies, and hands itself to the enemy damage routine
// whenever it touches a solid; a shot of the breaking kind first breaks a
// solid that stands on a breakable spot.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

// A solid overlapping this object may be broken by a shot of base kind 233.
using game::assets::oStage;
using game::assets::kBreakingShot;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

KWL_EVENT(kwl_Object_pProjectile_Create_0) {
    EventInherited();
    // The enemy parent counted the shot among the room's enemies; it is not one.
    global[g::Bonus_Enemies] -= 1;
    Call(enemy_Variables);
    Call(enemy_Vulnerabilities);
    self[canBeTurtled] = 1;
    self[isSpawned] = 1;
    self[destroyOnDespawn] = 1;
    self[despawnTimer_Max] = 30;
    self[pointsAwarded] = 1;
    self[tracker] = -4;
}

KWL_EVENT(kwl_Object_pProjectile_Alarm_0) { self[canHover] = 1; }

KWL_EVENT(kwl_Object_pProjectile_Collision_pCollision_Solid) {
    for (auto solid : With(other)) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oStage)))) {
            for (auto shot : With(other)) {
                if (Eq(self[baseObject], Obj(kBreakingShot))) Call(collision_Destructible, other[id], undefined);
            }
        }
    }
    Call(enemy_Damage, undefined, 0, 0, -Sign(self[shoot_Speed]), undefined, undefined);
}
