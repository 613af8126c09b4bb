// Bonus room 1 of stage 6, s6b1: a 40-second bonus that plays as stage type
// 7 whatever type the room entry chose, with two backdrops and a pair of
// faint cloud layers drifting to either side.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s6b1_Create) {
    Call(room_Enter, 4, 40);
    global[g::stageType] = 7;
}

KWL_ROOM_CC(kwl_RoomCC_s6b1_0_Create) { self[bgBacklight] = 0.5; }
KWL_ROOM_CC(kwl_RoomCC_s6b1_1_Create) { self[bgBacklight] = 0.4; }
KWL_ROOM_CC(kwl_RoomCC_s6b1_2_Create) { Clouds(*this, 0.03, -0.2); }
KWL_ROOM_CC(kwl_RoomCC_s6b1_3_Create) { Clouds(*this, 0.02, 0.2); }
