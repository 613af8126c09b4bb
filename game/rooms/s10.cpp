// Stage 10, s10. The room routine enters the room as an ordinary stage. The
// instance routines number the stage's five comet shards, set two bridge
// lengths, point the two bonus warps at their rooms and return points, make
// stage-type zones that stay after acting, set the scroll speeds of the
// background layers (the nearest drawn partly see-through), the depth of one
// parallax layer and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus2 = 123419;
constexpr int32_t kBackFromBonus1 = 123376;
constexpr double kBridgeLength = 32;

void Zone(kwl::Frame& f, double kind) {
    f.self[dontDestroy] = 1;
    f.self[type] = kind;
}

}  // namespace

KWL_ROOM(kwl_Room_s10_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s10_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s10_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s10_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s10_3_Create) { self[bridge_Length] = kBridgeLength; }
KWL_ROOM_CC(kwl_RoomCC_s10_4_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s10_5_Create) { Warp(*this, a::s10b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s10_6_Create) { Warp(*this, a::s10b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s10_7_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s10_8_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s10_9_Create) { self[bridge_Length] = kBridgeLength; }
KWL_ROOM_CC(kwl_RoomCC_s10_10_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s10_11_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s10_12_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s10_13_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s10_14_Create) { Zone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s10_15_Create) { Zone(*this, 6); }
KWL_ROOM_CC(kwl_RoomCC_s10_16_Create) { self[scrollSpeedX] = -0.00625; }
KWL_ROOM_CC(kwl_RoomCC_s10_17_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s10_18_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s10_19_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s10_20_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s10_21_Create) {
    self[scrollSpeedX] = -0.15;
    self[image_alpha] = 0.66;
}
KWL_ROOM_CC(kwl_RoomCC_s10_22_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s10_23_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s10_24_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s10_25_Create) { self[scrollSpeedX] = -0.3; }
