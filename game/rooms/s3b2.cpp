// Bonus room 2 of stage 3, s3b2: a 35-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s3b2_Create) { Call(room_Enter, 4, 35); }
