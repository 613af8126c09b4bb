// The interactions test room, xTest_Interactions: a stage with the collision
// debug view on, and two statues that give out coin clusters.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_xTest_Interactions_Create) {
    Call(room_Enter, 4, 0);
    global[g::option_Debug_Collision] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_xTest_Interactions_0_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_xTest_Interactions_1_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
