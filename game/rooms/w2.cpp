// The second overworld map, w2. The room routine enters the map and sets a
// wind of 50. The instance routines give the stage markers their rooms (one
// leads to the secret exit of stage 13; the marker of stage 18 leads to its
// boss room until that stage's normal clear, or at once in a randomizer
// run), the switches the maps they lead to, mark a secret path piece, make
// two path starts stand for no stage and start the day-night cycle.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The entry of stage 18's normal clear.
constexpr int kStage18Clear = 34;
constexpr double kNoStage = -9999;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w2_Create) {
    Call(room_Enter, 3, 0);
    global[g::weather_Wind] = 50;
}

KWL_ROOM_CC(kwl_RoomCC_w2_0_Create) { Marker(*this, a::s11); }
KWL_ROOM_CC(kwl_RoomCC_w2_1_Create) { Marker(*this, a::s12); }
KWL_ROOM_CC(kwl_RoomCC_w2_2_Create) {
    self[target_Room] = Rm(a::s13);
    self[secretExit] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w2_3_Create) { Marker(*this, a::s14); }
KWL_ROOM_CC(kwl_RoomCC_w2_4_Create) { Marker(*this, a::s15); }
KWL_ROOM_CC(kwl_RoomCC_w2_5_Create) { Marker(*this, a::m2); }
KWL_ROOM_CC(kwl_RoomCC_w2_6_Create) { Marker(*this, a::s16); }
KWL_ROOM_CC(kwl_RoomCC_w2_7_Create) { Marker(*this, a::s17); }
// An entry that cannot be compared with 0 (unset, text) counts as not
// cleared, without an error.
KWL_ROOM_CC(kwl_RoomCC_w2_8_Create) {
    Val clear = global[g::array_StageClears][kStage18Clear];
    const bool open = IsTrue(global[g::mode_Randomizer]) || (IsNumber(clear) && Gt(clear, 0));
    self[target_Room] = Rm(open ? a::s18 : a::s18x);
}
KWL_ROOM_CC(kwl_RoomCC_w2_9_Create) {
    self[target_Room] = Rm(a::s10);
    self[visible] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w2_10_Create) { self[isSecret] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w2_11_Create) { Marker(*this, a::w1); }
KWL_ROOM_CC(kwl_RoomCC_w2_12_Create) { Marker(*this, a::w3); }
KWL_ROOM_CC(kwl_RoomCC_w2_13_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w2_14_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w2_15_Create) { self[timeOfDay] = 23.0 / 34; }
// Routine 16: a piece of a way in from the next map that stands for no
// stage, so that the way is open before this map's first stage is cleared.
KWL_ROOM_CC(kwl_RoomCC_w2_16_Create) { self[stage] = kNoStage; }
