// The first bonus room of stage 30, s30b1: a 20-second bonus whose water is of
// the second kind, under a background that drifts down.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s30b1_Create) { Call(room_Enter, 4, 20); }

KWL_ROOM_CC(kwl_RoomCC_s30b1_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s30b1_1_Create) { self[scrollSpeedY] = 0.05; }
