// The first bonus room of stage 37, s37b1: a 25-second bonus with one
// stage-type zone.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s37b1_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s37b1_0_Create) { self[type] = 10; }
