// Stage 4, s4: the forced despawn zone that holds two placed instances until
// they come into view.
#include "game/rooms/RoomCode.h"

namespace {

constexpr int32_t kFirstHeld = 113041;
constexpr int32_t kSecondHeld = 113040;
// Frames of the wait each target is given.
constexpr double kWait = 15;

}  // namespace

// Routine 6.
KWL_EVENT(kwl_RoomCC_s4_6_Create) {
    self[target_Object][1] = Inst(kSecondHeld);
    self[target_Object][0] = Inst(kFirstHeld);
    self[target_Wait] = kWait;
}
