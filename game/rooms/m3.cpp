// The minigame room m3: a locked stage door, stage-type zones, a prompt, an
// inactive bonus warp, a menu zone, the day-night start, background layers
// and ice.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_m3_Create) {
    Call(room_Enter, 4, 0);
}

KWL_ROOM_CC(kwl_RoomCC_m3_0_Create) {
    self[stage] = 26;
    self[isUnlocked] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m3_1_Create) {
    self[stage] = -1;
    self[type] = 10;
}
KWL_ROOM_CC(kwl_RoomCC_m3_2_Create) {
    self[offset_X] = 20;
    self[offset_Y] = -10;
}
KWL_ROOM_CC(kwl_RoomCC_m3_3_Create) { self[isUnlocked] = 0; }
KWL_ROOM_CC(kwl_RoomCC_m3_4_Create) {
    self[target_Room] = Rm(a::s26);
    self[target_WarpBack] = -4;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m3_5_Create) {
    self[menuPos] = 9;
    self[menuType] = 408;
}
KWL_ROOM_CC(kwl_RoomCC_m3_6_Create) { self[timeOfDay] = 0.5588235294117647; }
KWL_ROOM_CC(kwl_RoomCC_m3_7_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_m3_8_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_m3_9_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_m3_10_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_m3_11_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_m3_12_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_m3_13_Create) {
    self[stage] = -1;
    self[type] = 8;
}
