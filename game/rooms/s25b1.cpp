// The first bonus room of stage 25, s25b1: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 5.
KWL_EVENT(kwl_RoomCC_s25b1_5_Create) { self[everythingIsIce] = 1; }
