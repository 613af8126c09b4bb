// Stage 23, s23: two forced despawn zones, each sending the instances of
// one enemy kind away once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

// Routine 16: the stacking jumpers.
KWL_EVENT(kwl_RoomCC_s23_16_Create) {
    self[target_Object] = Obj(a::kStackingJumper);
    self[forcedDespawn] = 0;
}

// Routine 32.
KWL_EVENT(kwl_RoomCC_s23_32_Create) {
    self[target_Object] = Obj(a::kNoBonusC);
    self[forcedDespawn] = 0;
}
