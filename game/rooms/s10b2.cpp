// Stage 10's second bonus room, s10b2: the room routine enters it as a bonus
// room with a countdown of 25; the instance routines make three stage-type
// zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s10b2_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s10b2_0_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s10b2_1_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s10b2_2_Create) { self[type] = 8; }
