// The bonus room of stage 50, s50b1: a 60-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s50b1_Create) { Call(room_Enter, 4, 60); }
