// The second bonus room of stage 36, s36b2: a 15-second bonus that keeps its
// bonus collectibles active wherever they are.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

KWL_ROOM(kwl_Room_s36b2_Create) {
    Call(room_Enter, 4, 15);
    global[g::keepActive] = Obj(game::assets::oBonus_Collectible);
}
