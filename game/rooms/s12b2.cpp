// Stage 12's second bonus room, s12b2: the room routine enters it as a bonus
// room with a countdown of 60 and keeps the room's solids active; the
// instance routine makes a stage-type zone.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s12b2_Create) {
    Call(room_Enter, 4, 60);
    global[g::keepActive] = Obj(a::kSolidFamily);
}

KWL_ROOM_CC(kwl_RoomCC_s12b2_0_Create) { self[type] = 10; }
