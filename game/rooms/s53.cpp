// Stage 53, s53: a windy, foggy stage. Its instance routines make stage-type
// zones and water bodies, number the five comet shards, lead the bonus warp
// into s53b1 and set the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return point of the bonus warp.
constexpr int32_t kWarpBack = 144335;

}  // namespace

// The second argument is the countdown, 0 for none, where this stage's bonus room s53b1 passes 40.
// The weather is written after the entry, so these values stand over whatever the entry leaves in
// the same globals.
KWL_ROOM(kwl_Room_s53_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -10;
    global[g::weather_Fog] = 10;
}

// Routines 0 to 14 give a zone its stage type, here 5, 7, 8 or 10. The number in a routine's name
// ties it to one placed instance, so moving a value to another routine retypes a different zone.
KWL_ROOM_CC(kwl_RoomCC_s53_0_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s53_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_2_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s53_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s53_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s53_6_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s53_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s53_9_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s53_10_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s53_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s53_14_Create) { self[type] = 5; }
// Routines 15 to 25 give eleven water bodies the same type, 2, which s59 calls lava.
KWL_ROOM_CC(kwl_RoomCC_s53_15_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_16_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_17_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_18_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_19_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_20_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_21_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_22_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_23_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_24_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_25_Create) { self[waterType] = 2; }
// Each number from 1 to 5 is used once in the room; a repeat would leave two shards sharing a
// number and another number without a shard.
KWL_ROOM_CC(kwl_RoomCC_s53_26_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s53_27_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s53_28_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s53_29_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s53_30_Create) { self[coinNumber] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s53_31_Create) {
    self[target_Room] = Rm(a::s53b1);
    // The return point is a placed instance of s53, not of the bonus room, so the id must follow
    // any change to that instance in the layout.
    self[target_WarpBack] = Inst(kWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s53_32_Create) { self[type] = 10; }
// The 2.0 keeps this a floating-point division, about 0.118 of the day; 2 / 17 in integers would
// give 0.
KWL_ROOM_CC(kwl_RoomCC_s53_33_Create) { self[timeOfDay] = 2.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s53_34_Create) { self[type] = 10; }
