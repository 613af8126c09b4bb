// Bonus room s49b1: a 60-second countdown, played on the mount of stage 49.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s49b1_Create) {
    Call(room_Enter, 4, 60);
    Call(set_MountTransformation, 1, Obj(a::kRirar));
}
