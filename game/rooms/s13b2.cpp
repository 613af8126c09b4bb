// Stage 13's second bonus room, s13b2: the room routine enters it with stage
// type 7 and a bonus countdown of 40; the instance routines make stage-type
// zones and set a background layer's vertical scroll.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s13b2_Create) { Call(room_Enter, 7, 40); }

KWL_ROOM_CC(kwl_RoomCC_s13b2_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_2_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_4_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_5_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13b2_8_Create) { self[scrollSpeedY] = 0.05; }
