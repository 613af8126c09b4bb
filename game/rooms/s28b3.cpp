// The third bonus room of stage 28, s28b3: a 40-second bonus with its water,
// a coin, a background layer and the chase linked to its water.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s28b3_Create) {
    Call(room_Enter, 4, 40);
}

KWL_ROOM_CC(kwl_RoomCC_s28b3_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28b3_1_Create) { self[coinNumber] = 28; }
KWL_ROOM_CC(kwl_RoomCC_s28b3_2_Create) { self[bgParallaxDepth] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s28b3_3_Create) {
    self[target_Water] = Inst(133965);
    self[bleed] = 100;
}
