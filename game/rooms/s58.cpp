// Stage 58, s58: a strong westerly wind. The instance routines number the
// comet shards, set stage-type zones, background layers, the day-night start
// and the bonus warp.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s58_Create) {
    Call(room_Enter, 4, 0);
    // The same wind as in s51 and s54; the bonus room s58b1 sets the opposite, 50.
    global[g::weather_Wind] = -50;
}

// Shard numbers don't follow routine order: routine 0 gives 1, and routines 18 to 21 give 4, 3, 5
// and 2.
KWL_ROOM_CC(kwl_RoomCC_s58_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s58_1_Create) { self[type] = 7; }
// The sign picks the direction of scroll, so the layers of routines 6, 7 and 11 run against the
// others. Routines 9 and 10 repeat the speeds of 2 and 3, and a change to one pair may need the
// same in the other.
KWL_ROOM_CC(kwl_RoomCC_s58_2_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s58_3_Create) { self[scrollSpeedX] = -0.25; }
KWL_ROOM_CC(kwl_RoomCC_s58_4_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s58_5_Create) { self[scrollSpeedX] = -0.2; }
KWL_ROOM_CC(kwl_RoomCC_s58_6_Create) { self[scrollSpeedX] = 0.025; }
KWL_ROOM_CC(kwl_RoomCC_s58_7_Create) { self[scrollSpeedX] = 0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s58_8_Create) { self[bgBacklight] = 0.4; }
KWL_ROOM_CC(kwl_RoomCC_s58_9_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s58_10_Create) { self[scrollSpeedX] = -0.25; }
KWL_ROOM_CC(kwl_RoomCC_s58_11_Create) { self[scrollSpeedX] = 0.15; }
KWL_ROOM_CC(kwl_RoomCC_s58_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s58_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s58_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s58_15_Create) { self[type] = 7; }
// This is 23/34 written out as a decimal, the fraction that s51 spells as a quotient.
KWL_ROOM_CC(kwl_RoomCC_s58_16_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s58_17_Create) {
    self[target_Room] = Rm(a::s58b1);
    // The id is that of a placed instance in s58, where the players come back from s58b1.
    self[target_WarpBack] = Inst(136937);
}
KWL_ROOM_CC(kwl_RoomCC_s58_18_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s58_19_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s58_20_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s58_21_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s58_22_Create) { self[bgBacklight] = 0.3; }
