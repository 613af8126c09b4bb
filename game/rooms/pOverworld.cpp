// The overworld template room, pOverworld: the room routine enters it as an
// overworld map; it has no instance routines.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_pOverworld_Create) { Call(room_Enter, 3, 0); }
