// Stage 17, s17. The room routine enters the room as an ordinary stage in a
// light fog. The instance routines number the stage's comet shards, send two
// bonus warps to s17b1 and s17b2, set the directions the return points push
// the players, stage-type zones, what the forced despawn zones send away, the
// background layers' scroll speeds, depths and backlight, the day's start and
// the record a coin holder gives.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to, and the
// instance a despawn zone sends away.
constexpr int32_t kBackFromBonus1 = 126842;
constexpr int32_t kBackFromBonus2 = 126844;
constexpr int32_t kDespawned = 126763;

// The far layers that slide past in front of everything, half lit.
void FrontLayer(kwl::Frame& f, double speed) {
    f.self[scrollSpeedX] = speed;
    f.self[bgParallaxDepth] = 9999;
    f.self[bgBacklight] = 0.3;
}

}  // namespace

KWL_ROOM(kwl_Room_s17_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Fog] = 10;
}

// Routines 0 to 3 and 38: the comet shards 1, 2, 3, 5 and 4.
KWL_ROOM_CC(kwl_RoomCC_s17_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s17_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s17_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s17_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s17_4_Create) { Warp(*this, a::s17b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s17_5_Create) { Warp(*this, a::s17b2, kBackFromBonus2); }

// Routines 6 to 13 and 25: the directions the return points push.
KWL_ROOM_CC(kwl_RoomCC_s17_6_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s17_7_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s17_8_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s17_9_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s17_10_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s17_11_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s17_12_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s17_13_Create) { self[forceDirection] = -1; }

// Routines 14 to 23 and 27: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s17_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s17_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s17_16_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s17_17_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s17_18_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s17_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s17_20_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s17_21_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s17_22_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s17_23_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s17_24_Create) { self[target_Object] = Inst(kDespawned); }
KWL_ROOM_CC(kwl_RoomCC_s17_25_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s17_26_Create) { self[target_Object] = Obj(a::kTrackReplacement); }
KWL_ROOM_CC(kwl_RoomCC_s17_27_Create) { self[type] = 10; }

// Routines 28 to 32: the background layers, nearest first.
KWL_ROOM_CC(kwl_RoomCC_s17_28_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s17_29_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s17_30_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s17_31_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s17_32_Create) { self[scrollSpeedX] = -0.00625; }

KWL_ROOM_CC(kwl_RoomCC_s17_33_Create) { self[bgParallaxDepth] = 6; }
// Routine 34: the day starts at 23/34.
KWL_ROOM_CC(kwl_RoomCC_s17_34_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s17_35_Create) {
    self[scrollSpeedX] = -0.15;
    self[image_alpha] = 0.66;
}
// Routine 36: a despawn zone for two kinds, as elements 0 and 1 of its list.
KWL_ROOM_CC(kwl_RoomCC_s17_36_Create) {
    self[target_Object][0] = Obj(a::oPShooterSide);
    self[target_Object][1] = Obj(a::kBreakingShot);
}
KWL_ROOM_CC(kwl_RoomCC_s17_37_Create) { self[coinObject] = Obj(a::oRecord); }
KWL_ROOM_CC(kwl_RoomCC_s17_38_Create) { self[coinNumber] = 4; }

// Routines 39 to 46: the front layers, in pairs moving right and left.
KWL_ROOM_CC(kwl_RoomCC_s17_39_Create) { FrontLayer(*this, 1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_40_Create) { FrontLayer(*this, 1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_41_Create) { FrontLayer(*this, -1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_42_Create) { FrontLayer(*this, -1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_43_Create) { FrontLayer(*this, -1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_44_Create) { FrontLayer(*this, -1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_45_Create) { FrontLayer(*this, 1.2); }
KWL_ROOM_CC(kwl_RoomCC_s17_46_Create) { FrontLayer(*this, 1.2); }

// Routine 47: a layer that keeps to the depth of the layer object it names.
KWL_ROOM_CC(kwl_RoomCC_s17_47_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kS17MatchedLayer));
    self[bgParallaxDepth] = 5;
}
KWL_ROOM_CC(kwl_RoomCC_s17_48_Create) { self[bgParallaxDepth] = 5; }
