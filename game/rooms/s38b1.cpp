// The first bonus room of stage 38, s38b1: a 25-second bonus with stage-type
// zones and its water.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s38b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s38b1_0_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38b1_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38b1_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38b1_3_Create) { self[waterType] = 1; }
// The pool's current waits a second once it has taken a swimmer.
KWL_ROOM_CC(kwl_RoomCC_s38b1_4_Create) { self[destroyDelay] = 60; }
