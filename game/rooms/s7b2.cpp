// Bonus room 2 of stage 7, s7b2: a 20-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s7b2_Create) { Call(room_Enter, 4, 20); }
