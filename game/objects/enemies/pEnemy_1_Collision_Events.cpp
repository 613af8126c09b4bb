// The enemy parent's own events beside its Create: releasing what an enemy
// holds when it goes or its room ends, the flying depth, a boss's reaction to
// a hit, crushing under a solid, hazards, and drawing the enemy once or as
// several copies.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The player state a boss's hit throws the players into.
constexpr int kStateThrown = 4;
// The placed instance the players are thrown toward after a hit on the boss
// (it stands in the boss's room).
constexpr int32_t kBossThrowMark = 104034;

// Sets free the enemy's surface, sound and emitters and the structures it
// holds.
void Release(kwl::Frame& frame) {
    frame.Call(clear_Enemy);
    frame.Call(object_GarbageCollect);
}

}  // namespace

KWL_EVENT(kwl_Object_pEnemy_1_Collision_Destroy_0) { Release(*this); }

KWL_EVENT(kwl_Object_pEnemy_1_Collision_Other_5) { Release(*this); }

KWL_EVENT(kwl_Object_pEnemy_1_Collision_Alarm_10) { Call(enemy_FlyingDepth); }

// After a hit on the boss the players are thrown toward the mark, every enemy
// shot breaks, and the hit's aftermath appears.
KWL_EVENT(kwl_Object_pEnemy_1_Collision_Alarm_11) {
    if (Ne(self[object_index], Obj(a::oDevidoza))) return;
    self[isCutscene_Cinematic] = 100;
    self[pause_Action] = 0;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(Call(check_State_BUCKET, undefined))) {
            Call(reset_PlayerState);
            Call(set_State, kStateThrown);
            Val markX = Of(kBossThrowMark)[x];
            Val d = Call(fn::point_distance, self[x], self[y], markX, self[y]);
            Call(action_Jump, d / 320 * 0.5 + 2.4, undefined);
            self[object_Direction] = Sign(markX - self[x]);
        }
        self[pause_Impact] = 1;
        Call(pause_ImpactHandler);
    }
    for (auto shot : With(Obj(a::kEnemy))) {
        if (IsTrue(self[isProjectile])) Call(enemy_Damage, undefined, 0, 0);
    }
    Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::kBossHitAftermath));
}

// A solid whose lower edge closes in on the enemy's body, with the enemy's x
// under it, crushes the enemy.
KWL_EVENT(kwl_Object_pEnemy_1_Collision_Collision_pCollision_Solid) {
    if (IsTrue(global[g::room_JustStarted])) return;
    if (Not(self[isInView]) || Not(self[canCollide]) || IsTrue(self[ignoreSolids])) return;
    bool crushed = Lt(self[bbox_top], other[bbox_bottom] - 2) && Gt(self[bbox_bottom], other[bbox_bottom] + 5) &&
                   Gt(self[x], other[bbox_left]) && Lt(self[x], other[bbox_right]);
    if (crushed) Call(enemy_Damage, undefined, 0, 0);
}

// A hazard hurts the enemy (1) or removes it when it faces the hazard's way
// (2); four kinds are immune.
KWL_EVENT(kwl_Object_pEnemy_1_Collision_Collision_pHazard) {
    Val base = self[baseObject];
    for (int32_t immune : {a::oDevidoza, a::oCaptPipt, a::oRuzova, a::kBossLocked}) {
        if (Eq(base, Obj(immune))) return;
    }
    for (auto hazard : With(other)) {
        if (Eq(self[damageEnemies], 1)) {
            Val body = -4;
            for (auto enemy : With(other)) body = Call(enemy_Damage, self[id]);
            if (Ne(body, -4) && Eq(self[damageSound], Obj(a::oCaptPipt))) {
                for (auto each : With(body)) {
                    Call(sfx_Play, Snd(a::kSoundScreech), 90, 0, 0.8, undefined, undefined, 2);
                }
            }
        } else if (Eq(self[damageEnemies], 2)) {
            if (Eq(self[directionCheck], 0) || Eq(self[directionCheck], other[object_Direction])) {
                for (auto enemy : With(other)) Call(object_Destroy, undefined, undefined);
                global[g::Bonus_Enemies] -= 1;
            }
        }
    }
}

// Each entry of the draw list this frame, last to first: the enemy itself
// (1), a copy moved by drawDouble_X (2) or by drawDouble_Y (3).
KWL_EVENT(kwl_Object_pEnemy_1_Collision_Draw_0) {
    if (Not(self[draw])) return;
    Val i = self[drawDoubleLength];
    const int passes = ToInt(i) + 1;
    for (int n = 0; n < passes; ++n) {
        Val entry = self[drawDouble][i];
        if (Eq(entry, 1)) {
            Call(drawEvent_Enemy);
        } else if (Eq(entry, 2)) {
            Call(drawEvent_Enemy, self[drawDouble_X]);
        } else if (Eq(entry, 3)) {
            Call(drawEvent_Enemy, undefined, self[drawDouble_Y]);
        }
        i -= 1;
    }
}
