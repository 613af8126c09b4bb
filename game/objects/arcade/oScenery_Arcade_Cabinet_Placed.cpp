// The creation code of the arcade room's five placed cabinets: each gives its
// cabinet its minigame, after the cabinet's create event.
#include "game/rooms/RoomCode.h"

KWL_EVENT(kwl_RoomCC_m0_0_Create) { self[minigame] = 1; }
KWL_EVENT(kwl_RoomCC_m0_1_Create) { self[minigame] = 2; }
KWL_EVENT(kwl_RoomCC_m0_2_Create) { self[minigame] = 3; }
KWL_EVENT(kwl_RoomCC_m0_3_Create) { self[minigame] = 4; }
KWL_EVENT(kwl_RoomCC_m0_4_Create) { self[minigame] = 5; }
