// The instance routines several rooms share.
#include "game/rooms/RoomCode.h"

namespace roomcode {

void SwayingLayer::Run() {
    self[sinOffset] = self[x] + Call(fn::irandom_range, 1, 600);
    self[sinHeight] = Call(fn::irandom_range, 25, 32);
    self[speed_H] = Call(fn::irandom_range, 3, 5) * 0.1;
    self[customScroll] = 1;
}

}  // namespace roomcode
