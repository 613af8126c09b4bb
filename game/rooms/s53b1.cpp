// Bonus room s53b1: a 40-second countdown, two stage-type zones and a water
// body.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s53b1_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s53b1_0_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s53b1_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53b1_2_Create) { self[waterType] = 2; }
