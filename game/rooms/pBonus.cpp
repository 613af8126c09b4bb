// Template room pBonus: a 25-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_pBonus_Create) { Call(room_Enter, 4, 25); }
