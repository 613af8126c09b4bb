// Stage 21, s21. The room routine enters the room as an ordinary stage. The
// instance routines number the stage's comet shards, set stage-type zones, a
// bonus warp to s21b1 that starts shut and carries a comet shard, the depth,
// backlight and scroll speeds of the background layers, three weather zones
// (two of which scale their rates of change), the day's start, a coin
// holder's coin, instances that ignore the players, and the room's three
// music zones, one for each music action.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 131561;
// The sky colours of the weather zones (0xBBGGRR).
constexpr double kDuskSky = 13138502, kStormSky = 5705892, kNightSky = 6704188;

// A lit layer in front of the players, drifting up or down.
void RisingLayer(kwl::Frame& f, double speedY) {
    f.self[bgParallaxDepth] = -2;
    f.self[bgBacklight] = 1;
    f.self[scrollSpeedY] = speedY;
}
// A lit layer in front of the players, sliding sideways.
void SlidingLayer(kwl::Frame& f, double speedX) {
    f.self[bgParallaxDepth] = -2;
    f.self[bgBacklight] = 1;
    f.self[scrollSpeedX] = speedX;
}

}  // namespace

KWL_ROOM(kwl_Room_s21_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s21_0_Create) { self[ignoreMoth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_1_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_2_Create) { self[type] = 10; }
// Routine 3: the bonus warp, shut until the stage's event opens it.
KWL_ROOM_CC(kwl_RoomCC_s21_3_Create) {
    self[target_Room] = Rm(a::s21b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 3;
    self[isActive] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s21_4_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s21_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s21_6_Create) { RisingLayer(*this, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s21_7_Create) { RisingLayer(*this, -0.25); }
KWL_ROOM_CC(kwl_RoomCC_s21_8_Create) { SlidingLayer(*this, -1.75); }
KWL_ROOM_CC(kwl_RoomCC_s21_9_Create) { SlidingLayer(*this, -2); }
KWL_ROOM_CC(kwl_RoomCC_s21_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s21_11_Create) { RisingLayer(*this, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s21_12_Create) { RisingLayer(*this, -0.25); }
// Routine 13: dusk with a strong wind from the right.
KWL_ROOM_CC(kwl_RoomCC_s21_13_Create) {
    self[newTime] = 23.0 / 34;
    self[backgroundColour] = kDuskSky;
    self[wind] = -50;
}
KWL_ROOM_CC(kwl_RoomCC_s21_14_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedX] = -1.25;
}
KWL_ROOM_CC(kwl_RoomCC_s21_15_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedX] = -0.65;
}
KWL_ROOM_CC(kwl_RoomCC_s21_16_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedX] = -0.25;
}
// Routine 17: a storm sky, reached three times as fast as the zone's own rate.
KWL_ROOM_CC(kwl_RoomCC_s21_17_Create) {
    self[backgroundColour] = kStormSky;
    self[speed_BackgroundColour] *= 3;
}
KWL_ROOM_CC(kwl_RoomCC_s21_18_Create) { RisingLayer(*this, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s21_19_Create) { RisingLayer(*this, -0.25); }
KWL_ROOM_CC(kwl_RoomCC_s21_20_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s21_21_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s21_22_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s21_23_Create) { RisingLayer(*this, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s21_24_Create) { RisingLayer(*this, -0.25); }
// Routine 25: the day starts at 13/34.
KWL_ROOM_CC(kwl_RoomCC_s21_25_Create) { self[timeOfDay] = 13.0 / 34; }
// Routines 26 to 29 set nothing any event reads.
KWL_ROOM_CC(kwl_RoomCC_s21_26_Create) {}
KWL_ROOM_CC(kwl_RoomCC_s21_27_Create) {}
KWL_ROOM_CC(kwl_RoomCC_s21_28_Create) {}
KWL_ROOM_CC(kwl_RoomCC_s21_29_Create) {}
// Routine 30: a shard outside the stage's five numbered ones.
KWL_ROOM_CC(kwl_RoomCC_s21_30_Create) { self[coinNumber] = 20; }
// Routine 31: night with wind and snow, the zone's rates of change scaled.
KWL_ROOM_CC(kwl_RoomCC_s21_31_Create) {
    self[newTime] = 13.0 / 34;
    self[backgroundColour] = kNightSky;
    self[speed_BackgroundColour] *= 2;
    self[wind] = -20;
    self[speed_Wind] *= 10;
    self[snow] = 30;
    self[speed_Snow] *= 10;
}
KWL_ROOM_CC(kwl_RoomCC_s21_32_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s21_33_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s21_34_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s21_35_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s21_36_Create) { self[type] = 5; }

// Routines 37 to 42: instances the players pass through.
KWL_ROOM_CC(kwl_RoomCC_s21_37_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_38_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_39_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_40_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_41_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_42_Create) { self[ignorePlayer] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_43_Create) { self[bgParallaxDepth] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s21_44_Create) { self[type] = 7; }

// Routines 45 to 47: the music zones, one for each music action.
KWL_ROOM_CC(kwl_RoomCC_s21_45_Create) { self[scene] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s21_46_Create) { self[scene] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s21_47_Create) { self[scene] = 2; }
