// The fifth overworld map, w5. The room routine enters the map and sets no
// weather. The instance routines give the stage markers their rooms (one
// leads to the secret exit of stage 37), the switches the maps they lead to,
// make two path starts stand for no stage, mark a secret path piece, start
// the day-night cycle, pick the frames of two scenery pieces and put two
// more 50 behind where their create event placed them.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;
constexpr double kFurtherBack = 50;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w5_Create) { Call(room_Enter, 3, 0); }

KWL_ROOM_CC(kwl_RoomCC_w5_0_Create) { Marker(*this, a::s36); }
KWL_ROOM_CC(kwl_RoomCC_w5_1_Create) { Marker(*this, a::w4); }
KWL_ROOM_CC(kwl_RoomCC_w5_2_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w5_3_Create) {
    self[target_Room] = Rm(a::s37);
    self[secretExit] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w5_4_Create) { Marker(*this, a::m5); }
KWL_ROOM_CC(kwl_RoomCC_w5_5_Create) { Marker(*this, a::s38); }
KWL_ROOM_CC(kwl_RoomCC_w5_6_Create) { Marker(*this, a::s39); }
KWL_ROOM_CC(kwl_RoomCC_w5_7_Create) { Marker(*this, a::s40); }
KWL_ROOM_CC(kwl_RoomCC_w5_8_Create) { Marker(*this, a::s41); }
KWL_ROOM_CC(kwl_RoomCC_w5_9_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w5_10_Create) { self[isSecret] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w5_11_Create) { Marker(*this, a::w1); }
KWL_ROOM_CC(kwl_RoomCC_w5_12_Create) { self[timeOfDay] = 10.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_w5_13_Create) { self[image_index] = 2; }
KWL_ROOM_CC(kwl_RoomCC_w5_14_Create) { self[image_index] = 3; }
KWL_ROOM_CC(kwl_RoomCC_w5_15_Create) { self[depth] = self[depth] + kFurtherBack; }
KWL_ROOM_CC(kwl_RoomCC_w5_16_Create) { self[depth] = self[depth] + kFurtherBack; }
// Routine 17: a piece of a way in from the next map that stands for no
// stage, so that the way is open before this map's first stage is cleared.
KWL_ROOM_CC(kwl_RoomCC_w5_17_Create) { self[stage] = kNoStage; }
// Routine 18: a piece of the way in from w1 below the room that stands for
// no stage and stays shut (an unlock of 1) until the seventh event has
// happened (2), as the first map's way down to this map does: a token
// that comes in from w1 walks in before this map's first stage is cleared.
KWL_ROOM_CC(kwl_RoomCC_w5_18_Create) {
    self[stage] = kNoStage;
    self[alternateUnlock] = Sign(global[g::array_Events][7]) + 1;
}
