// Stage 35, s35: bright. The instance routines number the comet shards, set a
// stage-type zone, aim the bonus warp, give a statue its coin cluster and set
// background layers (two matching another background's parallax) and the
// day-night start, and turn a torrent to flow straight up.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s35_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_BacklightIntensity] = 1.25;
}

KWL_ROOM_CC(kwl_RoomCC_s35_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s35_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s35_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s35_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s35_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s35_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s35_6_Create) {
    self[target_Room] = Rm(a::s35b1);
    self[target_WarpBack] = Inst(137646);
}
KWL_ROOM_CC(kwl_RoomCC_s35_7_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s35_8_Create) { self[bgParallaxDepth] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s35_9_Create) {
    self[scrollSpeedX] = -0.2;
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kMatchedBackgroundA));
}
KWL_ROOM_CC(kwl_RoomCC_s35_10_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s35_11_Create) {
    self[scrollSpeedX] = -0.25;
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kMatchedBackgroundA));
}
KWL_ROOM_CC(kwl_RoomCC_s35_12_Create) { self[type] = 10; }

// Routine 13: the torrent past the twister is turned a quarter round to flow
// straight up.
KWL_ROOM_CC(kwl_RoomCC_s35_13_Create) { self[image_angle] = 90; }
