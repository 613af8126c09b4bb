// The secret-exit room of stage 31, s31x: its day starts at 9/17.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s31x_Create) { Call(room_Enter, 4, 0); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_s31x_0_Create) { self[timeOfDay] = 9.0 / 17; }
