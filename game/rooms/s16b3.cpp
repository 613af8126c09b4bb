// The third bonus room of stage 16, s16b3: a 60-second bonus without darkness.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s16b3_Create) {
    Call(room_Enter, 4, 60);
    global[g::weather_Darkness] = 0;
}
