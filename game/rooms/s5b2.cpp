// Bonus room 2 of stage 5, s5b2: a 20-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s5b2_Create) { Call(room_Enter, 4, 20); }
