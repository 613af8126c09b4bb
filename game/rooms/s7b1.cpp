// Bonus room 1 of stage 7, s7b1: a 16-second bonus of stage type 10 in a
// strong wind to the right.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s7b1_Create) {
    Call(room_Enter, 10, 16);
    global[g::weather_Wind] = 50;
}
