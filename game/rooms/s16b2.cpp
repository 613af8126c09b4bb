// The second bonus room of stage 16, s16b2: a 40-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s16b2_Create) { Call(room_Enter, 4, 40); }
