// Stage 11, s11. The room routine enters the room as stage type 4, which the
// room entry settles from the room, with no countdown. The instance routines
// number its comet shards, set stage-type zones, six prompts tied to the
// helper Rirar (two of them placed for the last input device), two camera
// stops that leave the vertical axis alone, a despawn zone's target, a still
// background layer, two bonus warps, a backdrop, a drifting layer, the coin
// cluster a statue gives and the day-night start time.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to, and the
// one the despawn zone acts on.
constexpr int32_t kBackFromBonus2 = 120507;
constexpr int32_t kBackFromBonus1 = 120509;
constexpr int32_t kZoneTarget = 120357;
constexpr double kPromptDown = 154, kPromptAttack = 158, kPromptTagTeam = 159;
constexpr double kGamepad = 1;

void Prompt(kwl::Frame& f, double button) {
    f.self[buttonPrompt] = button;
    f.self[condition] = Obj(a::kRirar);
}

// A prompt cleared once an instance of `clearedBy` exists.
void ClearedPrompt(kwl::Frame& f, double button, int32_t clearedBy) {
    Prompt(f, button);
    f.self[clearCondition] = Obj(clearedBy);
    f.self[offset_Y] = 10;
}

}  // namespace

KWL_ROOM(kwl_Room_s11_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s11_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s11_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s11_2_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s11_3_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s11_4_Create) { self[type] = 9; }
KWL_ROOM_CC(kwl_RoomCC_s11_5_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s11_6_Create) { ClearedPrompt(*this, kPromptAttack, a::kFallingShot); }
KWL_ROOM_CC(kwl_RoomCC_s11_7_Create) { ClearedPrompt(*this, kPromptTagTeam, a::oWaterSpout); }
KWL_ROOM_CC(kwl_RoomCC_s11_8_Create) { ClearedPrompt(*this, kPromptTagTeam, a::oWaterSpout); }

// Routines 9 and 29: a pad's prompt stands to one side, a keyboard's lower
// (routine 29); the device is read once, at room start.
KWL_ROOM_CC(kwl_RoomCC_s11_9_Create) {
    Prompt(*this, kPromptDown);
    const double pad = Eq(global[g::controls_LastDevice], kGamepad) ? 1 : 0;
    self[offset_Y] = 10;
    self[offset_X] = -9 * pad;
}

KWL_ROOM_CC(kwl_RoomCC_s11_10_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s11_11_Create) { ClearedPrompt(*this, kPromptTagTeam, a::oWaterSpout); }
KWL_ROOM_CC(kwl_RoomCC_s11_12_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s11_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s11_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_15_Create) { self[type] = 9; }
KWL_ROOM_CC(kwl_RoomCC_s11_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_17_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s11_18_Create) { self[type] = 9; }
KWL_ROOM_CC(kwl_RoomCC_s11_19_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_21_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s11_22_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_23_Create) { self[target_Object] = Inst(kZoneTarget); }
KWL_ROOM_CC(kwl_RoomCC_s11_24_Create) { self[isAnimated] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s11_25_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s11_26_Create) { Warp(*this, a::s11b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s11_27_Create) { self[bgBacklight] = 0.8; }
KWL_ROOM_CC(kwl_RoomCC_s11_28_Create) { Warp(*this, a::s11b1, kBackFromBonus1); }

KWL_ROOM_CC(kwl_RoomCC_s11_29_Create) {
    Prompt(*this, kPromptAttack);
    const double pad = Eq(global[g::controls_LastDevice], kGamepad) ? 1 : 0;
    self[offset_Y] = pad != 0 ? 10 : 25;
    self[offset_X] = 9 * pad;
}

KWL_ROOM_CC(kwl_RoomCC_s11_30_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s11_31_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s11_32_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }

// Routine 33: the day-night cycle starts at 5/17 of the day.
KWL_ROOM_CC(kwl_RoomCC_s11_33_Create) { self[timeOfDay] = 5.0 / 17; }
