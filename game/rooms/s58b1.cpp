// The bonus room of stage 58, s58b1: a 40-second bonus with an easterly wind,
// a stage-type zone and a background layer with its own picture.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s58b1_Create) {
    Call(room_Enter, 4, 40);
    global[g::weather_Wind] = 50;
}

KWL_ROOM_CC(kwl_RoomCC_s58b1_0_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s58b1_1_Create) {
    self[bgBacklight] = 0.5;
    self[sprite_index] = Spr(a::kSpriteBonusBackdrop);
}
