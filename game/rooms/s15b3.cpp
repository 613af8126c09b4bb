// Stage 15's third bonus room, s15b3. The room routine enters it as a bonus
// room with a countdown of 35. The instance routines make an alter marker
// that sets the speed of one placed instance and moves it to where that
// instance stands as the room starts, keep another alter marker's target
// from snapping, make stage-type zones and set a parallax layer's depth.
#include "game/rooms/RoomCode.h"

namespace {

// The placed instance the alter marker of routine 0 acts on.
constexpr int32_t kAltered = 126401;

}  // namespace

KWL_ROOM(kwl_Room_s15b3_Create) { Call(room_Enter, 4, 35); }

// The position is copied once: the marker keeps where its target stood.
KWL_ROOM_CC(kwl_RoomCC_s15b3_0_Create) {
    self[target_Object] = Inst(kAltered);
    self[action] = "SET"_s;
    Val atX = Of(Inst(kAltered))[x];
    self[xx] = atX;
    Val atY = Of(Inst(kAltered))[y];
    self[yy] = atY;
    self[move_Speed] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s15b3_1_Create) { self[noSnap] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s15b3_2_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s15b3_3_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15b3_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s15b3_5_Create) { self[bgParallaxDepth] = 1; }
