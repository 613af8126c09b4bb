// The secret-exit room of stage 23, s23x: its day starts at 19/34.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s23x_Create) { Call(room_Enter, 4, 0); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_s23x_0_Create) { self[timeOfDay] = 19.0 / 34; }
