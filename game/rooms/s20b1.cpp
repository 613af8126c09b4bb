// The first bonus room of stage 20, s20b1: a 25-second bonus under drifting
// snow, its background layers set as in the stage.
#include "game/rooms/RoomCode.h"

namespace {

// The two snow drifts in front of everything, barely visible.
void Drift(kwl::Frame& f, double speedX, double speedY) {
    f.self[image_alpha] = 0.025;
    f.self[bgParallaxDepth] = 0;
    f.self[bgBacklight] = 0.6;
    f.self[scrollSpeedX] = speedX;
    f.self[scrollSpeedY] = speedY;
}

}  // namespace

KWL_ROOM(kwl_Room_s20b1_Create) { Call(room_Enter, 4, 25); }

KWL_ROOM_CC(kwl_RoomCC_s20b1_0_Create) { self[scrollSpeedX] = -1.3; }
KWL_ROOM_CC(kwl_RoomCC_s20b1_1_Create) { Drift(*this, -1, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s20b1_2_Create) { Drift(*this, -1.25, -0.45); }
