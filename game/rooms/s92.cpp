// Minigame 2's stage, s92: entered as an ordinary stage (its layout decides
// whether it runs across or up) under minigame mode 2, which starts the room
// again when another mode was on; then thick fog and a strong wind from the
// right. Forced despawn zones: two act on a pair of placed instances, one
// sending them away, the other sending them away and straight back; two more
// send every ekkobra away and back. Two spawners release stingrays; the rest
// are stage-type zones and a day-night start time.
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

void EkkobraZone(kwl::Frame& f) {
    f.self[target_Object] = Obj(a::oEkkobra);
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
KWL_ROOM_CC(kwl_RoomCC_s92_7_Create) { EkkobraZone(*this); }
// Routines 8 and 12: spawners of stingrays, one of each group, rising 200
// to the right of them, ahead of the runner.
KWL_ROOM_CC(kwl_RoomCC_s92_8_Create) { Spawner(*this, kGroup2, self[x] + 200); }
KWL_ROOM_CC(kwl_RoomCC_s92_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s92_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s92_11_Create) { EkkobraZone(*this); }
KWL_ROOM_CC(kwl_RoomCC_s92_12_Create) { Spawner(*this, kGroup1, self[x] + 200); }
// Routine 13: the day-night cycle starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s92_13_Create) { self[timeOfDay] = 23.0 / 34; }
