// The fifth bonus room of stage 25, s25b5: a 60-second bonus with the stage's
// fifth comet shard, ice and hazards that hurt enemies.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s25b5_Create) {
    Call(room_Enter, 4, 60);
}

KWL_ROOM_CC(kwl_RoomCC_s25b5_0_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_1_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_2_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_3_Create) { self[damageEnemies] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_4_Create) { self[damageEnemies] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_5_Create) { self[damageEnemies] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s25b5_6_Create) { self[type] = 5; }
