// Stage 6, s6. The room routine enters the room as stage type 7 with no
// countdown. The instance routines number its comet shards, point its two
// bonus warps at their rooms and return points, set stage-type zones, the
// look of its background layers, the day-night start time, a coin-giving
// target group and an attack prompt.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 117407;
constexpr int32_t kBackFromBonus2 = 117408;
constexpr double kPromptAttack = 158;

void Backdrop(kwl::Frame& f, double backlight, double depthOfField) {
    f.self[bgBacklight] = backlight;
    f.self[bgParallaxDepth] = depthOfField;
}

}  // namespace

KWL_ROOM(kwl_Room_s6_Create) { Call(room_Enter, 7, 0); }

KWL_ROOM_CC(kwl_RoomCC_s6_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s6_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s6_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s6_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s6_4_Create) { Warp(*this, a::s6b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s6_5_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s6_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_8_Create) { Warp(*this, a::s6b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s6_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s6_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s6_15_Create) { Backdrop(*this, 0.3, 4); }
KWL_ROOM_CC(kwl_RoomCC_s6_16_Create) { Backdrop(*this, 0.2, 5); }

// Routine 17: the day-night cycle starts at 11/17 of the day.
KWL_ROOM_CC(kwl_RoomCC_s6_17_Create) { self[timeOfDay] = 11.0 / 17; }
KWL_ROOM_CC(kwl_RoomCC_s6_18_Create) { self[bgBacklight] = 0.5; }
KWL_ROOM_CC(kwl_RoomCC_s6_19_Create) { self[bgBacklight] = 0.4; }

// Routine 20: the target group gives the first comet shard.
KWL_ROOM_CC(kwl_RoomCC_s6_20_Create) {
    self[coinType] = Obj(a::oCometShard);
    self[coinNumber] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s6_21_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s6_22_Create) { Clouds(*this, 0.06, -0.2); }
KWL_ROOM_CC(kwl_RoomCC_s6_23_Create) { Clouds(*this, 0.03, 0.2); }

// Routine 24: the attack prompt, tied to the mount and cleared by its tongue.
KWL_ROOM_CC(kwl_RoomCC_s6_24_Create) {
    self[buttonPrompt] = kPromptAttack;
    self[offset_Y] = 10;
    self[condition] = Obj(a::kZiv);
    self[clearCondition] = Obj(a::oHueTongue);
}

KWL_ROOM_CC(kwl_RoomCC_s6_25_Create) { self[scrollSpeedX] = -0.2; }
KWL_ROOM_CC(kwl_RoomCC_s6_26_Create) { self[scrollSpeedX] = -0.2; }
KWL_ROOM_CC(kwl_RoomCC_s6_27_Create) { self[scrollSpeedX] = 0.2; }
KWL_ROOM_CC(kwl_RoomCC_s6_28_Create) { self[scrollSpeedX] = 0.2; }
