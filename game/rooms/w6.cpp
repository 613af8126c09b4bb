// The sixth overworld map, w6. The room routine enters the map and always
// raises a storm. The instance routines give the switches the maps they
// lead to and the stage markers their rooms, make two path starts stand for
// no stage and start the day-night cycle.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w6_Create) {
    Call(room_Enter, 3, 0);
    global[g::weather_Wind] = -30;
    global[g::weather_Rain] = 60;
    global[g::weather_Lightning] = 1;
    global[g::weather_Darkness] = 30;
}

KWL_ROOM_CC(kwl_RoomCC_w6_0_Create) { Marker(*this, a::w1); }
KWL_ROOM_CC(kwl_RoomCC_w6_1_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w6_2_Create) { Marker(*this, a::w7); }
KWL_ROOM_CC(kwl_RoomCC_w6_3_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w6_4_Create) { Marker(*this, a::s44); }
KWL_ROOM_CC(kwl_RoomCC_w6_5_Create) { Marker(*this, a::s43); }
KWL_ROOM_CC(kwl_RoomCC_w6_6_Create) { self[timeOfDay] = 1.0 / 17; }
// Routine 7: a piece of a way in from the next map that stands for no
// stage, so that the way is open before this map's first stage is cleared.
KWL_ROOM_CC(kwl_RoomCC_w6_7_Create) { self[stage] = kNoStage; }
