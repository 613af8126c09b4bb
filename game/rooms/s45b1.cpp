// Bonus room s45b1: a 20-second countdown, played on the mount of stage 45.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s45b1_Create) {
    Call(room_Enter, 4, 20);
    Call(set_MountTransformation, 1, Obj(a::kZader));
}
