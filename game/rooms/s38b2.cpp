// The second bonus room of stage 38, s38b2: a 25-second bonus with its water.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s38b2_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s38b2_0_Create) { self[waterType] = 1; }
