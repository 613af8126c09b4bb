// Bonus room 2 of stage 40, s40b2: a 60-second bonus with a water body and
// a water level that rises and falls ten times as fast as it would.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s40b2_Create) { Call(room_Enter, 4, 60); }

KWL_ROOM_CC(kwl_RoomCC_s40b2_0_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s40b2_1_Create) { self[speedMultiplied] = 10; }
