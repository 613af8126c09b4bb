// Room s52x, the secret exit of stage 52: a warp back to s52 and the
// day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s52x_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s52x_0_Create) {
    self[target_Room] = Rm(a::s52);
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s52x_1_Create) { self[timeOfDay] = 19.0 / 34; }
