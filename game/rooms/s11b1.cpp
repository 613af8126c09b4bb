// Stage 11's first bonus room, s11b1: the room routine enters it as a bonus
// room with a countdown of 40; the instance routine holds a background
// layer's animation still.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s11b1_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s11b1_0_Create) { self[isAnimated] = 0; }
