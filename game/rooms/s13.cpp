// Stage 13, s13. The room routine enters the room as an ordinary stage. The
// instance routines number the stage's comet shards (out of the routines'
// order), point the two bonus warps at their rooms and return points, give a
// coin-giving statue its record, make stage-type zones, aim an instance at
// the breaking shooters, send a room warp to the secret-exit room at a given
// point, set the day-night start time and the depth and vertical scroll of
// the parallax layers.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 127633;
constexpr int32_t kBackFromBonus2 = 127635;
// Where the room warp puts the players in the secret-exit room.
constexpr double kExitX = 25, kExitY = 135;

}  // namespace

KWL_ROOM(kwl_Room_s13_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s13_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s13_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s13_2_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s13_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s13_4_Create) { Warp(*this, a::s13b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s13_5_Create) { Warp(*this, a::s13b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s13_6_Create) { self[coinObject] = Obj(a::oRecord); }
KWL_ROOM_CC(kwl_RoomCC_s13_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s13_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s13_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s13_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s13_11_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s13_12_Create) { self[target_Object] = Obj(a::oPShooterSide); }
// The secret exit: the players arrive at a fixed point, the timer kept.
KWL_ROOM_CC(kwl_RoomCC_s13_13_Create) {
    self[target_Room] = Rm(a::s13x);
    self[target_X] = kExitX;
    self[target_Y] = kExitY;
    self[resetTimer] = -1;
}
KWL_ROOM_CC(kwl_RoomCC_s13_14_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s13_15_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s13_16_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s13_17_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s13_18_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s13_19_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s13_20_Create) { self[scrollSpeedY] = 0.05; }
