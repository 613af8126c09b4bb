// Stage 8, s8: the forced despawn zone that destroys one placed instance and
// then removes itself.
#include "game/rooms/RoomCode.h"

namespace {

constexpr int32_t kRemoved = 104069;

}  // namespace

// Routine 1.
KWL_EVENT(kwl_RoomCC_s8_1_Create) {
    self[target_Object] = Inst(kRemoved);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
