// Room m1: entered as an ordinary stage, then set in light fog. The instance
// routines set up its locked entry to stage 9 with a zone that leaves the
// stage type alone, a button prompt's offset and lock, a switched-off warp
// to s9 with no return point, and the stage panel's settings.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_m1_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_m1_0_Create) {
    self[stage] = 9;
    self[isUnlocked] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m1_1_Create) {
    self[stage] = -1;
    self[type] = 10;
}
KWL_ROOM_CC(kwl_RoomCC_m1_2_Create) {
    self[offset_X] = 20;
    self[offset_Y] = -10;
}
KWL_ROOM_CC(kwl_RoomCC_m1_3_Create) { self[isUnlocked] = 0; }
KWL_ROOM_CC(kwl_RoomCC_m1_4_Create) {
    self[target_Room] = Rm(a::s9);
    self[target_WarpBack] = -4;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m1_5_Create) {
    self[menuPos] = 9;
    self[menuType] = 408;
}
