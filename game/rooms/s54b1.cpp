// Bonus room s54b1 of stage 54: a 25-second countdown and nothing else.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s54b1_Create) { Call(room_Enter, 4, 25); }
