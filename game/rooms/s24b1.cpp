// The first bonus room of stage 24, s24b1: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 0.
KWL_EVENT(kwl_RoomCC_s24b1_0_Create) { self[everythingIsIce] = 1; }
