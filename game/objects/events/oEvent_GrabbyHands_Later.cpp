// The later stages' grabby-hand events: each sets the axis, side, length
// and pace of one hand's travel over what pEvent_GrabbyHand gives it and,
// in most of them, names the placed instance it moves. Their names tell
// which collectible they stand for; the parent does the rest.
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

// The axes of travel.
constexpr int kHorizontal = 1;
constexpr int kVertical = 2;

// One hand's travel: axis, side, the placed instance it moves (0 for the
// parent's default), the factor on the parent's pace, and the length.
struct Travel {
    int axis;
    int side;
    int32_t target;
    double pace;
    double length;
};

// The order of the statements matters: naming the target sets the parent's
// alarm again, so the hand takes hold one frame after creation either way.
void Configure(kwl::Frame& f, const Travel& t) {
    f.EventInherited();
    f.self[dirType] = t.axis;
    f.self[dir] = t.side;
    if (t.target != 0) f.Call(grabbyHand_Create, Placed(t.target), 1);
    f.self[handSpeed] *= t.pace;
    f.self[distance] = t.length;
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s45_GrabbyHand_CloudCoin_0_Create_0) {
    Configure(*this, {kHorizontal, -1, 145197, 1.25, 80});
}
KWL_EVENT(kwl_Object_oEvent_s49_GrabbyHand_CloudCoin_0_Create_0) {
    Configure(*this, {kHorizontal, 1, 145893, 1.25, 90});
}
KWL_EVENT(kwl_Object_oEvent_s49_GrabbyHand_Targets_1_Create_0) {
    Configure(*this, {kHorizontal, 1, 145895, 1.25, 90});
}
KWL_EVENT(kwl_Object_oEvent_s49_GrabbyHand_Targets_2_Create_0) {
    Configure(*this, {kHorizontal, -1, 145897, 1.25, 90});
}
KWL_EVENT(kwl_Object_oEvent_s52_GrabbyHand_CometShard_1_Create_0) {
    Configure(*this, {kHorizontal, 1, 147659, 0.5, 170});
}
KWL_EVENT(kwl_Object_oEvent_s55_GrabbyHand_CometShard_3_Create_0) {
    Configure(*this, {kVertical, 1, 0, 0.75, 50});
}
KWL_EVENT(kwl_Object_oEvent_s57_GrabbyHand_CloudCoin_0_Create_0) {
    Configure(*this, {kVertical, 1, 146483, 0.75, 150});
}
KWL_EVENT(kwl_Object_oEvent_s59_GrabbyHand_CometShard_1_Create_0) {
    Configure(*this, {kVertical, -1, 148919, 1, 50});
}
KWL_EVENT(kwl_Object_oEvent_s59_GrabbyHand_Targets_1_Create_0) {
    Configure(*this, {kVertical, -1, 148922, 1, 150});
}
KWL_EVENT(kwl_Object_oEvent_s59_GrabbyHand_Targets_2_Create_0) {
    Configure(*this, {kVertical, -1, 148921, 1, 150});
}
KWL_EVENT(kwl_Object_oEvent_s6_GrabbyHand_CometShard_1_Create_0) {
    Configure(*this, {kVertical, -1, 0, 1, 200});
}
KWL_EVENT(kwl_Object_oEvent_s60_GrabbyHand_CoinCluster_1_Create_0) {
    Configure(*this, {kVertical, -1, 151111, 1, 50});
}
KWL_EVENT(kwl_Object_oEvent_s60_GrabbyHand_Targets_1_Create_0) {
    Configure(*this, {kVertical, -1, 151114, 1, 150});
}
KWL_EVENT(kwl_Object_oEvent_s60_GrabbyHand_Targets_2_Create_0) {
    Configure(*this, {kVertical, -1, 151113, 1, 150});
}
KWL_EVENT(kwl_Object_oEvent_s7_GrabbyHand_CloudCoin_0_Create_0) {
    Configure(*this, {kVertical, 1, 0, 1, 80});
}
