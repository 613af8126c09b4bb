// Coins: the plain coin, the coin cluster worth five, the bonus-room coin and
// the spawners the stage turns into rows and arcs of coins. Each coin hands
// itself to the HUD when the collection script runs its alarm 0; the cluster
// is removed by the collection script, which queues its five coins.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

// The coins' slots in the stage manager's array of collectible sprites.
constexpr double kSlotCoin = 0;
constexpr double kSlotCluster = 1;
constexpr double kSlotBonus = 3;
// A plain coin is drawn in front of its layer's other instances.
constexpr double kCoinDepthLift = 75;

}  // namespace

KWL_EVENT(kwl_Object_oCoin_Create_0) {
    EventInherited();
    self[alarm][11] = Call(timer_StaggerCreation);
    self[spriteNumber] = kSlotCoin;
    self[depth] -= kCoinDepthLift;
    self[startFrame] = 0;
}

KWL_EVENT(kwl_Object_oCoin_Alarm_0) { Call(setGUI); }

KWL_EVENT(kwl_Object_oCoin_Cluster_Create_0) {
    EventInherited();
    self[alarm][11] = Call(timer_StaggerCreation);
    self[spriteNumber] = kSlotCluster;
}

KWL_EVENT(kwl_Object_oCoin_Cluster_Alarm_0) { Call(setGUI); }

// The cluster keeps its own animation: only its first frame comes from its
// place in the room.
KWL_EVENT(kwl_Object_oCoin_Cluster_Alarm_11) { Call(draw_StartFrame); }

// A bonus-room coin counts itself into the room's tally; its HUD coin takes
// it off again.
KWL_EVENT(kwl_Object_oBonus_Collectible_Create_0) {
    EventInherited();
    self[alarm][11] = Call(timer_StaggerCreation);
    global[g::Bonus_Collectibles] += 1;
    self[spriteNumber] = kSlotBonus;
    self[startFrame] = 0;
}

KWL_EVENT(kwl_Object_oBonus_Collectible_Alarm_0) { Call(setGUI); }

KWL_EVENT(kwl_Object_oCoinSpawner_Create_0) { self[isBonus] = -1; }

KWL_EVENT(kwl_Object_oCoinSpawner_QuarterCircle_Create_0) {
    self[xDir] = Sign(self[image_xscale]);
    self[yDir] = Sign(self[image_yscale]);
    self[isBonus] = -1;
}

KWL_EVENT(kwl_Object_oCoinSpawner_SemiCircle_Create_0) {
    self[xDir] = Sign(self[image_xscale]);
    self[yDir] = Sign(self[image_yscale]);
    self[isBonus] = -1;
}
