// Bonus room 1 of stage 27, s27b1: a 20-second bonus with the stage's water.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s27b1_Create) { Call(room_Enter, 4, 20); }

KWL_ROOM_CC(kwl_RoomCC_s27b1_0_Create) { self[waterType] = 2; }
