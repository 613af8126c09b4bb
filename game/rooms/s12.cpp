// Stage 12, s12: the forced despawn zone that sends the room's breaking shots
// away once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

// Routine 26.
KWL_EVENT(kwl_RoomCC_s12_26_Create) {
    self[target_Object] = Obj(game::assets::kBreakingShot);
    self[forcedDespawn] = 0;
}
