// The first bonus room of stage 28, s28b1: a 40-second bonus with its water
// and a background layer.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s28b1_Create) {
    Call(room_Enter, 4, 40);
}

KWL_ROOM_CC(kwl_RoomCC_s28b1_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28b1_1_Create) { self[bgParallaxDepth] = 0; }
