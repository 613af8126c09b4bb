// Stage 51, s51: entered as an ordinary stage (its layout decides whether it
// runs across or up), then foggy, windy from the right and a little dim. The
// instance routines number its comet shards, make a bonus warp and
// stage-type zones, set a day-night start time, and give two background
// layers another object's name to take their parallax depth and backlight
// from.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 114344;

}  // namespace

KWL_ROOM(kwl_Room_s51_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 100;
    global[g::weather_Wind] = -50;
    global[g::weather_BacklightIntensity] = 0.75;
}

KWL_ROOM_CC(kwl_RoomCC_s51_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s51_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s51_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s51_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s51_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s51_5_Create) {
    self[target_Room] = Rm(a::s51b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}

// Routines 6 to 16: the stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s51_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s51_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s51_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s51_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s51_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s51_11_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s51_12_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s51_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s51_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s51_15_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s51_16_Create) { self[type] = 10; }

// Routine 17: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s51_17_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s51_18_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kSceneryChangeA2));
}
KWL_ROOM_CC(kwl_RoomCC_s51_19_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kParallaxMatchB));
}
