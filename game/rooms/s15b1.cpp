// Stage 15's first bonus room, s15b1: the room routine enters it as a bonus
// room with a countdown of 60; the instance routines set a parallax layer's
// depth and make two alter markers that act on the walker ahead of the
// start: one turns its speed round, the other sends it on the way it faces
// at twice its speed.
#include "game/rooms/RoomCode.h"

namespace {

// The placed walker both alter markers act on.
constexpr int32_t kTurnedWalker = 126501;

}  // namespace

KWL_ROOM(kwl_Room_s15b1_Create) { Call(room_Enter, 4, 60); }

KWL_ROOM_CC(kwl_RoomCC_s15b1_0_Create) { self[bgParallaxDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s15b1_1_Create) {
    self[target_Object] = Inst(kTurnedWalker);
    self[action] = "INVERT"_s;
    self[move_Speed] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s15b1_2_Create) {
    self[target_Object] = Inst(kTurnedWalker);
    self[action] = "DIRECTION"_s;
    self[move_Speed] = 2;
}
