// The minigame room m5: wind, rain and fog; an inactive bonus warp, a prompt,
// the day-night start, a background layer, stage-type zones, a locked stage
// door, a menu zone and a droplet emitter that drops dirt.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_m5_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -30;
    global[g::weather_Rain] = 60;
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_m5_0_Create) {
    self[target_Room] = Rm(a::s42);
    self[target_WarpBack] = -4;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m5_1_Create) {
    self[offset_X] = 20;
    self[offset_Y] = -10;
}
KWL_ROOM_CC(kwl_RoomCC_m5_2_Create) { self[isUnlocked] = 0; }
KWL_ROOM_CC(kwl_RoomCC_m5_3_Create) { self[timeOfDay] = 0.058823529411764705; }
KWL_ROOM_CC(kwl_RoomCC_m5_4_Create) {
    self[bgParallaxDepth] = 3;
    self[bgBacklight] = 0.1;
    self[scrollSpeedX] = -0.5;
    self[scrollSpeedY] = -0.3;
}
KWL_ROOM_CC(kwl_RoomCC_m5_5_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_m5_6_Create) {
    self[stage] = 42;
    self[isUnlocked] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m5_7_Create) {
    self[stage] = -1;
    self[type] = 10;
}
KWL_ROOM_CC(kwl_RoomCC_m5_8_Create) {
    self[menuPos] = 9;
    self[menuType] = 408;
}
KWL_ROOM_CC(kwl_RoomCC_m5_9_Create) { self[type] = "DIRT"_s; }
