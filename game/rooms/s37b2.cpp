// The second bonus room of stage 37, s37b2: a 60-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s37b2_Create) { Call(room_Enter, 4, 60); }
