// The secret-exit room of stage 37, s37x. Its instance routine makes the
// helper trophy lead to the first map.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s37x_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s37x_0_Create) { self[target_Room] = Rm(a::w1); }
