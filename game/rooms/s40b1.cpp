// Bonus room 1 of stage 40, s40b1: a 45-second bonus with a water body.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s40b1_Create) { Call(room_Enter, 4, 45); }

KWL_ROOM_CC(kwl_RoomCC_s40b1_0_Create) { self[waterType] = 1; }
