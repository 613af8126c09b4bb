// Room s92: forced despawn zones. Two act on a pair of placed instances, one
// sending them away, the other sending them away and straight back; two
// more send every ekkobra away and back.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace {

constexpr int32_t kFirstPaired = 115411;
constexpr int32_t kSecondPaired = 115408;

void Pair(kwl::Frame& f) {
    f.self[target_Object][1] = Inst(kSecondPaired);
    f.self[target_Object][0] = Inst(kFirstPaired);
}

void EkkobraZone(kwl::Frame& f) {
    f.self[target_Object] = Obj(game::assets::oEkkobra);
    f.self[forcedRespawn] = 1;
}

}  // namespace

// Routine 0.
KWL_EVENT(kwl_RoomCC_s92_0_Create) { Pair(*this); }

// Routine 1.
KWL_EVENT(kwl_RoomCC_s92_1_Create) {
    Pair(*this);
    self[forcedRespawn] = 1;
}

// Routines 7 and 11.
KWL_EVENT(kwl_RoomCC_s92_7_Create) { EkkobraZone(*this); }
KWL_EVENT(kwl_RoomCC_s92_11_Create) { EkkobraZone(*this); }
