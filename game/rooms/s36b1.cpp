// Bonus room 1 of stage 36, s36b1: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s36b1_Create) { Call(room_Enter, 4, 25); }
