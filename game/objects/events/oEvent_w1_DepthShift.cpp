// An overworld trigger that, the first time the walker touches it, moves the
// walker and its companion behind the front water layer: every instance of
// the two objects is given a depth 100 past that layer's.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// How far behind the front water layer the moved objects are drawn.
constexpr double kBehindWater = 100;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_w1_DepthShift_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[target_Object] = -1;
    self[target_Object][1] = kwl::Frame::AssetRef(REF_OBJECT, a::oOverworldCompanion);
    self[target_Object][0] = kwl::Frame::AssetRef(REF_OBJECT, a::oOverworldPlayer);
    self[aLength] = Call(fn::array_length, self[target_Object]);
}

KWL_EVENT(kwl_Object_oEvent_w1_DepthShift_Collision_oOverworldPlayer) {
    if (IsTrue(self[isActive])) return;
    self[isActive] = 1;
    Val targets = self[target_Object];
    Val shifted = global[g::layer_Water_Front] + kBehindWater;
    for (int i = 0; i < ToInt(self[aLength]); ++i) {
        for (auto inst : With(targets[i])) self[depth] = shifted;
    }
}
