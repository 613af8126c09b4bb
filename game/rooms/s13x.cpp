// Stage 13's secret-exit room, s13x: the room routine enters it as an
// ordinary stage; the instance routines set the depth and vertical scroll of
// the parallax layers and the day-night start time.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s13x_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s13x_0_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s13x_1_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s13x_2_Create) { self[scrollSpeedY] = 0.05; }
KWL_ROOM_CC(kwl_RoomCC_s13x_3_Create) { self[timeOfDay] = 23.0 / 34; }
