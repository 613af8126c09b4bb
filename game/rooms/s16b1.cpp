// The first bonus room of stage 16, s16b1: a 40-second bonus with one
// stage-type zone.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s16b1_Create) { Call(room_Enter, 4, 40); }

// Routine 0.
KWL_ROOM_CC(kwl_RoomCC_s16b1_0_Create) { self[type] = 5; }
