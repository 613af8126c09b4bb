// Room s59: its three scenery changes, one for each background set.
#include "game/rooms/RoomCode.h"

// Routines 1 to 3.
KWL_EVENT(kwl_RoomCC_s59_1_Create) { self[isActive] = 0; }
KWL_EVENT(kwl_RoomCC_s59_2_Create) { self[isActive] = 1; }
KWL_EVENT(kwl_RoomCC_s59_3_Create) { self[isActive] = 2; }
