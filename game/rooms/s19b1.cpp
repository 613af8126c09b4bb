// The bonus room of stage 19, s19b1: a 25-second bonus in a lighter fog.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s19b1_Create) {
    Call(room_Enter, 4, 25);
    global[g::weather_Fog] = 10;
}
