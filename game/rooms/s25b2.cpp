// The second bonus room of stage 25, s25b2: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 1.
KWL_EVENT(kwl_RoomCC_s25b2_1_Create) { self[everythingIsIce] = 1; }
