// Room s21: its three music zones, one for each music action.
#include "game/rooms/RoomCode.h"

// Routines 1 to 3.
KWL_EVENT(kwl_RoomCC_s21_1_Create) { self[scene] = 1; }
KWL_EVENT(kwl_RoomCC_s21_2_Create) { self[scene] = 2; }
KWL_EVENT(kwl_RoomCC_s21_3_Create) { self[scene] = 3; }
