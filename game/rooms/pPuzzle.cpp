// Template room pPuzzle: a 60-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_pPuzzle_Create) { Call(room_Enter, 4, 60); }
