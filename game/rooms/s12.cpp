// Stage 12, s12. The room routine enters the room as an ordinary stage and
// then sets a wind to the left. The instance routines number the stage's
// comet shards (two instances carry number 2), point the two bonus warps at
// their rooms and return points, make stage-type zones, set the day-night
// start time, the scroll speeds of the background layers (one drawn partly
// see-through) and the depth of one parallax layer, and make the forced
// despawn zone that sends the room's breaking shots away once they are out
// of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus2 = 124893;
constexpr int32_t kBackFromBonus1 = 124896;

}  // namespace

KWL_ROOM(kwl_Room_s12_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -15;
}

KWL_ROOM_CC(kwl_RoomCC_s12_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s12_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s12_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s12_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s12_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_5_Create) { Warp(*this, a::s12b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s12_6_Create) { Warp(*this, a::s12b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s12_7_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s12_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s12_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_10_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s12_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s12_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s12_15_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s12_17_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s12_18_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s12_19_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s12_20_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s12_21_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s12_22_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s12_23_Create) { self[scrollSpeedX] = -0.00625; }
KWL_ROOM_CC(kwl_RoomCC_s12_24_Create) {
    self[scrollSpeedX] = -0.15;
    self[image_alpha] = 0.33;
}
KWL_ROOM_CC(kwl_RoomCC_s12_25_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s12_26_Create) {
    self[target_Object] = Obj(a::kBreakingShot);
    self[forcedDespawn] = 0;
}
