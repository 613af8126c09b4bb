// The first bonus room of stage 33, s33b1: its gust marker keeps the wind gusting through the room.
#include "game/rooms/RoomCode.h"

// Routine 0.
KWL_EVENT(kwl_RoomCC_s33b1_0_Create) { self[everythingIsGust] = 1; }
