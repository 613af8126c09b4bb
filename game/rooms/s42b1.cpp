// The bonus room of stage 42, s42b1: a 25-second bonus with stage-type zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s42b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s42b1_0_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s42b1_1_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s42b1_2_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s42b1_3_Create) { self[type] = 5; }
