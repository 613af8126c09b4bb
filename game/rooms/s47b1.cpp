// The bonus room of stage 47, s47b1: a 25-second bonus played as a Ziv.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s47b1_Create) {
    Call(room_Enter, 4, 25);
    Call(set_MountTransformation, 1, Obj(game::assets::kZiv));
}
