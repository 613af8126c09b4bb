// Stage 26, s26: entered as an ordinary stage. The instance routines number
// its five comet shards, make a bonus warp and a warp back within the room,
// set the day-night start time, ten stage-type zones, three droplet emitters,
// a statue's collectible and an ice-settings holder.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the warps send the players to.
constexpr int32_t kBackFromBonus = 104974;
constexpr int32_t kWarpPoint = 105023;

void Droplets(kwl::Frame& f, double every) {
    f.self[frequency] = every;
    f.self[particleObject] = Obj(a::kWaterLayerController);
}

}  // namespace

KWL_ROOM(kwl_Room_s26_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s26_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s26_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s26_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s26_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s26_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s26_5_Create) {
    self[target_Room] = Rm(a::s26b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}
// Routine 6: the day-night cycle starts at 19/34.
KWL_ROOM_CC(kwl_RoomCC_s26_6_Create) { self[timeOfDay] = 0.5588235294117647; }
KWL_ROOM_CC(kwl_RoomCC_s26_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s26_8_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s26_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s26_11_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s26_13_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_14_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_15_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_16_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s26_17_Create) { Droplets(*this, 180); }
KWL_ROOM_CC(kwl_RoomCC_s26_18_Create) { Droplets(*this, 180); }
KWL_ROOM_CC(kwl_RoomCC_s26_19_Create) { Droplets(*this, 60); }
KWL_ROOM_CC(kwl_RoomCC_s26_20_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s26_21_Create) { self[everythingIsIce] = 1; }
// Routine 22: a warp to another place in the room, which keeps the timer.
KWL_ROOM_CC(kwl_RoomCC_s26_22_Create) {
    self[target_Room] = Rm(a::s26);
    self[target_WarpBack] = Inst(kWarpPoint);
    self[resetTimer] = -1;
}
// Routine 23: the cartridge of the first arcade minigame.
KWL_ROOM_CC(kwl_RoomCC_s26_23_Create) { self[coinNumber] = 1; }
