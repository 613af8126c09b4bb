// Bonus room 2 of stage 27, s27b2: a 25-second bonus with the stage's water.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s27b2_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s27b2_0_Create) { self[waterType] = 2; }
