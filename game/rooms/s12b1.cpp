// Stage 12's first bonus room, s12b1: the room routine enters it as a bonus
// room with a countdown of 40; it has no instance routines.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s12b1_Create) { Call(room_Enter, 4, 40); }
