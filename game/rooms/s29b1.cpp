// Bonus room 1 of stage 29, s29b1: a 40-second bonus with the stage's water, a
// stage-type zone and a background layer at depth 1.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s29b1_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s29b1_0_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s29b1_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s29b1_2_Create) { self[bgParallaxDepth] = 1; }
