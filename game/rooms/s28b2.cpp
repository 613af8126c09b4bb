// The second bonus room of stage 28, s28b2: a 60-second bonus with its water
// and a background layer.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s28b2_Create) {
    Call(room_Enter, 4, 60);
}

KWL_ROOM_CC(kwl_RoomCC_s28b2_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28b2_1_Create) { self[bgParallaxDepth] = 0; }
