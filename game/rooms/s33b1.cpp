// The first bonus room of stage 33, s33b1: a 25-second bonus with gusts and a
// button prompt shown while its condition's enemy is around.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s33b1_Create) {
    Call(room_Enter, 4, 25);
}

KWL_ROOM_CC(kwl_RoomCC_s33b1_0_Create) { self[everythingIsGust] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s33b1_1_Create) {
    self[buttonPrompt] = 159;
    self[condition] = Obj(a::kZiv);
    self[offset_Y] = 10;
    self[offset_X] = 9;
    self[collisionClear_Window] = 1;
    self[collisionClear] = self[collisionClear_Window];
}
