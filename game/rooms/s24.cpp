// Stage 24, s24: the forced despawn zone that sends two kinds of enemy away
// once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

// Routine 27.
KWL_EVENT(kwl_RoomCC_s24_27_Create) {
    self[target_Object][0] = Obj(a::kTrackReplacement);
    self[target_Object][1] = Obj(a::kEnemyNoSplash);
    self[forcedDespawn] = 0;
}
