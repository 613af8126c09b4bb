// The second bonus room of stage 25, s25b2: a 25-second bonus with the
// stage's second comet shard and ice.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s25b2_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s25b2_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s25b2_1_Create) { self[everythingIsIce] = 1; }
