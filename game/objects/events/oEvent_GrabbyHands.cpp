// The stages' grabby-hand events: each sets the axis, the side, the length
// and the pace of one hand's travel over what its parent, pEvent_GrabbyHand,
// gives it, and may name the placed instance it moves instead of the hands.
// Its object name tells which collectible it stands for. The parent does the
// rest: it takes hold of the target a step after creation and moves it every
// step while an activator sends it out.
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

// The axes of travel.
constexpr int kHorizontal = 1;
constexpr int kVertical = 2;

// The placed instances the stage-31 hands move.
constexpr int32_t kS31Cannon = 118462;
constexpr int32_t kS31CometShard = 118542;
constexpr int32_t kS31b2MoonCoin = 118691;
constexpr int32_t kS31b2TargetUp = 118688;
constexpr int32_t kS31b2TargetDown = 118690;


}  // namespace

KWL_EVENT(kwl_Object_oEvent_s1_GrabbyHand_CometShard_3_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = 1;
    self[distance] = 220;
}

KWL_EVENT(kwl_Object_oEvent_s11_GrabbyHand_CometShard_1_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = 1;
    self[distance] = 100;
}

// The one hand that travels sideways, at half the usual pace.
KWL_EVENT(kwl_Object_oEvent_s16_GrabbyHand_CometShard_4_Create_0) {
    EventInherited();
    self[dirType] = kHorizontal;
    self[dir] = 1;
    self[handSpeed] *= 0.5;
    self[distance] = 60;
}

KWL_EVENT(kwl_Object_oEvent_s31_GrabbyHand_Cannon_1_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = -1;
    Call(grabbyHand_Create, Placed(kS31Cannon), 1);
    self[distance] = 50;
}

KWL_EVENT(kwl_Object_oEvent_s31_GrabbyHand_CometShard_4_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = -1;
    Call(grabbyHand_Create, Placed(kS31CometShard), 1);
    self[handSpeed] *= 2.75;
    self[distance] = 30;
}

KWL_EVENT(kwl_Object_oEvent_s31b2_GrabbyHand_MoonCoin_0_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = 1;
    Call(grabbyHand_Create, Placed(kS31b2MoonCoin), 1);
    self[handSpeed] *= 1.25;
    self[distance] = 80;
}

KWL_EVENT(kwl_Object_oEvent_s31b2_GrabbyHand_Targets_1_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = 1;
    Call(grabbyHand_Create, Placed(kS31b2TargetUp), 1);
    self[handSpeed] *= 1.25;
    self[distance] = 80;
}

KWL_EVENT(kwl_Object_oEvent_s31b2_GrabbyHand_Targets_2_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = -1;
    Call(grabbyHand_Create, Placed(kS31b2TargetDown), 1);
    self[distance] = 80;
}

KWL_EVENT(kwl_Object_oEvent_s40_GrabbyHand_CometShard_5_Create_0) {
    EventInherited();
    self[dirType] = kVertical;
    self[dir] = -1;
    self[distance] = 160;
}
