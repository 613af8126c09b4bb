// Stage 49, s49, played on a mount. Its instance routines make stage-type
// zones and a water body, number the five collectibles, lead the bonus warp
// into s49b1 and the secret exit into s49x, set the day-night start time and
// a background colour, draw seven layers see-through, and keep one instance
// out of the randomizer's reach.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The return points of the bonus warp and of the secret exit.
constexpr int32_t kBonusWarpBack = 145881;
constexpr int32_t kExitWarpBack = 145906;

}  // namespace

KWL_ROOM(kwl_Room_s49_Create) {
    Call(room_Enter, 4, 0);
    Call(set_MountTransformation, 1, Obj(a::kRirar));
}

KWL_ROOM_CC(kwl_RoomCC_s49_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s49_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s49_2_Create) { self[coinNumber] = 4; }

KWL_ROOM_CC(kwl_RoomCC_s49_3_Create) {
    self[target_Room] = Rm(a::s49b1);
    self[target_WarpBack] = Inst(kBonusWarpBack);
}

KWL_ROOM_CC(kwl_RoomCC_s49_4_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s49_5_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s49_6_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s49_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s49_9_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_11_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s49_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s49_13_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s49_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_15_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_16_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_17_Create) { self[timeOfDay] = 2.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s49_18_Create) { self[backgroundColour] = 7763681; }
KWL_ROOM_CC(kwl_RoomCC_s49_19_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_20_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_21_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_22_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_23_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_24_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_25_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s49_26_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s49_27_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s49_28_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s49_29_Create) { self[canRandomize] = 0; }

KWL_ROOM_CC(kwl_RoomCC_s49_30_Create) {
    self[target_Room] = Rm(a::s49x);
    self[target_WarpBack] = Inst(kExitWarpBack);
    self[clearCheckpoint] = 1;
    self[resetTimer] = -1;
}
