// The bonus room of stage 61, s61b1: a two-minute bonus that runs as stage 61
// and offers a second try, with a statue that gives a moon coin and three
// stage-type zones.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s61b1_Create) {
    Call(room_Enter, 4, 120);
    global[g::stageNumber] = 61;
    global[g::isBonus_TryAgain] = 2;
}

KWL_ROOM_CC(kwl_RoomCC_s61b1_0_Create) { self[coinObject] = Obj(game::assets::oMoonCoin); }
KWL_ROOM_CC(kwl_RoomCC_s61b1_1_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s61b1_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s61b1_3_Create) { self[type] = 5; }
