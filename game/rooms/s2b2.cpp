// Bonus room 2 of stage 2, s2b2: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s2b2_Create) { Call(room_Enter, 4, 25); }
