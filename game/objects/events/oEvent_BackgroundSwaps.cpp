// Two triggers that change which backgrounds a stage room shows, at once and
// without fading: stage 34's removes one background for good on the first
// touch by a controlled character; stage 41's pushes two backgrounds far
// below the view while controlled characters are inside its area, and puts
// them back at their base height when the last one has left.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The hidden backgrounds' base height: their normal one, and how far down
// they are pushed while hidden.
constexpr double kBaseHeight = -15;
constexpr double kHiddenDrop = 9999;

}  // namespace

// Companions touching it do nothing.
KWL_EVENT(kwl_Object_oEvent_s34_DestroyBVBG_Collision_pPlayer) {
    if (Not(other[isPlayer])) return;
    for (auto background : With(Obj(a::kRemovedBackground))) Call(fn::instance_destroy);
    Call(fn::instance_destroy);
}

KWL_EVENT(kwl_Object_oEvent_s41_BackgroundSwap_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s41_BackgroundSwap_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}

// Ends the swap in the first step with every controlled character outside,
// then places both backgrounds; with no controlled character in the room it
// stays on.
KWL_EVENT(kwl_Object_oEvent_s41_BackgroundSwap_Step_0) {
    Val trigger = self[id];
    if (IsTrue(self[isActive])) {
        int count = 0, outside = 0;
        for (auto character : With(Obj(a::pPlayer))) {
            if (!IsTrue(self[isPlayer])) continue;
            ++count;
            if (Not(Call(fn::place_meeting, self[x], self[y], trigger))) ++outside;
        }
        if (count != 0 && count == outside) self[isActive] = 0;
    }
    Val height = self[isActive] * kHiddenDrop + kBaseHeight;
    for (auto background : With(Obj(a::kHiddenBackgroundA))) self[startY] = height;
    for (auto background : With(Obj(a::kHiddenBackgroundB))) self[startY] = height;
}
