// The second bonus room of stage 24, s24b2: a 25-second bonus whose enemies
// act at staggered times.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s24b2_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s24b2_0_Create) { self[pause_Action] = 90; }
KWL_ROOM_CC(kwl_RoomCC_s24b2_1_Create) { self[pause_Action] = 180; }
KWL_ROOM_CC(kwl_RoomCC_s24b2_2_Create) { self[pause_Action] = 270; }
KWL_ROOM_CC(kwl_RoomCC_s24b2_3_Create) { self[pause_Action] = 360; }
KWL_ROOM_CC(kwl_RoomCC_s24b2_4_Create) { self[pause_Action] = 450; }
KWL_ROOM_CC(kwl_RoomCC_s24b2_5_Create) { self[pause_Action] = 540; }
