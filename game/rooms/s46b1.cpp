// The bonus room of stage 46, s46b1: a 25-second bonus on the first mount,
// with a stage-type zone.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s46b1_Create) {
    Call(room_Enter, 4, 25);
    Call(set_MountTransformation, 1, Obj(a::oVorido));
}

KWL_ROOM_CC(kwl_RoomCC_s46b1_0_Create) { self[type] = 7; }
