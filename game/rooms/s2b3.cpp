// Bonus room 3 of stage 2, s2b3: a 40-second bonus in still air and rain.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s2b3_Create) {
    Call(room_Enter, 4, 40);
    global[g::weather_Wind] = 0;
    global[g::weather_Rain] = 3;
}
