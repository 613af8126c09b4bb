// The first bonus room of stage 26, s26b1: a 25-second bonus whose ice
// settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s26b1_Create) { Call(room_Enter, 4, 25); }

// Routine 0: the instance's own flag, which the settings object reads.
KWL_ROOM_CC(kwl_RoomCC_s26b1_0_Create) { self[everythingIsIce] = 1; }
