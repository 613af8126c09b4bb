// Stage 25, s25: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 0.
KWL_EVENT(kwl_RoomCC_s25_0_Create) { self[everythingIsIce] = 1; }
