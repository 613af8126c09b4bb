// Stage 5, s5: entered as an ordinary stage (its layout decides whether it
// runs across or up), then darkened. The instance routines make their
// instances bonus warps, stage-type zones, psychic enemies with a shorter
// platform timer, numbered comet shards, a day-night start time, a weather
// zone that can act again, a droplet emitter that drops dirt and a background
// layer drifting left.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 102744;
constexpr int32_t kBackFromBonus2 = 102745;
constexpr int32_t kBackFromBonus3 = 102746;
// How long a hit on a psychic enemy keeps the psychic platforms moving.
constexpr double kPsychicTime = 600;

}  // namespace

KWL_ROOM(kwl_Room_s5_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Darkness] = 50;
}

// Routine 0: the day-night cycle starts at 5/17.
KWL_ROOM_CC(kwl_RoomCC_s5_0_Create) { self[timeOfDay] = 5.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s5_1_Create) {
    self[type] = 6;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s5_2_Create) {
    self[type] = 5;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s5_3_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5_4_Create) { self[type] = "DIRT"_s; }
KWL_ROOM_CC(kwl_RoomCC_s5_5_Create) {
    self[speed_Darkness] = 1;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s5_6_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s5_7_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s5_8_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s5_9_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s5_10_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5_11_Create) { Warp(*this, a::s5b3, kBackFromBonus3); }
KWL_ROOM_CC(kwl_RoomCC_s5_12_Create) { Warp(*this, a::s5b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s5_13_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5_14_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5_15_Create) { Warp(*this, a::s5b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s5_16_Create) { self[psychicTimer] = kPsychicTime; }
KWL_ROOM_CC(kwl_RoomCC_s5_17_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s5_18_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s5_19_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s5_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s5_21_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s5_22_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s5_23_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s5_24_Create) { self[scrollSpeedX] = -0.2; }
