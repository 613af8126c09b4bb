// Room s93: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 1.
KWL_EVENT(kwl_RoomCC_s93_1_Create) { self[everythingIsIce] = 1; }
