// Minigame 2's stage, s92: entered as an ordinary stage (its layout decides
// whether it runs across or up) under minigame mode 2, which starts the room
// again when another mode was on; then thick fog and a strong wind from the
// right. Forced despawn zones: two act on a pair of placed instances, one
// sending them away, the other sending them away and straight back; four more
// act on every ekkobra, two of them sending it away and back, two only
// sending it away. The rest are stage-type zones and a day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr int32_t kFirstPaired = 115411;
constexpr int32_t kSecondPaired = 115408;

// The second element first, so a new array takes both places at once.
void Pair(kwl::Frame& f) {
    f.self[target_Object][1] = Inst(kSecondPaired);
    f.self[target_Object][0] = Inst(kFirstPaired);
}

// A zone on every ekkobra; without the respawn it keeps the create event's
// flag and only sends them away.
void EkkobraZone(kwl::Frame& f) { f.self[target_Object] = Obj(a::oEkkobra); }
void EkkobraRespawnZone(kwl::Frame& f) {
    EkkobraZone(f);
    f.self[forcedRespawn] = 1;
}

}  // namespace

KWL_ROOM(kwl_Room_s92_Create) {
    Call(room_Enter, 4, 0);
    Call(minigame_Set, 2);
    global[g::weather_Fog] = 80;
    global[g::weather_Wind] = -50;
}

KWL_ROOM_CC(kwl_RoomCC_s92_0_Create) { Pair(*this); }
KWL_ROOM_CC(kwl_RoomCC_s92_1_Create) {
    Pair(*this);
    self[forcedRespawn] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s92_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s92_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s92_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s92_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s92_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s92_7_Create) { EkkobraRespawnZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s92_8_Create) { EkkobraZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s92_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s92_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s92_11_Create) { EkkobraRespawnZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s92_12_Create) { EkkobraZone(*this); }
// Routine 13: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s92_13_Create) { self[timeOfDay] = 23.0 / 34; }
