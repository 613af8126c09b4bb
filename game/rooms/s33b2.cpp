// The second bonus room of stage 33, s33b2: a 40-second bonus that keeps its
// colliding enemies active, with gusts.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s33b2_Create) {
    Call(room_Enter, 4, 40);
    global[g::keepActive] = Obj(a::pEnemy_1_Collision);
}

KWL_ROOM_CC(kwl_RoomCC_s33b2_0_Create) { self[everythingIsGust] = 1; }
