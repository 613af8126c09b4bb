// Stage 31, s31. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown. The instance routines
// number its comet shards, point three bonus warps at their rooms and return
// points and a room warp at a spot in the next room, set stage-type zones,
// water bodies, the targets of three despawn zones (six placed instances, a
// shooter kind, and every bee), the day-night start time and the depth
// of two background layers, and aim the cannon its grabby hand lifts.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1A = 118509;
constexpr int32_t kBackFromBonus1B = 118508;
constexpr int32_t kBackFromBonus2 = 118524;
// The six placed instances the first despawn zone acts on, in order.
constexpr int32_t kZoneTargets = 118361;

}  // namespace

KWL_ROOM(kwl_Room_s31_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s31_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s31_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s31_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s31_3_Create) { Warp(*this, a::s31b1, kBackFromBonus1A); }
KWL_ROOM_CC(kwl_RoomCC_s31_4_Create) { Warp(*this, a::s31b1, kBackFromBonus1B); }
KWL_ROOM_CC(kwl_RoomCC_s31_5_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s31_6_Create) { self[type] = 5; }

// Routine 7: the zone's targets, written from the last one down, so the
// first write gives the list its length; a longer list keeps its tail.
KWL_ROOM_CC(kwl_RoomCC_s31_7_Create) {
    for (int k = 5; k >= 0; --k) self[target_Object][k] = Inst(kZoneTargets + k);
}

KWL_ROOM_CC(kwl_RoomCC_s31_8_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s31_9_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s31_10_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s31_11_Create) { self[type] = 10; }

// Routine 12: the zone acts on every shooter of that kind.
KWL_ROOM_CC(kwl_RoomCC_s31_12_Create) { self[target_Object][0] = Obj(a::kDamagingShooterB); }

KWL_ROOM_CC(kwl_RoomCC_s31_13_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s31_14_Create) { Warp(*this, a::s31b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s31_15_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s31_16_Create) { self[type] = 10; }
// Routine 17: a despawn zone on every bee.
KWL_ROOM_CC(kwl_RoomCC_s31_17_Create) { self[target_Object] = Obj(a::oBeevy); }

// Routine 18: the day-night cycle starts at 9/17 of the day.
KWL_ROOM_CC(kwl_RoomCC_s31_18_Create) { self[timeOfDay] = 9.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s31_19_Create) { self[bgParallaxDepth] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s31_20_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s31_21_Create) { self[coinNumber] = 4; }

// Routine 22: the warp into the next room sets the players down at a spot of
// its own, with a timer reset of -1 and no return point.
KWL_ROOM_CC(kwl_RoomCC_s31_22_Create) {
    self[target_Room] = Rm(a::s31x);
    self[target_X] = 25;
    self[target_Y] = 135;
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s31_23_Create) { self[type] = 5; }

// Routine 24: the cannon in the grabby hand's grip rests and fires up and to
// the left (45 degrees counter-clockwise from straight up), back the way a
// player comes to it from its target, so that its shot carries the player
// clear of it.
KWL_ROOM_CC(kwl_RoomCC_s31_24_Create) {
    self[angle_Start] = 45;
    self[angle_Current] = 45;
    self[angle_Finish] = 45;
}
