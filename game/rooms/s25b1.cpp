// The first bonus room of stage 25, s25b1: a 60-second bonus with stage-type
// zones, the stage's first comet shard and ice.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s25b1_Create) {
    Call(room_Enter, 4, 60);
}

KWL_ROOM_CC(kwl_RoomCC_s25b1_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s25b1_1_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25b1_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s25b1_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25b1_4_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s25b1_5_Create) { self[everythingIsIce] = 1; }
