// Bonus room s52b1 of stage 52: a 60-second countdown and nothing else.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s52b1_Create) { Call(room_Enter, 4, 60); }
