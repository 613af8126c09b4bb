// Minigame 3's stage, s93: entered as an ordinary stage (its layout decides
// whether it runs across or up) under minigame mode 3, which starts the room
// again when another mode was on. Its ice settings turn the room's ice on;
// the other instance routines make a stage-type zone, set a day-night start
// time and put two background layers at one parallax depth, the second on
// its sprite's second frame.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s93_Create) {
    Call(room_Enter, 4, 0);
    Call(minigame_Set, 3);
}

KWL_ROOM_CC(kwl_RoomCC_s93_0_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s93_1_Create) { self[everythingIsIce] = 1; }
// Routine 2: the day-night cycle starts at 19/34.
KWL_ROOM_CC(kwl_RoomCC_s93_2_Create) { self[timeOfDay] = 19.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s93_3_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s93_4_Create) {
    self[bgParallaxDepth] = 6;
    self[image_index] = 0.5;
}
