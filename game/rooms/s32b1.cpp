// The first bonus room of stage 32, s32b1: a 60-second bonus with the stage's
// water colours.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s32b1_Create) {
    Call(room_Enter, 4, 60);
    Call(water_Colour, 0.92, 3943528, 3023439, 4469366, 1, 1);
}

