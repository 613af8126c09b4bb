// The second bonus room of stage 32, s32b2: a 25-second bonus with the
// stage's water colours.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s32b2_Create) {
    Call(room_Enter, 4, 25);
    Call(water_Colour, 0.92, 3943528, 3023439, 4469366, 1, 1);
}

