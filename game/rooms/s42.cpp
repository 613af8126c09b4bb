// Stage 42, s42: calm. The instance routines number the comet shards, set a
// camera stop, stage-type zones, the bonus warp, the water, two weather zones,
// a forced despawn zone for the cannon riders and a background layer.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s42_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s42_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s42_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s42_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s42_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s42_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s42_5_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s42_6_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s42_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s42_8_Create) {
    self[target_Room] = Rm(a::s42b1);
    self[target_WarpBack] = Inst(141753);
}
KWL_ROOM_CC(kwl_RoomCC_s42_9_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s42_10_Create) {
    self[backgroundColour] = 5752309;
    self[newTime] = 0.3235294117647059;
    self[rain] = 0;
    self[darkness] = 0;
    self[spotlight] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s42_11_Create) {
    self[backgroundColour] = 3808542;
    self[newTime] = 0.29411764705882354;
    self[rain] = 1;
    self[darkness] = 20;
    self[spotlight] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s42_12_Create) {
    self[target_Object] = Obj(a::oThrillNeckCannon);
    self[forcedDespawn] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s42_13_Create) { self[bgParallaxDepth] = 4; }
