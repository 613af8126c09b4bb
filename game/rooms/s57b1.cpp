// Bonus room s57b1 of stage 57: a 25-second countdown and nothing else.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s57b1_Create) { Call(room_Enter, 4, 25); }
