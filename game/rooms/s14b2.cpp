// Bonus room 2 of stage 14, s14b2: a 40-second bonus whose enemy count starts
// at -1 after the placed enemies have counted themselves.
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s14b2_Create) {
    Call(room_Enter, 4, 40);
    global[g::Bonus_Enemies] = -1;
}
