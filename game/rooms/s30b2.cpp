// The second bonus room of stage 30, s30b2: a 25-second bonus whose water is of
// the second kind, under a background that drifts down.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s30b2_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s30b2_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s30b2_1_Create) { self[scrollSpeedY] = 0.05; }
