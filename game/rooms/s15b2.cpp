// Stage 15's second bonus room, s15b2: the room routine enters it as a bonus
// room with a countdown of 40; the instance routines set a parallax layer's
// depth and put the alter marker ahead of the start in enemy mode, so that
// the walker coming into it walks on at twice its speed; a second marker in
// enemy mode, further on, turns round the speed of the walker coming into it.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s15b2_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s15b2_0_Create) { self[bgParallaxDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s15b2_1_Create) {
    self[enemyActivated] = 1;
    self[action] = "SET"_s;
    self[move_Speed] = 3;
}
KWL_ROOM_CC(kwl_RoomCC_s15b2_2_Create) {
    self[enemyActivated] = 1;
    self[action] = "INVERT"_s;
    self[move_Speed] = 1;
}
