// Bonus room 3 of stage 1, s1b3: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s1b3_Create) { Call(room_Enter, 4, 25); }
