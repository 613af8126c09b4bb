// Stage 42, s42: the forced despawn zone that sends the room's cannon riders
// away once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

// Routine 12.
KWL_EVENT(kwl_RoomCC_s42_12_Create) {
    self[target_Object] = Obj(game::assets::kCannonRider);
    self[forcedDespawn] = 0;
}
