// The second bonus room of stage 17, s17b2: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s17b2_Create) { Call(room_Enter, 4, 25); }
