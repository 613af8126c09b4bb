// Stage 10's first bonus room, s10b1: the room routine enters it as a bonus
// room with a countdown of 25; it has no instance routines.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s10b1_Create) { Call(room_Enter, 4, 25); }
