// The first bonus room of stage 23, s23b1: its ice settings turn the room's
// ice on.
#include "game/rooms/RoomCode.h"

// Routine 0.
KWL_EVENT(kwl_RoomCC_s23b1_0_Create) { self[everythingIsIce] = 1; }
