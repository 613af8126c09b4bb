// Stage 16, s16: the forced despawn zone that sends the room's breaking
// shooters away once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

// Routine 32.
KWL_EVENT(kwl_RoomCC_s16_32_Create) {
    self[target_Object] = Obj(game::assets::kBreakingShooterB);
    self[forcedDespawn] = 0;
}
