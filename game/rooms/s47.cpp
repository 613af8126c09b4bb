// Stage 47, s47. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown, puts the players on
// the mount Ziv and sets a light fog. The instance routines number its comet
// shards, set stage-type zones, a bonus warp and a room warp that clears the
// checkpoint, two background layers' drift, a slow day-night cycle, two
// weather zones that move the time of day and the sky and stay after doing
// so, and a return point the randomizer leaves alone.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the warps send the players back to.
constexpr int32_t kBackFromBonus = 120002;
constexpr int32_t kBackFromNext = 120038;
// The mount transformation the room plays in.
constexpr double kMounted = 1;
// The skies of the two weather zones (red in the low byte) and the times of
// day they move to.
constexpr double kDarkSky = 9070418, kDaySky = 3808542;
constexpr double kLateTime = 8.0 / 17, kDayTime = 15.0 / 34;

}  // namespace

KWL_ROOM(kwl_Room_s47_Create) {
    Call(room_Enter, 4, 0);
    Call(set_MountTransformation, kMounted, Obj(a::kZiv));
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s47_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s47_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s47_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s47_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s47_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s47_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s47_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s47_7_Create) { Warp(*this, a::s47b1, kBackFromBonus); }
KWL_ROOM_CC(kwl_RoomCC_s47_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s47_9_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s47_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s47_11_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s47_12_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s47_13_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s47_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s47_15_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s47_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s47_17_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s47_18_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s47_19_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s47_20_Create) { self[scrollSpeedX] = 0.3; }
KWL_ROOM_CC(kwl_RoomCC_s47_21_Create) { self[scrollSpeedX] = -0.3; }

// Routine 22: the day starts at 15/34 and moves at 0.08 of its usual rate.
KWL_ROOM_CC(kwl_RoomCC_s47_22_Create) {
    self[timeOfDay] = kDayTime;
    self[timeSpeed] *= 0.08;
}

// Routines 23 and 24: the sky darkens towards evening and clears again, both
// easing ten times slower than the zone's own speeds.
KWL_ROOM_CC(kwl_RoomCC_s47_23_Create) {
    self[newTime] = kLateTime;
    self[backgroundColour] = kDarkSky;
    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 30;
    self[speed_Darkness] *= 0.1;
    self[dontDestroy] = 1;
    self[spotlight] = 2;
}

KWL_ROOM_CC(kwl_RoomCC_s47_24_Create) {
    self[newTime] = kDayTime;
    self[backgroundColour] = kDaySky;
    self[backlightIntensity] = 1;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 0;
    self[speed_Darkness] *= 0.1;
    self[spotlight] = 0;
    self[dontDestroy] = 1;
}

// Routine 25: the warp into the next room clears the checkpoint.
KWL_ROOM_CC(kwl_RoomCC_s47_25_Create) {
    Warp(*this, a::s47x, kBackFromNext);
    self[clearCheckpoint] = 1;
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s47_26_Create) { self[canRandomize] = 0; }
