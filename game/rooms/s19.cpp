// Stage 19, s19. The room routine enters the room as an ordinary stage, then
// turns the wind to blow from the right and thickens the fog. The instance
// routines number the stage's comet shards, send a bonus warp to s19b1, set
// the scroll speeds of the background layers and start the day at 2/17.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 124550;

}  // namespace

KWL_ROOM(kwl_Room_s19_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -15;
    global[g::weather_Fog] = 20;
}

// Routines 0 to 4: the comet shards 1 to 5.
KWL_ROOM_CC(kwl_RoomCC_s19_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s19_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s19_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s19_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s19_4_Create) { self[coinNumber] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s19_5_Create) {
    self[target_Room] = Rm(a::s19b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}

// Routines 6 to 10: the background layers, nearest first.
KWL_ROOM_CC(kwl_RoomCC_s19_6_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s19_7_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s19_8_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s19_9_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s19_10_Create) { self[scrollSpeedX] = -0.00625; }

// Routine 11: the day starts at 2/17.
KWL_ROOM_CC(kwl_RoomCC_s19_11_Create) { self[timeOfDay] = 2.0 / 17; }
