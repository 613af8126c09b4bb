// Bonus room 1 of stage 3, s3b1: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s3b1_Create) { Call(room_Enter, 4, 25); }
