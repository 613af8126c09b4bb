// Stage 37, s37: entered as an ordinary stage, then set in a wind from the
// right and light fog. The instance routines number its comet shards, make
// stage-type zones, two bonus warps, a warp to the stage's second room at a
// fixed point that keeps the timer, the day-night start time and two
// background layers scrolling left.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 112431;
constexpr int32_t kBackFromBonus2 = 112432;

}  // namespace

KWL_ROOM(kwl_Room_s37_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -10;
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s37_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s37_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s37_2_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s37_3_Create) { Warp(*this, a::s37b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s37_4_Create) { Warp(*this, a::s37b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s37_5_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s37_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s37_7_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s37_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s37_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s37_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s37_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s37_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s37_13_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s37_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s37_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s37_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s37_17_Create) {
    self[target_Room] = Rm(a::s37x);
    self[target_X] = 25;
    self[target_Y] = 135;
    self[resetTimer] = -1;
}
KWL_ROOM_CC(kwl_RoomCC_s37_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s37_19_Create) { self[type] = 7; }
// Routine 20: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s37_20_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s37_21_Create) { self[scrollSpeedX] = -0.0625; }
KWL_ROOM_CC(kwl_RoomCC_s37_22_Create) { self[scrollSpeedX] = -0.125; }
