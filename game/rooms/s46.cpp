// Stage 46, s46: the players ride the first mount against a westerly wind.
// The instance routines number the comet shards, set two conveyors, the bonus
// warp, the warp to the secret exit, stage-type zones, the day-night start and
// an instance the randomizer keeps.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s46_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -40;
    Call(set_MountTransformation, 1, Obj(a::oVorido));
}

KWL_ROOM_CC(kwl_RoomCC_s46_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s46_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s46_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s46_3_Create) { self[scrollSpeed] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s46_4_Create) { self[scrollSpeed] = 4.25; }
KWL_ROOM_CC(kwl_RoomCC_s46_5_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s46_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s46_7_Create) {
    self[target_Room] = Rm(a::s46b1);
    self[target_WarpBack] = Inst(140531);
}
KWL_ROOM_CC(kwl_RoomCC_s46_8_Create) {
    self[target_Room] = Rm(a::s46x);
    self[target_WarpBack] = Inst(140556);
    self[clearCheckpoint] = 1;
    self[resetTimer] = -1;
}
KWL_ROOM_CC(kwl_RoomCC_s46_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s46_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s46_11_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s46_12_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s46_13_Create) { self[timeOfDay] = 0.6764705882352942; }
KWL_ROOM_CC(kwl_RoomCC_s46_14_Create) { self[canRandomize] = 0; }
