// Stage 33, s33: its gust marker keeps the wind gusting through the room,
// and two forced despawn zones send its chosen jumpers away once they are
// out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace {

void JumperZone(kwl::Frame& f) {
    f.self[target_Object] = Obj(game::assets::kChosenJumperB);
    f.self[forcedDespawn] = 0;
}

}  // namespace

// Routine 0.
KWL_EVENT(kwl_RoomCC_s33_0_Create) { self[everythingIsGust] = 1; }

// Routines 17 and 20.
KWL_EVENT(kwl_RoomCC_s33_17_Create) { JumperZone(*this); }
KWL_EVENT(kwl_RoomCC_s33_20_Create) { JumperZone(*this); }
