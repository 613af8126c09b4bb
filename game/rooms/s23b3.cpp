// Bonus room 3 of stage 23, s23b3: a 25-second bonus on ice, where one
// instance stays spawned out for 300 frames.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s23b3_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s23b3_0_Create) { self[despawnTimer_Max] = 300; }
KWL_ROOM_CC(kwl_RoomCC_s23b3_1_Create) { self[everythingIsIce] = 1; }
