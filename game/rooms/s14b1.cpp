// Bonus room 1 of stage 14, s14b1: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s14b1_Create) { Call(room_Enter, 4, 25); }
