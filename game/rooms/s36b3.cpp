// The third bonus room of stage 36, s36b3: a 25-second bonus with two
// stage-type zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s36b3_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s36b3_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36b3_1_Create) { self[type] = 8; }
