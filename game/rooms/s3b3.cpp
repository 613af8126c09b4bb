// Bonus room 3 of stage 3, s3b3: a 60-second bonus whose day-night cycle
// starts at 5/17.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s3b3_Create) { Call(room_Enter, 4, 60); }

KWL_ROOM_CC(kwl_RoomCC_s3b3_0_Create) { self[timeOfDay] = 0.29411764705882354; }
