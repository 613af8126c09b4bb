// The second bonus room of stage 17, s17b2: a 25-second bonus, and its heal,
// which comes back after use.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s17b2_Create) { Call(room_Enter, 4, 25); }

// The heal on the floor comes back for the next player knocked out.
KWL_ROOM_CC(kwl_RoomCC_s17b2_0_Create) { self[regenerates] = 1; }
