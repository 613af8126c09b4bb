// Stage 22, s22. The room routine enters the room as an ordinary stage. The
// instance routines number the stage's comet shards (the fourth held by a
// statue that only a Vorido rider redeems), send three bonus warps to s22b2,
// s22b3 and s22b1, set the weather zones that darken the caves and light
// them again (their rates of change scaled, not set), stage-type zones, the
// backlight of the background layers, the day's start and how fast it turns,
// and two layers' scroll speeds.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus2 = 130752;
constexpr int32_t kBackFromBonus3 = 130739;
constexpr int32_t kBackFromBonus1 = 130767;
// The sky colour of the caves (0xBBGGRR).
constexpr double kCaveSky = 9070418;

// A zone that takes the darkness off at a tenth of its own rate.
void Light(kwl::Frame& f) {
    f.self[darkness] = 0;
    f.self[speed_Darkness] *= 0.1;
    f.self[spotlight] = 0;
    f.self[dontDestroy] = 1;
}

}  // namespace

KWL_ROOM(kwl_Room_s22_Create) { Call(room_Enter, 4, 0); }

// Routines 0 to 2 and 5: the comet shards 2, 3, 5 and 1.
KWL_ROOM_CC(kwl_RoomCC_s22_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s22_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s22_2_Create) { self[coinNumber] = 5; }
// Routine 3: the statue that gives the fourth comet shard to a Vorido rider.
KWL_ROOM_CC(kwl_RoomCC_s22_3_Create) {
    self[coinObject] = Obj(a::oCometShard);
    self[coinNumber] = 4;
    self[redeemMount] = Obj(a::oVorido);
}
KWL_ROOM_CC(kwl_RoomCC_s22_4_Create) { Warp(*this, a::s22b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s22_5_Create) { self[coinNumber] = 1; }

// Routines 6 to 8: into the caves' darkness in two steps, and out again.
KWL_ROOM_CC(kwl_RoomCC_s22_6_Create) {
    self[newTime] = 0.5;
    self[backgroundColour] = kCaveSky;
    self[backlightIntensity] = 1.75;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 60;
    self[speed_Darkness] *= 0.1;
    self[spotlight] = 2;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s22_7_Create) {
    self[newTime] = 8.0 / 17;
    self[backgroundColour] = kCaveSky;
    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 30;
    self[speed_Darkness] *= 0.1;
    self[dontDestroy] = 1;
    self[spotlight] = 2;
}
KWL_ROOM_CC(kwl_RoomCC_s22_8_Create) {
    self[newTime] = 15.0 / 34;
    Light(*this);
}

// Routines 9 to 17: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s22_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s22_10_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s22_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s22_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s22_13_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s22_14_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s22_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s22_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s22_17_Create) { self[type] = 8; }
// Routine 18: a lit warp that carries a cloud coin.
KWL_ROOM_CC(kwl_RoomCC_s22_18_Create) {
    Warp(*this, a::s22b3, kBackFromBonus3);
    self[drawSpotlight] = 1;
    self[hasCoin] = Obj(a::oCloudCoin);
}
KWL_ROOM_CC(kwl_RoomCC_s22_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s22_20_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s22_21_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s22_22_Create) { Light(*this); }
KWL_ROOM_CC(kwl_RoomCC_s22_23_Create) {
    self[darkness] = 30;
    self[speed_Darkness] *= 0.1;
    self[dontDestroy] = 1;
    self[spotlight] = 2;
}

// Routines 24 to 29: fully lit background layers, two shown half-way
// through their frames.
KWL_ROOM_CC(kwl_RoomCC_s22_24_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s22_25_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s22_26_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s22_27_Create) {
    self[image_index] = 0.5;
    self[bgBacklight] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s22_28_Create) {
    self[image_index] = 0.5;
    self[bgBacklight] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s22_29_Create) { self[bgBacklight] = 1; }
// Routine 30: the day starts at 15/34 and turns at 0.08 of the usual rate.
KWL_ROOM_CC(kwl_RoomCC_s22_30_Create) {
    self[timeOfDay] = 15.0 / 34;
    self[timeSpeed] *= 0.08;
}
KWL_ROOM_CC(kwl_RoomCC_s22_31_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s22_32_Create) { Warp(*this, a::s22b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s22_33_Create) { self[scrollSpeedX] = 0.3; }
KWL_ROOM_CC(kwl_RoomCC_s22_34_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s22_35_Create) { self[type] = 10; }
