// Stage 32, s32: an underwater stage with its own water colours. The instance
// routines number the comet shards, give a statue its coin, aim the bonus
// warps and set stage-type zones, parallax depths and the day-night start.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s32_Create) {
    Call(room_Enter, 4, 0);
    Call(water_Colour, 0.92, 3943528, 3023439, 4469366, 1, 1);
}

KWL_ROOM_CC(kwl_RoomCC_s32_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s32_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s32_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s32_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s32_4_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s32_5_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s32_6_Create) { self[coinObject] = Obj(a::oCometCoin); }
KWL_ROOM_CC(kwl_RoomCC_s32_7_Create) {
    self[target_Room] = Rm(a::s32b1);
    self[target_WarpBack] = Inst(135115);
}
KWL_ROOM_CC(kwl_RoomCC_s32_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s32_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s32_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s32_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s32_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s32_13_Create) {
    self[target_Room] = Rm(a::s32b2);
    self[target_WarpBack] = Inst(135119);
}
KWL_ROOM_CC(kwl_RoomCC_s32_14_Create) { self[timeOfDay] = 0.5588235294117647; }
KWL_ROOM_CC(kwl_RoomCC_s32_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s32_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s32_17_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s32_18_Create) { self[bgParallaxDepth] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s32_19_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s32_20_Create) { self[bgParallaxDepth] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s32_21_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s32_22_Create) { self[type] = 10; }
