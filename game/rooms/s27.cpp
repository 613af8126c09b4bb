// Stage 27, s27: entered as an ordinary stage, then set in a cold wind from
// the right, light fog and snow. The instance routines number its comet
// shards, set its water, a rope bridge's length, stage-type zones, two bonus
// warps and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 108426;
constexpr int32_t kBackFromBonus2 = 108428;

}  // namespace

KWL_ROOM(kwl_Room_s27_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -10;
    global[g::weather_Fog] = 10;
    global[g::weather_Snow] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s27_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s27_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s27_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s27_3_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s27_4_Create) { self[bridge_Length] = 40; }
KWL_ROOM_CC(kwl_RoomCC_s27_5_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s27_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s27_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s27_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s27_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s27_10_Create) { Warp(*this, a::s27b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s27_11_Create) { Warp(*this, a::s27b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s27_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s27_13_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s27_14_Create) { self[type] = 7; }
// Routine 15: the day-night cycle starts at 2/17.
KWL_ROOM_CC(kwl_RoomCC_s27_15_Create) { self[timeOfDay] = 0.11764705882352941; }
