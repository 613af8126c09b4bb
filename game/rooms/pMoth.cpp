// Template room pMoth: entered as an ordinary stage, with no countdown.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_pMoth_Create) { Call(room_Enter, 4, 0); }
