// The bonus room of stage 35, s35b1: a 25-second bonus with three hazards
// that spare enemies.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s35b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s35b1_0_Create) { self[damageEnemies] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s35b1_1_Create) { self[damageEnemies] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s35b1_2_Create) { self[damageEnemies] = 0; }
