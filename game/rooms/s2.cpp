// Stage 2, s2. The room routine enters the room as an ordinary stage and
// starts it with no wind, rain and a dimmer backlight. The instance routines
// make their instances bonus warps, numbered comet shards, two weather zones
// that can act again, a day-night start time, stage-type zones, instances
// kept after acting and two button prompts placed for the device of the last
// input.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 101687;
constexpr int32_t kBackFromBonus2 = 101688;
constexpr int32_t kBackFromBonus3 = 101689;
// The prompts' codes: the jump binding and the down binding.
constexpr double kPromptJump = 157, kPromptDown = 154;
// The device code of a gamepad.
constexpr double kGamepad = 1;

}  // namespace

KWL_ROOM(kwl_Room_s2_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 0;
    global[g::weather_Rain] = 2;
    global[g::weather_BacklightIntensity] = 0.75;
}

// Routines 0 and 13 set nothing any event reads.
KWL_ROOM_CC(kwl_RoomCC_s2_0_Create) {}
KWL_ROOM_CC(kwl_RoomCC_s2_1_Create) { Warp(*this, a::s2b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s2_2_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s2_3_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s2_4_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s2_5_Create) { Warp(*this, a::s2b3, kBackFromBonus3); }
KWL_ROOM_CC(kwl_RoomCC_s2_6_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s2_7_Create) { Warp(*this, a::s2b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s2_8_Create) { self[coinNumber] = 4; }

// Routine 9: the rain stops and the wind rises; routine 10 the reverse.
KWL_ROOM_CC(kwl_RoomCC_s2_9_Create) {
    self[rain] = 0;
    self[wind] = 10;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s2_10_Create) {
    self[rain] = 3;
    self[wind] = 0;
    self[dontDestroy] = 1;
}

// Routine 11: the day-night cycle starts at 9/34.
KWL_ROOM_CC(kwl_RoomCC_s2_11_Create) { self[timeOfDay] = 9.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s2_12_Create) { self[dontDestroy] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s2_13_Create) {}
KWL_ROOM_CC(kwl_RoomCC_s2_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s2_15_Create) { self[dontDestroy] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s2_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s2_17_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s2_18_Create) { self[type] = 7; }

// Routines 19 and 20: the prompts sit beside the binding a gamepad shows and
// above the one a keyboard shows; the device is read once, at room start.
KWL_ROOM_CC(kwl_RoomCC_s2_19_Create) {
    self[buttonPrompt] = kPromptJump;
    const double pad = Eq(global[g::controls_LastDevice], kGamepad) ? 1 : 0;
    self[offset_X] = 9 * pad;
}
KWL_ROOM_CC(kwl_RoomCC_s2_20_Create) {
    self[buttonPrompt] = kPromptDown;
    const double pad = Eq(global[g::controls_LastDevice], kGamepad) ? 1 : 0;
    self[offset_X] = -9 * pad;
    self[offset_Y] -= 15 * (1 - pad);
}
