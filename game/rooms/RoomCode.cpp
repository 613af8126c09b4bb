// The instance routines several rooms share.
#include "game/rooms/RoomCode.h"

namespace roomcode {

void SwayingLayer::Run() {
    Lines();
    self[sinOffset] = self[x] + IRandomRange(1, 600);
    self[sinHeight] = IRandomRange(25, 32);
    self[speed_H] = IRandomRange(3, 5) * 0.1;
    self[customScroll] = 1;
}

}  // namespace roomcode
