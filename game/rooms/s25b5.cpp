// The fifth bonus room of stage 25, s25b5: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 1.
KWL_EVENT(kwl_RoomCC_s25b5_1_Create) { self[everythingIsIce] = 1; }
