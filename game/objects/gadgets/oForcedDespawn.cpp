// The forced despawn zone: an invisible trigger that acts on its targets
// when a living player touches it. The room's creation code for each placed
// zone picks the targets (instance ids and object indices) and the action:
// mark them to destroy themselves, destroy them, make them wait until in
// view, respawn them at once, or despawn them.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

KWL_EVENT(kwl_Object_oForcedDespawn_Create_0) {
    self[target_Object] = -4;
    self[target_Destroy] = -1;
    self[target_Wait] = -1;
    self[target_Selfdestruct] = -1;
    self[selfdestruct] = -1;
    self[forcedRespawn] = -1;
    self[forcedDespawn] = 1;
    self[sprite_index] = AssetRef(REF_SPRITE, a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
}

// Creation code may name a single target: it becomes a list of one.
KWL_EVENT(kwl_Object_oForcedDespawn_Other_4) {
    if (IsTrue(Call(fn::is_array, self[target_Object]))) return;
    Val single = self[target_Object];
    self[target_Object] = -1;
    self[target_Object][0] = single;
}

KWL_EVENT(kwl_Object_oForcedDespawn_Collision_pPlayer) {
    if (IsTrue(global[g::player_isDead][other[player]]) || Not(other[isPlayer])) return;
    if (IsTrue(global[g::mode_Randomizer])) {
        self[forcedDespawn] = 0;
        self[forcedRespawn] = 0;
    }
    if (Not(Call(fn::is_array, self[target_Object]))) return;
    Val count = Call(fn::array_length, self[target_Object]);
    for (Val i = 0; Lt(i, count); i += 1) {
        Val target = self[target_Object][i];
        if (Not(Call(fn::instance_exists, target))) continue;
        Call(fn::instance_activate_object, target);
        Val match = -1;
        Val wait = self[target_Wait];
        for (auto each : With(target)) {
            match = self[object_index];
            // A target naming an object (not one instance) acts on the whole
            // object at once.
            bool isClass = Eq(match, target) ||
                           (IsTrue(Call(fn::object_exists, target)) &&
                            (Eq(match, target) || IsTrue(Call(fn::object_is_ancestor, match, target))));
            if (IsTrue(other[target_Selfdestruct])) {
                self[selfdestruct] = 1;
            } else if (IsTrue(other[target_Destroy])) {
                if (isClass) {
                    Val whole = match;
                    for (auto one : With(whole)) Call(fn::instance_destroy);
                } else {
                    Call(object_Destroy);
                }
            } else if (IsTrue(wait)) {
                if (IsTrue(self[pause_Action])) {
                    self[waitUntilInView] = wait;
                    if (IsTrue(self[onLanding_Invert_H])) {
                        Val turned = -self[origin_Direction];
                        Call(set_Direction, turned, turned);
                    }
                    self[pause_Action] = self[pause_Action_Window];
                }
            } else if (IsTrue(other[forcedRespawn])) {
                Call(spawn_out, 1);
                Call(spawn_in);
            } else {
                Call(spawn_out, other[forcedDespawn]);
            }
        }
        // A zone aimed at the buckets stays while a ride is on.
        if (Eq(match, AssetRef(REF_OBJECT, a::oBucket)) && IsTrue(global[g::activeBucket])) self[selfdestruct] = -1;
        if (IsTrue(self[selfdestruct])) Call(object_Destroy);
    }
}

// A forest leaf that flies into the zone has travelled its whole distance:
// the object batcher moves it no further.
KWL_EVENT(kwl_Object_oForcedDespawn_Collision_oLeaf_Forest) { other[distanceTravelled] = other[distance]; }
