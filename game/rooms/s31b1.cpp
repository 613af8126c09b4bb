// Bonus room 1 of stage 31, s31b1: a 20-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s31b1_Create) { Call(room_Enter, 4, 20); }
