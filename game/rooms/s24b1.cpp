// The first bonus room of stage 24, s24b1: a 25-second bonus whose ice
// settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s24b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s24b1_0_Create) { self[everythingIsIce] = 1; }
