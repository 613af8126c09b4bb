// Bonus room 1 of stage 9, s9b1: a 60-second bonus in a thunderstorm (wind
// to the left, lightning, some darkness and rain), with a backdrop and a
// background layer whose first alarm comes at 90 steps.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s9b1_Create) {
    Call(room_Enter, 4, 60);
    global[g::weather_Wind] = -50;
    global[g::weather_Lightning] = 1;
    global[g::weather_Darkness] = 10;
    global[g::weather_Rain] = 30;
}

KWL_ROOM_CC(kwl_RoomCC_s9b1_0_Create) { self[bgBacklight] = 0.4; }
KWL_ROOM_CC(kwl_RoomCC_s9b1_1_Create) { self[alarm][0] = 90; }
