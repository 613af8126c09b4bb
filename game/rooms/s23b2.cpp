// Bonus room 2 of stage 23, s23b2: a 25-second bonus on ice.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s23b2_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s23b2_0_Create) { self[everythingIsIce] = 1; }
