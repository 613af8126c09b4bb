// The fourth bonus room of stage 25, s25b4: a 40-second bonus against the
// shadow team, with ice and the stage's fourth comet shard.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s25b4_Create) {
    Call(room_Enter, 4, 40);
    global[g::enemy_ShadowTeam] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s25b4_0_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s25b4_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s25b4_2_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s25b4_3_Create) { self[coinNumber] = 4; }
