// The third overworld map, w3. The room routine enters the map and sets a
// snowy weather under a stronger backlight. The instance routines give the
// stage markers their rooms (one leads to the secret exit of stage 23; the
// minigame's marker shows no badges), the switches the maps they lead to,
// mark a secret path piece, make two path starts stand for no stage, start
// the day-night cycle and set the depth of two parallax layers, one of them
// between two frames.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;
constexpr double kLayerDepth = 2;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w3_Create) {
    Call(room_Enter, 3, 0);
    global[g::weather_BacklightIntensity] = 1.5;
    global[g::weather_Wind] = -10;
    global[g::weather_Snow] = 30;
}

KWL_ROOM_CC(kwl_RoomCC_w3_0_Create) { self[isSecret] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w3_1_Create) {
    self[target_Room] = Rm(a::s20);
    self[visible] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w3_2_Create) { Marker(*this, a::s21); }
KWL_ROOM_CC(kwl_RoomCC_w3_3_Create) { Marker(*this, a::s22); }
KWL_ROOM_CC(kwl_RoomCC_w3_4_Create) {
    self[target_Room] = Rm(a::m03);
    self[drawBroke] = 0;
    self[drawPacifist] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_w3_5_Create) {
    self[target_Room] = Rm(a::s23);
    self[secretExit] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w3_6_Create) { Marker(*this, a::s24); }
KWL_ROOM_CC(kwl_RoomCC_w3_7_Create) { Marker(*this, a::m3); }
KWL_ROOM_CC(kwl_RoomCC_w3_8_Create) { Marker(*this, a::s25); }
KWL_ROOM_CC(kwl_RoomCC_w3_9_Create) { Marker(*this, a::w2); }
KWL_ROOM_CC(kwl_RoomCC_w3_10_Create) { Marker(*this, a::w4); }
KWL_ROOM_CC(kwl_RoomCC_w3_11_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w3_12_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w3_13_Create) { self[timeOfDay] = 15.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_w3_14_Create) { self[bgParallaxDepth] = kLayerDepth; }
KWL_ROOM_CC(kwl_RoomCC_w3_15_Create) {
    self[bgParallaxDepth] = kLayerDepth;
    self[image_index] = 0.5;
}
// Routine 16: a piece of a way in from the next map that stands for no
// stage, so that the way is open before this map's first stage is cleared.
KWL_ROOM_CC(kwl_RoomCC_w3_16_Create) { self[stage] = kNoStage; }
