// Stage 36, s36: entered as an ordinary stage, then set in a wind from the
// left, the room's fog and a raised backlight. The instance routines set a
// camera marker's placement, its bells (two runs rung in order, five and
// four bells, each knowing its place and the run's length, and a timed pair
// that stays lit for 18 frames once rung), stage-type zones, two forced
// despawn zones' enemy kinds, the comet shards (a statue gives out a second
// fifth one as a cartridge), three switched-off bonus warps and a background
// layer that takes its depth and backlight from another layer's name.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 111653;
constexpr int32_t kBackFromBonus2 = 111659;
constexpr int32_t kBackFromBonus3 = 111672;
constexpr double kBellTime = 18;

void InSequence(kwl::Frame& f, double place, double length) {
    f.self[sequenceValue] = place;
    f.self[sequenceMax] = length;
}

// The bonus warps, switched off.
void ShutWarp(kwl::Frame& f, int32_t room, int32_t back) {
    f.self[isActive] = 0;
    Warp(f, room, back);
}

}  // namespace

KWL_ROOM(kwl_Room_s36_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 20;
    global[g::weather_Fog] = 15;
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_s36_0_Create) { self[position] = 240; }

// Routines 1 to 5: the run of five.
KWL_ROOM_CC(kwl_RoomCC_s36_1_Create) { InSequence(*this, 1, 5); }
KWL_ROOM_CC(kwl_RoomCC_s36_2_Create) { InSequence(*this, 2, 5); }
KWL_ROOM_CC(kwl_RoomCC_s36_3_Create) { InSequence(*this, 3, 5); }
KWL_ROOM_CC(kwl_RoomCC_s36_4_Create) { InSequence(*this, 4, 5); }
KWL_ROOM_CC(kwl_RoomCC_s36_5_Create) { InSequence(*this, 5, 5); }

KWL_ROOM_CC(kwl_RoomCC_s36_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_7_Create) { self[type] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s36_8_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_9_Create) { self[target_Object] = Obj(a::oBeevy); }
KWL_ROOM_CC(kwl_RoomCC_s36_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_12_Create) { self[target_Object] = Obj(a::kEnemyNoSplash); }

// Routines 13 to 16: the run of four.
KWL_ROOM_CC(kwl_RoomCC_s36_13_Create) { InSequence(*this, 1, 4); }
KWL_ROOM_CC(kwl_RoomCC_s36_14_Create) { InSequence(*this, 2, 4); }
KWL_ROOM_CC(kwl_RoomCC_s36_15_Create) { InSequence(*this, 3, 4); }
KWL_ROOM_CC(kwl_RoomCC_s36_16_Create) { InSequence(*this, 4, 4); }

KWL_ROOM_CC(kwl_RoomCC_s36_17_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s36_18_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s36_19_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s36_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_21_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_22_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_23_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_24_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_25_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s36_26_Create) { self[coinNumber] = 5; }

// Routines 27 and 28: the timed pair.
KWL_ROOM_CC(kwl_RoomCC_s36_27_Create) { self[isTimed] = kBellTime; }
KWL_ROOM_CC(kwl_RoomCC_s36_28_Create) { self[isTimed] = kBellTime; }

KWL_ROOM_CC(kwl_RoomCC_s36_29_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_30_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s36_31_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_32_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s36_33_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s36_34_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s36_35_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_36_Create) { self[type] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s36_37_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s36_38_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_39_Create) { ShutWarp(*this, a::s36b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s36_40_Create) { ShutWarp(*this, a::s36b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s36_41_Create) { ShutWarp(*this, a::s36b3, kBackFromBonus3); }
KWL_ROOM_CC(kwl_RoomCC_s36_42_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s36_43_Create) {
    self[coinObject] = Obj(a::oCartridge);
    self[coinNumber] = 5;
}
KWL_ROOM_CC(kwl_RoomCC_s36_44_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s36_45_Create) { self[type] = 7; }
// Routine 46: the layer reads its depth and backlight from another
// background's name, taken as the room starts.
KWL_ROOM_CC(kwl_RoomCC_s36_46_Create) {
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kParallaxNamesake));
}
