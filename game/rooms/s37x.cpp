// The secret-exit room of stage 37, s37x.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s37x_Create) { Call(room_Enter, 4, 0); }
