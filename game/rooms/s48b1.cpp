// The bonus room of stage 48, s48b1: a 40-second bonus on the second mount,
// in dark snow, with its water.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s48b1_Create) {
    Call(room_Enter, 4, 40);
    Call(set_MountTransformation, 1, Obj(a::kRivaza));
    global[g::weather_Snow] = -20;
}

KWL_ROOM_CC(kwl_RoomCC_s48b1_0_Create) { self[waterType] = 2; }
