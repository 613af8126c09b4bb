// The first overworld map, w1. The room routine enters the map and, while
// stage 41 is cleared but the fourth story event has not happened, raises a
// storm. The instance routines give the stage markers their rooms (the first
// leads to the secret exit of stage 1), the switches the maps they lead to,
// mark a secret path's start (routine 22, on the first stage's secret path;
// routine 9's piece, a piece further along that path, carries the flag as
// well, which only a path's start would read) and pieces chained across
// depths, make path starts stand for no stage, set how deep the
// player-hiding zones put the player, and start the day-night cycle by the
// same storm test.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The stage whose normal clear, with the fourth event still ahead, brings
// the storm.
constexpr double kStormStage = 41;
constexpr double kNoStage = -9999;
// The zone's player depth in front of the front water layer.
constexpr double kBehindWater = 100;

bool Storm(kwl::Frame& f) {
    const int32_t clear = ToInt(f.Call(convert_ToStageClearIndex, kStormStage));
    return IsTrue(f.global[g::array_StageClears][clear]) && Not(f.global[g::array_Events][4]);
}

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w1_Create) {
    Call(room_Enter, 3, 0);
    if (!Storm(*this)) return;
    global[g::weather_Wind] = -30;
    global[g::weather_Rain] = 60;
    global[g::weather_Lightning] = 1;
    global[g::weather_Darkness] = 20;
}

KWL_ROOM_CC(kwl_RoomCC_w1_0_Create) {
    self[target_Room] = Rm(a::s1);
    self[secretExit] = 1;
    self[visible] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_w1_1_Create) { Marker(*this, a::s2); }
KWL_ROOM_CC(kwl_RoomCC_w1_2_Create) { Marker(*this, a::s3); }
KWL_ROOM_CC(kwl_RoomCC_w1_3_Create) { Marker(*this, a::s5); }
KWL_ROOM_CC(kwl_RoomCC_w1_4_Create) { Marker(*this, a::s4); }
KWL_ROOM_CC(kwl_RoomCC_w1_5_Create) { Marker(*this, a::s6); }
KWL_ROOM_CC(kwl_RoomCC_w1_6_Create) { Marker(*this, a::m1); }
KWL_ROOM_CC(kwl_RoomCC_w1_7_Create) { Marker(*this, a::s7); }
KWL_ROOM_CC(kwl_RoomCC_w1_8_Create) { Marker(*this, a::s8); }
KWL_ROOM_CC(kwl_RoomCC_w1_9_Create) { self[isSecret] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w1_10_Create) { self[stage] = kNoStage; }
// Routines 11, 14, 15, 21, 24 and 28 set nothing any event reads.
KWL_ROOM_CC(kwl_RoomCC_w1_11_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_12_Create) { Marker(*this, a::w2); }
KWL_ROOM_CC(kwl_RoomCC_w1_13_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w1_14_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_15_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_16_Create) { self[stage] = kNoStage; }
// The first stage's marker shows no badges.
KWL_ROOM_CC(kwl_RoomCC_w1_17_Create) {
    self[target_Room] = Rm(a::s61);
    self[drawBroke] = 0;
    self[drawPacifist] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_w1_18_Create) { Marker(*this, a::w5); }
KWL_ROOM_CC(kwl_RoomCC_w1_19_Create) { Marker(*this, a::w6); }
KWL_ROOM_CC(kwl_RoomCC_w1_20_Create) { self[ignoreDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w1_21_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_22_Create) { self[isSecret] = 1; }
// The hiding zones' depths are taken once, as the room starts.
KWL_ROOM_CC(kwl_RoomCC_w1_23_Create) { self[setDepth] = global[g::layer_Water_Front] + kBehindWater; }
KWL_ROOM_CC(kwl_RoomCC_w1_24_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_25_Create) { self[ignoreDepth] = 1; }
KWL_ROOM_CC(kwl_RoomCC_w1_26_Create) {
    Val layer = global[g::layer_Player];
    self[setDepth] = layer;
}
// A marker for no stage whose paths stay shut (an unlock of 1) until the
// seventh event has happened (2); a negative event gives 0.
KWL_ROOM_CC(kwl_RoomCC_w1_27_Create) {
    self[stage] = kNoStage;
    self[alternateUnlock] = Sign(global[g::array_Events][7]) + 1;
}
KWL_ROOM_CC(kwl_RoomCC_w1_28_Create) {}
KWL_ROOM_CC(kwl_RoomCC_w1_29_Create) { Marker(*this, a::w8); }
// The day-night cycle starts earlier under the storm.
KWL_ROOM_CC(kwl_RoomCC_w1_30_Create) { self[timeOfDay] = Storm(*this) ? 1.0 / 17 : 4.0 / 17; }
