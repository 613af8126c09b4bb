// Stage 30, s30: entered as an ordinary stage, then set in a wind from the
// right and light fog. The instance routines number its comet shards (a
// statue gives out a second fourth one as a cartridge), make two bonus
// warps, stage-type zones, its water, the day-night start time and two
// background layers: one scrolling left under a dim backlight that keeps
// its own depth rules out, and one drifting down.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 110660;
constexpr int32_t kBackFromBonus2 = 110661;
// A layer depth that keeps the layer from deriving its depth and backlight
// from its name.
constexpr double kNoNameRules = 9999;

}  // namespace

KWL_ROOM(kwl_Room_s30_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -10;
    global[g::weather_Fog] = 10;
}

KWL_ROOM_CC(kwl_RoomCC_s30_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s30_1_Create) { Warp(*this, a::s30b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s30_2_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s30_3_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_5_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s30_6_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s30_7_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s30_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_10_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s30_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s30_13_Create) { Warp(*this, a::s30b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s30_14_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s30_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s30_17_Create) {
    self[coinObject] = Obj(a::oCartridge);
    self[coinNumber] = 4;
}
// Routine 18: the day-night cycle starts at 9/17.
KWL_ROOM_CC(kwl_RoomCC_s30_18_Create) { self[timeOfDay] = 0.5294117647058824; }
KWL_ROOM_CC(kwl_RoomCC_s30_19_Create) {
    self[scrollSpeedX] = -0.75;
    self[bgParallaxDepth] = kNoNameRules;
    self[bgBacklight] = 0.3;
}
KWL_ROOM_CC(kwl_RoomCC_s30_20_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s30_21_Create) { self[scrollSpeedY] = 0.05; }
