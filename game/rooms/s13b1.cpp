// Stage 13's first bonus room, s13b1: the room routine enters it as a bonus
// room with a countdown of 25; the instance routine sets a background
// layer's vertical scroll.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s13b1_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s13b1_0_Create) { self[scrollSpeedY] = 0.05; }
