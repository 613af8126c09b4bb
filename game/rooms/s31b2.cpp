// Bonus room 2 of stage 31, s31b2: a 60-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s31b2_Create) { Call(room_Enter, 4, 60); }
