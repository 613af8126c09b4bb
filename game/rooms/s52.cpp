// Stage 52, s52: a snowy stage. Its instance routines number the five
// collectibles, lead the bonus warp into s52b1 and the secret exit into s52x,
// set two attack pillars moving, make a stage-type zone, set up a statue that
// gives a coin cluster, a background layer that follows another object's
// layer, and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return point of the bonus warp.
constexpr int32_t kBonusWarpBack = 147664;

}  // namespace

KWL_ROOM(kwl_Room_s52_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s52_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s52_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s52_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s52_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s52_4_Create) { self[coinNumber] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s52_5_Create) {
    self[target_Room] = Rm(a::s52b1);
    self[target_WarpBack] = Inst(kBonusWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s52_6_Create) { self[isMoving_Set] = 54; }
KWL_ROOM_CC(kwl_RoomCC_s52_7_Create) { self[isMoving_Set] = 54; }
KWL_ROOM_CC(kwl_RoomCC_s52_8_Create) { self[type] = 7; }

KWL_ROOM_CC(kwl_RoomCC_s52_9_Create) {
    self[target_Room] = Rm(a::s52x);
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s52_10_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }

KWL_ROOM_CC(kwl_RoomCC_s52_11_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kFollowedLayerB));
    self[scrollSpeedX] = -0.075;
    self[scrollSpeedY] = 0.02;
}

KWL_ROOM_CC(kwl_RoomCC_s52_12_Create) { self[timeOfDay] = 10.0 / 17; }
