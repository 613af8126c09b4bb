// The secret-exit room of stage 1, s1x: its day starts at 9/34.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s1x_Create) { Call(room_Enter, 4, 0); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_s1x_0_Create) { self[timeOfDay] = 9.0 / 34; }
