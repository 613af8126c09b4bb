// Stage 45, s45, played on a mount. Its instance routines make stage-type
// zones and camera stops that leave the vertical axis alone, number the five
// collectibles, lead the bonus warp into s45b1 and the secret exit into
// s45x, set the day-night start time and three background colours, and keep
// one instance out of the randomizer's reach.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return points of the bonus warp and of the secret exit.
constexpr int32_t kBonusWarpBack = 145098;
constexpr int32_t kExitWarpBack = 145207;

}  // namespace

KWL_ROOM(kwl_Room_s45_Create) {
    Call(room_Enter, 4, 0);
    Call(set_MountTransformation, 1, Obj(a::kZader));
}

KWL_ROOM_CC(kwl_RoomCC_s45_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s45_1_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s45_2_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_3_Create) { self[type] = 8; }

KWL_ROOM_CC(kwl_RoomCC_s45_4_Create) {
    self[target_Room] = Rm(a::s45b1);
    self[target_WarpBack] = Inst(kBonusWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s45_5_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s45_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_9_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s45_10_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s45_11_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s45_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_13_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s45_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_16_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s45_17_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_19_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_20_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_21_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_22_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s45_23_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s45_24_Create) {
    self[backgroundColour] = 8535825;
    self[speed_BackgroundColour] = 0.1;
    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s45_25_Create) {
    self[backgroundColour] = 14395727;
    self[speed_BackgroundColour] = 0.1;
    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s45_26_Create) {
    self[backgroundColour] = 14395727;
    self[speed_BackgroundColour] = 0.1;
    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s45_27_Create) { self[timeOfDay] = 11.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s45_28_Create) { self[canRandomize] = 0; }

KWL_ROOM_CC(kwl_RoomCC_s45_29_Create) {
    self[target_Room] = Rm(a::s45x);
    self[target_WarpBack] = Inst(kExitWarpBack);
    self[clearCheckpoint] = 1;
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s45_30_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s45_31_Create) { self[type] = 8; }
