// Stage 94, s94: played as minigame 4, in fog and a light westerly wind. The
// instance routines set the water bodies, stage-type zones, the instance that
// follows a water body, the day-night start and two background layers that
// match another background's parallax.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s94_Create) {
    Call(room_Enter, 4, 0);
    Call(minigame_Set, 4);
    global[g::weather_Fog] = 5;
    global[g::weather_Wind] = -5;
}

KWL_ROOM_CC(kwl_RoomCC_s94_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_1_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s94_2_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_3_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_4_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_5_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_6_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s94_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s94_8_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s94_9_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s94_10_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_11_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s94_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s94_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s94_15_Create) { self[target_Water] = Inst(127992); }
KWL_ROOM_CC(kwl_RoomCC_s94_16_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_17_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s94_18_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s94_19_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kMatchedBackgroundB));
    self[bgParallaxDepth] = 6;
}
KWL_ROOM_CC(kwl_RoomCC_s94_20_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kMatchedBackgroundB));
    self[bgParallaxDepth] = 6;
}
KWL_ROOM_CC(kwl_RoomCC_s94_21_Create) { self[type] = 10; }
