// Stage 29, s29: entered as an ordinary stage, then set in a wind from the
// right and light fog. The instance routines number its comet shards, keep
// one instance from snapping to its platform, make two bonus warps, a
// stage-type zone, its water, the day-night start time and two background
// layers' depths.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 109775;
constexpr int32_t kBackFromBonus2 = 109777;

}  // namespace

KWL_ROOM(kwl_Room_s29_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -10;
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s29_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s29_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s29_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s29_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s29_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s29_5_Create) { self[noSnap] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s29_6_Create) { Warp(*this, a::s29b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s29_7_Create) { Warp(*this, a::s29b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s29_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s29_9_Create) { self[waterType] = 2; }
// Routine 10: the day-night cycle starts at 2/17.
KWL_ROOM_CC(kwl_RoomCC_s29_10_Create) { self[timeOfDay] = 0.11764705882352941; }
KWL_ROOM_CC(kwl_RoomCC_s29_11_Create) { self[bgParallaxDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s29_12_Create) { self[bgParallaxDepth] = 3; }
