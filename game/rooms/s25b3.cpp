// The third bonus room of stage 25, s25b3: a 60-second bonus with the stage's
// third comet shard and stage-type zones.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s25b3_Create) {
    Call(room_Enter, 4, 60);
}

KWL_ROOM_CC(kwl_RoomCC_s25b3_0_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s25b3_1_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s25b3_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s25b3_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25b3_4_Create) { self[type] = 8; }
