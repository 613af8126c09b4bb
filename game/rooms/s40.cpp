// Stage 40, s40. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown. The instance routines
// number its comet shards, set its attack pillars' bell time, stage-type
// zones, bonus warps, three instances drawn in front of their layer, a water
// body, a silhouetted background, a dark weather zone with a spotlight, a
// coin-giving target group and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 117875;
constexpr int32_t kBackFromBonus2 = 117876;
// Steps between two dings of an attack pillar's bell.
constexpr double kDingTime = 360;
// The silhouette colour of the background (red in the low byte).
constexpr double kSilhouetteColour = 0x2B0D17;

}  // namespace

KWL_ROOM(kwl_Room_s40_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s40_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s40_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s40_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s40_3_Create) { self[dingTime_Max] = kDingTime; }
KWL_ROOM_CC(kwl_RoomCC_s40_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_5_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s40_6_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s40_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s40_10_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s40_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_13_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s40_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s40_15_Create) { Warp(*this, a::s40b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s40_16_Create) { Warp(*this, a::s40b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s40_17_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s40_18_Create) { self[type] = 7; }

// Routines 19 to 21: drawn just in front of where their layer put them.
KWL_ROOM_CC(kwl_RoomCC_s40_19_Create) { self[depth] -= 10; }
KWL_ROOM_CC(kwl_RoomCC_s40_20_Create) { self[depth] -= 10; }
KWL_ROOM_CC(kwl_RoomCC_s40_21_Create) { self[depth] -= 10; }

KWL_ROOM_CC(kwl_RoomCC_s40_22_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s40_23_Create) { self[dingTime_Max] = kDingTime; }
KWL_ROOM_CC(kwl_RoomCC_s40_24_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s40_25_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s40_26_Create) { self[waterType] = 1; }

KWL_ROOM_CC(kwl_RoomCC_s40_27_Create) {
    self[silhouette] = 1;
    self[bgColour] = kSilhouetteColour;
}

KWL_ROOM_CC(kwl_RoomCC_s40_28_Create) {
    self[darkness] = 70;
    self[spotlight] = 2;
}

// Routine 29: the target group gives the fifth comet shard.
KWL_ROOM_CC(kwl_RoomCC_s40_29_Create) {
    self[coinType] = Obj(a::oCometShard);
    self[coinNumber] = 5;
}

// Routine 30: the day-night cycle starts at 5/17 of the day.
KWL_ROOM_CC(kwl_RoomCC_s40_30_Create) { self[timeOfDay] = 5.0 / 17; }
