// The stage template room, pStage: a stage with the collision debug view on,
// and five collectibles numbered 1 to 5.
#include "game/names/Names.h"

KWL_ROOM(kwl_Room_pStage_Create) {
    Call(room_Enter, 4, 0);
    global[g::option_Debug_Collision] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_pStage_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_pStage_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_pStage_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_pStage_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_pStage_4_Create) { self[coinNumber] = 5; }
