// The fourth overworld map, w4. The room routine enters the map and sets a
// light wind with the snow turned back (a negative snow value). The instance
// routines give the stage markers their rooms (one leads to the secret exit
// of stage 31), the switches the maps they lead to, mark a secret path piece
// and pieces that stay hidden when their path opens, make two path starts
// stand for no stage and start the day-night cycle.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w4_Create) {
    Call(room_Enter, 3, 0);
    global[g::weather_Wind] = 10;
    global[g::weather_Snow] = -20;
}

KWL_ROOM_CC(kwl_RoomCC_w4_0_Create) { Marker(*this, a::s27); }
KWL_ROOM_CC(kwl_RoomCC_w4_1_Create) { Marker(*this, a::s28); }
KWL_ROOM_CC(kwl_RoomCC_w4_2_Create) { Marker(*this, a::s29); }
KWL_ROOM_CC(kwl_RoomCC_w4_3_Create) { Marker(*this, a::s30); }
KWL_ROOM_CC(kwl_RoomCC_w4_4_Create) { Marker(*this, a::m4); }
KWL_ROOM_CC(kwl_RoomCC_w4_5_Create) { Marker(*this, a::s32); }
KWL_ROOM_CC(kwl_RoomCC_w4_6_Create) {
    self[target_Room] = Rm(a::s31);
    self[secretExit] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w4_7_Create) { Marker(*this, a::s33); }
KWL_ROOM_CC(kwl_RoomCC_w4_8_Create) { Marker(*this, a::s34); }
KWL_ROOM_CC(kwl_RoomCC_w4_9_Create) { self[isSecret] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w4_10_Create) { self[skipVisible] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w4_11_Create) { self[skipVisible] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w4_12_Create) { self[skipVisible] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w4_13_Create) { Marker(*this, a::w3); }
KWL_ROOM_CC(kwl_RoomCC_w4_14_Create) { Marker(*this, a::w5); }
KWL_ROOM_CC(kwl_RoomCC_w4_15_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w4_16_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w4_17_Create) { self[timeOfDay] = 9.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_w4_18_Create) { self[skipVisible] = 1; }
