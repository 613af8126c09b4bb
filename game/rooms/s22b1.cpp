// The first bonus room of stage 22, s22b1: a 25-second bonus whose ice
// settings turn the room's ice on, without a spotlight.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s22b1_Create) { Call(room_Enter, 4, 25); }

// Routine 0: the instance's own flag, which the settings object reads.
KWL_ROOM_CC(kwl_RoomCC_s22b1_0_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s22b1_1_Create) { self[spotlight] = 0; }
