// The effects test room, xTest_Effects: a warp into bonus room 1 of stage 1
// returning beside a placed point, three bodies of water of the three water
// kinds, and a zone that makes the room an ascending stage.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the warp's players return beside.
constexpr int32_t kReturnPoint = 152372;

}  // namespace

KWL_ROOM(kwl_Room_xTest_Effects_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_xTest_Effects_0_Create) {
    self[target_Room] = Rm(a::s1b1);
    self[target_WarpBack] = Inst(kReturnPoint);
}
KWL_ROOM_CC(kwl_RoomCC_xTest_Effects_1_Create) { self[waterType] = 0; }
KWL_ROOM_CC(kwl_RoomCC_xTest_Effects_2_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_xTest_Effects_3_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_xTest_Effects_4_Create) { self[type] = 7; }
