// The minigame room m3: its ice settings turn the room's ice on.
#include "game/rooms/RoomCode.h"

// Routine 12.
KWL_EVENT(kwl_RoomCC_m3_12_Create) { self[everythingIsIce] = 1; }
