// The eighth overworld map, w8. The room routine enters the map and asks for
// achievement 13 each time, without a save. The instance routines give the
// switches the maps they lead to and the stage markers of stages 50 to 60
// their rooms, make path starts stand for no stage, make two markers the
// gates of the sixth and seventh story events and start the day-night
// cycle.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr double kNoStage = -9999;
// The achievement reaching this map earns.
constexpr double kAchievement = 13;
// The story events whose gates the markers are.
constexpr double kMoonGate = 6, kSunGate = 7;

void Marker(kwl::Frame& f, int32_t room) { f.self[target_Room] = Rm(room); }

}  // namespace

KWL_ROOM(kwl_Room_w8_Create) {
    Call(room_Enter, 3, 0);
    Call(achievement_Update, kAchievement, 0);
}

KWL_ROOM_CC(kwl_RoomCC_w8_0_Create) { Marker(*this, a::w7); }
KWL_ROOM_CC(kwl_RoomCC_w8_1_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w8_2_Create) { Marker(*this, a::s50); }
KWL_ROOM_CC(kwl_RoomCC_w8_3_Create) { Marker(*this, a::s51); }
KWL_ROOM_CC(kwl_RoomCC_w8_4_Create) { Marker(*this, a::s52); }
KWL_ROOM_CC(kwl_RoomCC_w8_5_Create) { Marker(*this, a::s53); }
KWL_ROOM_CC(kwl_RoomCC_w8_6_Create) { Marker(*this, a::s54); }
KWL_ROOM_CC(kwl_RoomCC_w8_7_Create) { Marker(*this, a::s55); }
KWL_ROOM_CC(kwl_RoomCC_w8_8_Create) { Marker(*this, a::s56); }
KWL_ROOM_CC(kwl_RoomCC_w8_9_Create) { Marker(*this, a::s57); }
KWL_ROOM_CC(kwl_RoomCC_w8_10_Create) { Marker(*this, a::s58); }
KWL_ROOM_CC(kwl_RoomCC_w8_11_Create) { self[gameEvent] = kMoonGate; }
KWL_ROOM_CC(kwl_RoomCC_w8_12_Create) { Marker(*this, a::s59); }
KWL_ROOM_CC(kwl_RoomCC_w8_13_Create) { Marker(*this, a::s60); }
KWL_ROOM_CC(kwl_RoomCC_w8_14_Create) { self[gameEvent] = kSunGate; }
KWL_ROOM_CC(kwl_RoomCC_w8_15_Create) { self[timeOfDay] = 23.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_w8_16_Create) { self[stage] = kNoStage; }
KWL_ROOM_CC(kwl_RoomCC_w8_17_Create) { Marker(*this, a::w1); }
