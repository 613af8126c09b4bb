// Stage 15, s15. The room routine enters the room as an ordinary stage and
// then raises the backlight. The instance routines number the stage's five
// comet shards, point the three bonus warps at their rooms and return
// points, make stage-type zones, set the day-night start time and a
// parallax layer's depth, backlight and scroll speed.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 125900;
constexpr int32_t kBackFromBonus2 = 125928;
constexpr int32_t kBackFromBonus3 = 125943;

}  // namespace

KWL_ROOM(kwl_Room_s15_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_s15_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s15_1_Create) { Warp(*this, a::s15b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s15_2_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s15_3_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s15_4_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s15_5_Create) { Warp(*this, a::s15b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s15_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s15_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s15_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s15_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s15_12_Create) { self[bgParallaxDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s15_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s15_15_Create) { self[timeOfDay] = 5.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s15_16_Create) { self[bgBacklight] = 0.8; }
KWL_ROOM_CC(kwl_RoomCC_s15_17_Create) { Warp(*this, a::s15b3, kBackFromBonus3); }
KWL_ROOM_CC(kwl_RoomCC_s15_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s15_20_Create) { self[scrollSpeedX] = -0.3; }
