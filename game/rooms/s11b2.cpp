// Stage 11's second bonus room, s11b2: the room routine enters it as a bonus
// room with a countdown of 45; it has no instance routines.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s11b2_Create) { Call(room_Enter, 4, 45); }
