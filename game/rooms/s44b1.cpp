// The bonus room of stage 44, s44b1: a 25-second bonus with a stage-type zone.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s44b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s44b1_0_Create) { self[type] = 10; }
