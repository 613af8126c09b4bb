// Stage 57, s57: a faintly foggy stage with a brighter backlight. Its
// instance routines number the five collectibles, make stage-type zones, lead
// the bonus warp into s57b1, set the day-night start time and give five
// weather zones one background colour.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return point of the bonus warp.
constexpr int32_t kBonusWarpBack = 146462;

}  // namespace

KWL_ROOM(kwl_Room_s57_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 3;
    global[g::weather_BacklightIntensity] = 1.25;
}

KWL_ROOM_CC(kwl_RoomCC_s57_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s57_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s57_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s57_3_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s57_4_Create) {
    self[target_Room] = Rm(a::s57b1);
    self[target_WarpBack] = Inst(kBonusWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s57_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_6_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s57_7_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_9_Create) { self[timeOfDay] = 10.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s57_10_Create) { self[backgroundColour] = 5705892; }
KWL_ROOM_CC(kwl_RoomCC_s57_11_Create) { self[backgroundColour] = 5705892; }
KWL_ROOM_CC(kwl_RoomCC_s57_12_Create) { self[backgroundColour] = 5705892; }
KWL_ROOM_CC(kwl_RoomCC_s57_13_Create) { self[backgroundColour] = 5705892; }
KWL_ROOM_CC(kwl_RoomCC_s57_14_Create) { self[backgroundColour] = 5705892; }
KWL_ROOM_CC(kwl_RoomCC_s57_15_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_17_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s57_18_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s57_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s57_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s57_21_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s57_22_Create) { self[type] = 10; }
