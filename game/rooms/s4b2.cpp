// Bonus room 2 of stage 4, s4b2: a 30-second bonus entered with stage type
// 9, with four stage-type zones and two hazards that damage enemies the
// second way.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s4b2_Create) { Call(room_Enter, 9, 30); }

KWL_ROOM_CC(kwl_RoomCC_s4b2_0_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4b2_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4b2_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4b2_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4b2_4_Create) { self[damageEnemies] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s4b2_5_Create) { self[damageEnemies] = 2; }
