// The minigame room m4: dark snow; a locked stage door, stage-type zones, a
// menu zone, an inactive bonus warp, a prompt, its water and the day-night
// start.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_m4_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = -30;
}

KWL_ROOM_CC(kwl_RoomCC_m4_0_Create) {
    self[stage] = 35;
    self[isUnlocked] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m4_1_Create) {
    self[stage] = -1;
    self[type] = 10;
}
KWL_ROOM_CC(kwl_RoomCC_m4_2_Create) {
    self[menuPos] = 9;
    self[menuType] = 408;
}
KWL_ROOM_CC(kwl_RoomCC_m4_3_Create) {
    self[target_Room] = Rm(a::s35);
    self[target_WarpBack] = -4;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m4_4_Create) {
    self[offset_X] = 20;
    self[offset_Y] = -10;
}
KWL_ROOM_CC(kwl_RoomCC_m4_5_Create) { self[isUnlocked] = 0; }
KWL_ROOM_CC(kwl_RoomCC_m4_6_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_m4_7_Create) { self[timeOfDay] = 0.11764705882352941; }
