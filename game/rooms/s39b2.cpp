// The second bonus room of stage 39, s39b2: a 60-second bonus with stage-type
// zones.
#include "game/rooms/RoomCode.h"

// Enters the second bonus room with a 60-second countdown, then gives thirteen zones their type, 7
// or 8. The zone routines share no state, so one can be changed alone, but its number must stay
// matched to its placed instance.
KWL_ROOM(kwl_Room_s39b2_Create) {
    Call(room_Enter, 4, 60);
}

KWL_ROOM_CC(kwl_RoomCC_s39b2_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_1_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_2_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_3_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_4_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_5_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_7_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_8_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_11_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39b2_12_Create) { self[type] = 7; }
