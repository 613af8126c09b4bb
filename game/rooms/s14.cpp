// Stage 14, s14: the two forced despawn zones that mark every stingray the
// spawners have released to destroy itself, each zone then removing itself.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace {

void StingrayZone(kwl::Frame& f) {
    f.self[target_Object] = Obj(game::assets::oRaybow);
    f.self[target_Selfdestruct] = 1;
    f.self[selfdestruct] = 1;
}

}  // namespace

// Routines 5 and 8.
KWL_EVENT(kwl_RoomCC_s14_5_Create) { StingrayZone(*this); }
KWL_EVENT(kwl_RoomCC_s14_8_Create) { StingrayZone(*this); }
