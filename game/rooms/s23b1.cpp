// The first bonus room of stage 23, s23b1: a 60-second bonus whose ice
// settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s23b1_Create) { Call(room_Enter, 4, 60); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_s23b1_0_Create) { self[everythingIsIce] = 1; }
