// The bonus room of stage 55, s55b1: a 25-second bonus with two stage-type
// zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s55b1_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s55b1_0_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s55b1_1_Create) { self[type] = 10; }
