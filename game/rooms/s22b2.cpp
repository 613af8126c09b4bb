// The second bonus room of stage 22, s22b2: a 40-second bonus lit by the
// players' spotlights.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s22b2_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s22b2_0_Create) { self[spotlight] = 2; }
