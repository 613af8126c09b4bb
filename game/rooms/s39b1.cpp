// The first bonus room of stage 39, s39b1: a 60-second bonus.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s39b1_Create) {
    Call(room_Enter, 4, 60);
}

