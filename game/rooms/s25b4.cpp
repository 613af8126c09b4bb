// The fourth bonus room of stage 25, s25b4: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 2.
KWL_EVENT(kwl_RoomCC_s25b4_2_Create) { self[everythingIsIce] = 1; }
