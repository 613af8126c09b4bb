// Room m2: entered as an ordinary stage, then set in a wind and light fog.
// Its routines 2 to 7 set up what m1's routines 0 to 5 do, for stage 19 and
// a warp to s19; around them stand two stage-type zones, background layers
// scrolling left at their own speeds, a layer's depth, a see-through layer
// and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_m2_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 10;
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_m2_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_m2_1_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_m2_2_Create) {
    self[stage] = 19;
    self[isUnlocked] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m2_3_Create) {
    self[stage] = -1;
    self[type] = 10;
}
KWL_ROOM_CC(kwl_RoomCC_m2_4_Create) {
    self[offset_X] = 20;
    self[offset_Y] = -10;
}
KWL_ROOM_CC(kwl_RoomCC_m2_5_Create) { self[isUnlocked] = 0; }
KWL_ROOM_CC(kwl_RoomCC_m2_6_Create) {
    self[target_Room] = Rm(a::s19);
    self[target_WarpBack] = -4;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_m2_7_Create) {
    self[menuPos] = 9;
    self[menuType] = 408;
}
KWL_ROOM_CC(kwl_RoomCC_m2_8_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_m2_9_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_m2_10_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_m2_11_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_m2_12_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_m2_13_Create) { self[scrollSpeedX] = -0.00625; }
KWL_ROOM_CC(kwl_RoomCC_m2_14_Create) {
    self[scrollSpeedX] = -0.15;
    self[image_alpha] = 0.66;
}
// Routine 15: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_m2_15_Create) { self[timeOfDay] = 0.6764705882352942; }
