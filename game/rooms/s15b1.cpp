// Stage 15's first bonus room, s15b1: the room routine enters it as a bonus
// room with a countdown of 60; the instance routine sets a parallax layer's
// depth.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s15b1_Create) { Call(room_Enter, 4, 60); }

KWL_ROOM_CC(kwl_RoomCC_s15b1_0_Create) { self[bgParallaxDepth] = 1; }
