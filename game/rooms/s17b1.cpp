// The first bonus room of stage 17, s17b1: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s17b1_Create) { Call(room_Enter, 4, 25); }
