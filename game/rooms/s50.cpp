// Stage 50, s50. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown, and then sets a wind
// to the left. The instance routines set stage-type zones, the day-night
// start time, two backdrops, the comet shards' numbers (the last one given
// by a statue), and a bonus warp.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 119566;
// The day-night start time, one step of the last digit below 25/34, as the
// room stores it.
constexpr double kStartTime = 0.7352941176470588;

}  // namespace

KWL_ROOM(kwl_Room_s50_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -35;
}

KWL_ROOM_CC(kwl_RoomCC_s50_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s50_1_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s50_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s50_3_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s50_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s50_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s50_6_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s50_7_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s50_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s50_9_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s50_10_Create) { self[timeOfDay] = kStartTime; }
KWL_ROOM_CC(kwl_RoomCC_s50_11_Create) { self[bgBacklight] = 0.2; }
KWL_ROOM_CC(kwl_RoomCC_s50_12_Create) { self[bgBacklight] = 0.2; }
KWL_ROOM_CC(kwl_RoomCC_s50_13_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s50_14_Create) { self[coinNumber] = 2; }

KWL_ROOM_CC(kwl_RoomCC_s50_15_Create) {
    self[target_Room] = Rm(a::s50b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}

KWL_ROOM_CC(kwl_RoomCC_s50_16_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s50_17_Create) { self[coinNumber] = 3; }

// Routine 18: the statue gives the fifth comet shard.
KWL_ROOM_CC(kwl_RoomCC_s50_18_Create) {
    self[coinObject] = Obj(a::oCometShard);
    self[coinNumber] = 5;
}
