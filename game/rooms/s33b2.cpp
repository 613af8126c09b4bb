// The second bonus room of stage 33, s33b2: its gust marker keeps the wind gusting through the room.
#include "game/rooms/RoomCode.h"

// Routine 0.
KWL_EVENT(kwl_RoomCC_s33b2_0_Create) { self[everythingIsGust] = 1; }
