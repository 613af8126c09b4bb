// Bonus room s51b1: a 20-second countdown and two stage-type zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s51b1_Create) { Call(room_Enter, 4, 20); }

KWL_ROOM_CC(kwl_RoomCC_s51b1_0_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s51b1_1_Create) { self[type] = 10; }
