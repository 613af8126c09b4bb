// Stage 33, s33: foggy and bright. Its gust marker keeps the wind gusting;
// the instance routines also number the comet shards, aim the bonus warps, set
// stage-type zones, two forced despawn zones for its chosen jumpers, the
// day-night start and a background layer.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s33_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 10;
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_s33_0_Create) { self[everythingIsGust] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s33_1_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s33_2_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s33_3_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s33_4_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s33_5_Create) {
    self[target_Room] = Rm(a::s33b1);
    self[target_WarpBack] = Inst(134414);
}
KWL_ROOM_CC(kwl_RoomCC_s33_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s33_7_Create) {
    self[target_Room] = Rm(a::s33b2);
    self[target_WarpBack] = Inst(134396);
}
KWL_ROOM_CC(kwl_RoomCC_s33_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s33_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s33_12_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s33_15_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_16_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_17_Create) {
    self[target_Object] = Obj(a::kChosenJumperB);
    self[forcedDespawn] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s33_18_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s33_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s33_20_Create) {
    self[target_Object] = Obj(a::kChosenJumperB);
    self[forcedDespawn] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s33_21_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s33_22_Create) { self[bgParallaxDepth] = 5; }
