// Stage 23, s23: entered with stage type 7. The instance routines set its
// ice-settings holder, stage-type zones, the day-night start time, its comet
// shards, three bonus warps and a warp to the stage's second room, two
// forced despawn zones (each sending the instances of one enemy kind away
// once they are out of view) and fourteen droplet emitters.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus3 = 106728;
constexpr int32_t kBackFromBonus2 = 106730;
constexpr int32_t kBackFromBonus1 = 106732;

void Droplets(kwl::Frame& f) {
    f.self[frequency] = 180;
    f.self[particleObject] = Obj(a::kWaterLayerController);
}

}  // namespace

KWL_ROOM(kwl_Room_s23_Create) { Call(room_Enter, 7, 0); }

KWL_ROOM_CC(kwl_RoomCC_s23_0_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s23_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s23_2_Create) { self[type] = 7; }
// Routine 3: the day-night cycle starts at 19/34.
KWL_ROOM_CC(kwl_RoomCC_s23_3_Create) { self[timeOfDay] = 0.5588235294117647; }
KWL_ROOM_CC(kwl_RoomCC_s23_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s23_5_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s23_6_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s23_7_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s23_8_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s23_9_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s23_10_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s23_11_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s23_12_Create) { Warp(*this, a::s23b3, kBackFromBonus3); }
KWL_ROOM_CC(kwl_RoomCC_s23_13_Create) { Warp(*this, a::s23b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s23_14_Create) { Warp(*this, a::s23b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s23_15_Create) { self[coinNumber] = 3; }

// Routine 16: the stacking jumpers.
KWL_ROOM_CC(kwl_RoomCC_s23_16_Create) {
    self[target_Object] = Obj(a::kStackingJumper);
    self[forcedDespawn] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s23_17_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_18_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_19_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_20_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_21_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_22_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_23_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_24_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_25_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_26_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_27_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_28_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_29_Create) { Droplets(*this); }
KWL_ROOM_CC(kwl_RoomCC_s23_30_Create) { Droplets(*this); }

// Routine 31: the warp to the stage's second room, at a fixed point, which
// keeps the timer.
KWL_ROOM_CC(kwl_RoomCC_s23_31_Create) {
    self[target_Room] = Rm(a::s23x);
    self[target_X] = 25;
    self[target_Y] = 135;
    self[resetTimer] = -1;
}

// Routine 32.
KWL_ROOM_CC(kwl_RoomCC_s23_32_Create) {
    self[target_Object] = Obj(a::kNoBonusC);
    self[forcedDespawn] = 0;
}
