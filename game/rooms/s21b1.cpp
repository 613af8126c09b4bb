// The bonus room of stage 21, s21b1: a 40-second bonus whose comet shard is
// the stage's third.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s21b1_Create) { Call(room_Enter, 4, 40); }

KWL_ROOM_CC(kwl_RoomCC_s21b1_0_Create) { self[coinNumber] = 3; }
