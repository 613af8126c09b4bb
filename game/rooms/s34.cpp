// Stage 34, s34: dark snow falls. The instance routines mute a prompt, set
// stage-type zones, a camera stop, a finish that starts nothing, bells, two
// hazards that hurt enemies facing one way, a warp-back facing, the day-night
// start, background layers and two weather zones with a faster sky change.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s34_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = -20;
}

KWL_ROOM_CC(kwl_RoomCC_s34_0_Create) { self[mute] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s34_1_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s34_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s34_3_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s34_4_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s34_5_Create) { self[cutsceneLink] = -2; }
KWL_ROOM_CC(kwl_RoomCC_s34_6_Create) { self[dingTime_Max] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s34_7_Create) { self[dingTime_Max] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s34_8_Create) {
    self[damageEnemies] = 2;
    self[directionCheck] = -1;
    self[ignorePlayer] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s34_9_Create) {
    self[damageEnemies] = 2;
    self[directionCheck] = 1;
    self[ignorePlayer] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s34_10_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s34_11_Create) { self[timeOfDay] = 0.11764705882352941; }
KWL_ROOM_CC(kwl_RoomCC_s34_12_Create) {
    self[bgParallaxDepth] = 0;
    self[silhouette] = 11;
    self[bgColour] = 1378579;
}
KWL_ROOM_CC(kwl_RoomCC_s34_13_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s34_14_Create) {
    self[backgroundColour] = 1509196;
    self[speed_BackgroundColour] *= 10;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s34_15_Create) {
    self[backgroundColour] = 1378579;
    self[speed_BackgroundColour] *= 10;
    self[dontDestroy] = 1;
}
