// Bonus room 1 of stage 5, s5b1: a 25-second bonus with one background layer
// drawn as a silhouette.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s5b1_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s5b1_0_Create) { self[silhouette] = 1; }
