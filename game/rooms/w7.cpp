// The seventh overworld map, w7. The room routine enters the map and sets no
// weather. The instance routines give the markers of the five minigames and
// of the five late secret-exit rooms their rooms, the switches the maps they
// lead to, make path starts stand for no stage, make one marker the gate of
// the fifth story event, start the day-night cycle and draw one piece of
// scenery half see-through.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;
// The story event whose gate the marker is.
constexpr double kCometGate = 5;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w7_Create) { Call(room_Enter, 3, 0); }

KWL_ROOM_CC(kwl_RoomCC_w7_0_Create) { Marker(*this, a::m1); }
KWL_ROOM_CC(kwl_RoomCC_w7_1_Create) { Marker(*this, a::m2); }
KWL_ROOM_CC(kwl_RoomCC_w7_2_Create) { Marker(*this, a::m3); }
KWL_ROOM_CC(kwl_RoomCC_w7_3_Create) { Marker(*this, a::m4); }
KWL_ROOM_CC(kwl_RoomCC_w7_4_Create) { Marker(*this, a::m5); }
KWL_ROOM_CC(kwl_RoomCC_w7_5_Create) { Marker(*this, a::s45x); }
KWL_ROOM_CC(kwl_RoomCC_w7_6_Create) { Marker(*this, a::s46x); }
KWL_ROOM_CC(kwl_RoomCC_w7_7_Create) { Marker(*this, a::s47x); }
KWL_ROOM_CC(kwl_RoomCC_w7_8_Create) { Marker(*this, a::s48x); }
KWL_ROOM_CC(kwl_RoomCC_w7_9_Create) { Marker(*this, a::s49x); }
KWL_ROOM_CC(kwl_RoomCC_w7_10_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w7_11_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w7_12_Create) { Marker(*this, a::w6); }
KWL_ROOM_CC(kwl_RoomCC_w7_13_Create) { Marker(*this, a::w8); }
KWL_ROOM_CC(kwl_RoomCC_w7_14_Create) { self[gameEvent] = kCometGate; }
KWL_ROOM_CC(kwl_RoomCC_w7_15_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_w7_16_Create) { self[image_alpha] = 0.5; }
KWL_ROOM_CC(kwl_RoomCC_w7_17_Create) { Marker(*this, a::w3); }
KWL_ROOM_CC(kwl_RoomCC_w7_18_Create) { self[stage] = kNoStage; }
