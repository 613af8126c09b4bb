// Stage 48, s48: the players ride the second mount through dark snow. The
// instance routines set the water, the comet shards, stage-type zones, the
// bonus warp, the day-night start, the warp to the secret exit and an instance
// the randomizer keeps.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s48_Create) {
    Call(room_Enter, 4, 0);
    Call(set_MountTransformation, 1, Obj(a::kRivaza));
    global[g::weather_Snow] = -20;
    global[g::weather_Wind] = 5;
}

KWL_ROOM_CC(kwl_RoomCC_s48_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s48_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s48_2_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s48_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s48_4_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s48_5_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s48_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s48_7_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s48_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s48_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s48_10_Create) {
    self[target_Room] = Rm(a::s48b1);
    self[target_WarpBack] = Inst(140999);
}
KWL_ROOM_CC(kwl_RoomCC_s48_11_Create) { self[timeOfDay] = 0.11764705882352941; }
KWL_ROOM_CC(kwl_RoomCC_s48_12_Create) {
    self[target_Room] = Rm(a::s48x);
    self[target_WarpBack] = Inst(141002);
    self[clearCheckpoint] = 1;
    self[resetTimer] = -1;
}
KWL_ROOM_CC(kwl_RoomCC_s48_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s48_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s48_15_Create) { self[canRandomize] = 0; }
