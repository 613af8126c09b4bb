// Bonus room 1 of stage 2, s2b1: a 40-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s2b1_Create) { Call(room_Enter, 4, 40); }
