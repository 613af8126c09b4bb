// Stage 54, s54: a bright, foggy stage in a strong wind blowing left. Its
// instance routines number the five collectibles, lead the bonus warp into
// s54b1, make stage-type zones, set up a statue that gives a mount and a
// collectible, set the day-night start time and set up its background layers:
// two that follow another object's layer, one with its own sprite and one
// that sways.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return point of the bonus warp.
constexpr int32_t kBonusWarpBack = 147306;

}  // namespace

KWL_ROOM(kwl_Room_s54_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_BacklightIntensity] = 1.25;
    global[g::weather_Wind] = -50;
    global[g::weather_Fog] = 5;
}

KWL_ROOM_CC(kwl_RoomCC_s54_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s54_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s54_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s54_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s54_4_Create) { self[coinNumber] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s54_5_Create) {
    self[target_Room] = Rm(a::s54b1);
    self[target_WarpBack] = Inst(kBonusWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s54_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_7_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s54_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s54_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_12_Create) { self[type] = 7; }

KWL_ROOM_CC(kwl_RoomCC_s54_13_Create) {
    self[redeemMount] = Obj(a::kZader);
    self[coinObject] = Obj(a::kZiv);
}

KWL_ROOM_CC(kwl_RoomCC_s54_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s54_15_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s54_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_17_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s54_18_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s54_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s54_20_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s54_21_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s54_22_Create) { self[timeOfDay] = 11.0 / 17; }

KWL_ROOM_CC(kwl_RoomCC_s54_23_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kFollowedLayerA));
    self[scrollSpeedX] = -0.1;
    self[scrollSpeedY] = 0.05;
}

KWL_ROOM_CC(kwl_RoomCC_s54_24_Create) { self[sprite_index] = Spr(a::kSpriteS54Layer); }

KWL_ROOM_CC(kwl_RoomCC_s54_25_Create) {
    self[speed_H] = 0.1;
    self[sinSpeed] = 0.25;
}

KWL_ROOM_CC(kwl_RoomCC_s54_26_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kFollowedLayerB));
    self[scrollSpeedX] = -0.075;
    self[scrollSpeedY] = 0.04;
}

KWL_ROOM_CC(kwl_RoomCC_s54_27_Create) { self[type] = 5; }
