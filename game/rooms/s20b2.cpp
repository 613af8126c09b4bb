// The second bonus room of stage 20, s20b2: a 40-second bonus with three
// stage-type zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s20b2_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s20b2_0_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s20b2_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s20b2_2_Create) { self[type] = 5; }
