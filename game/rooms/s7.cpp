// Stage 7, s7: the forced despawn zone that sends away the placed instance
// the bucket mover takes its destination from, and then removes itself.
#include "game/rooms/RoomCode.h"

namespace {

// The placed instance that marks where the bucket mover puts the bucket.
constexpr int32_t kBucketDestination = 103358;

}  // namespace

// Routine 7.
KWL_EVENT(kwl_RoomCC_s7_7_Create) {
    self[target_Object] = Inst(kBucketDestination);
    self[selfdestruct] = 1;
}
