// The no-randomize zone, oCannotRandomize: whatever overlaps it is kept out
// of the randomizer's moves and swaps, at every step of overlap; a crate in
// it is removed while the randomizer mode is on.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

// A player protects every player, so that both stay together; any other
// actor protects only itself.
KWL_EVENT(kwl_Object_oCannotRandomize_Collision_pActor) {
    for (auto actor : With(other)) {
        if (Eq(self[actorType], 5)) {
            for (auto player : With(Obj(a::pPlayer))) self[canRandomize] = 0;
        } else {
            self[canRandomize] = 0;
        }
    }
}

KWL_EVENT(kwl_Object_oCannotRandomize_Collision_pObject) { other[canRandomize] = 0; }

// Removed outright, without the common destruction script.
KWL_EVENT(kwl_Object_oCannotRandomize_Collision_pCrate) {
    if (IsTrue(global[g::mode_Randomizer])) {
        for (auto crate : With(other)) Call(fn::instance_destroy);
    }
}

KWL_EVENT(kwl_Object_oCannotRandomize_Collision_oWarpBack) { other[canRandomize] = 0; }

KWL_EVENT(kwl_Object_oCannotRandomize_Collision_pCollectible) { other[canRandomize] = 0; }
