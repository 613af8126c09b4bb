// Stage 43, s43: wind, rain and lightning. The instance routines set stage-
// type zones, a camera stop, an active switch, background layers, the day-
// night start, a snow zone, the three pieces of the wall that stay hidden
// until the Ruzova avatar's ram breaks it, two hazards that hurt enemies
// facing left, an animation's first frame and a weather zone.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s43_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -50;
    global[g::weather_Rain] = 30;
    global[g::weather_Lightning] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s43_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s43_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s43_2_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s43_3_Create) { self[isActive] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s43_4_Create) {
    self[bgParallaxDepth] = 2;
    self[scrollSpeedX] = -0.8;
}
KWL_ROOM_CC(kwl_RoomCC_s43_5_Create) {
    self[bgParallaxDepth] = 4;
    self[scrollSpeedX] = -0.6;
}
KWL_ROOM_CC(kwl_RoomCC_s43_6_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s43_7_Create) { self[timeOfDay] = 0.058823529411764705; }
KWL_ROOM_CC(kwl_RoomCC_s43_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s43_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s43_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s43_11_Create) {
    self[bgParallaxDepth] = 2;
    self[scrollSpeedX] = 1.4;
}
KWL_ROOM_CC(kwl_RoomCC_s43_12_Create) {
    self[bgParallaxDepth] = 4;
    self[scrollSpeedX] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s43_13_Create) {
    self[snow] = 50;
    self[rain] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s43_14_Create) { self[image_alpha] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s43_15_Create) { self[image_alpha] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s43_16_Create) { self[image_alpha] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s43_17_Create) {
    self[damageEnemies] = 2;
    self[directionCheck] = -1;
    self[ignorePlayer] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s43_18_Create) {
    self[damageEnemies] = 2;
    self[directionCheck] = -1;
    self[ignorePlayer] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s43_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s43_20_Create) { self[startFrame] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s43_21_Create) {
    self[lightning] = 0;
    self[wind] = -10;
    self[snow] = 10;
    self[rain] = 0;
    self[speed_Rain] *= 10;
    self[backgroundColour] = 6372918;
    self[speed_BackgroundColour] *= 10;
}
