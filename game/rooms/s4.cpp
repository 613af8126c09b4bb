// Stage 4, s4: entered as an ordinary stage (its layout decides whether it
// runs across or up). The instance routines number its comet shards, make two
// bonus warps (the first drawn as faint as the randomizer mode says), a
// forced despawn zone that holds two placed instances until they come into
// view, a despawn zone on the first flyer kind, stage-type zones, a coin-giving statue, a warp back
// that turns the player, two colour-changing weather zones, lit background
// layers, a day-night start time and three button prompts shown while a
// vorido is about.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr int32_t kFirstHeld = 113041;
constexpr int32_t kSecondHeld = 113040;
// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromFirstBonus = 113195;
constexpr int32_t kBackFromSecondBonus = 113158;
// Frames of the wait each target is given.
constexpr double kWait = 15;
// How fast the weather zones ease the background to their colour.
constexpr double kColourSpeed = 0.1;

void ColourZone(kwl::Frame& f, double colour) {
    f.self[backgroundColour] = colour;
    f.self[speed_BackgroundColour] = kColourSpeed;
    f.self[dontDestroy] = 1;
}

void VoridoPrompt(kwl::Frame& f, double prompt) {
    f.self[buttonPrompt] = prompt;
    f.self[condition] = Obj(a::oVorido);
}

}  // namespace

KWL_ROOM(kwl_Room_s4_Create) { Call(room_Enter, 4, 0); }

KWL_ROOM_CC(kwl_RoomCC_s4_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s4_2_Create) { self[coinNumber] = 4; }
// Routine 3: a copy of the mode as it is now, of whatever kind it is.
KWL_ROOM_CC(kwl_RoomCC_s4_3_Create) {
    Warp(*this, a::s4b1, kBackFromFirstBonus);
    self[drawAlpha] = global[g::mode_Randomizer];
}
KWL_ROOM_CC(kwl_RoomCC_s4_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_5_Create) { Warp(*this, a::s4b2, kBackFromSecondBonus); }

// Routine 6: the second target first, so a new array takes both places at
// once.
KWL_ROOM_CC(kwl_RoomCC_s4_6_Create) {
    self[target_Object][1] = Inst(kSecondHeld);
    self[target_Object][0] = Inst(kFirstHeld);
    self[target_Wait] = kWait;
}
// Routine 7: a despawn zone on every flyer of the first kind.
KWL_ROOM_CC(kwl_RoomCC_s4_7_Create) { self[target_Object] = Obj(a::kFlyerA); }

// Routines 8 to 25: the stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s4_8_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_10_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s4_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_15_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s4_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_17_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s4_18_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_19_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_21_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s4_22_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s4_23_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s4_24_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s4_25_Create) { self[type] = 7; }

KWL_ROOM_CC(kwl_RoomCC_s4_26_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s4_27_Create) { self[forceDirection] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_28_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s4_29_Create) { ColourZone(*this, 0x823F11); }
KWL_ROOM_CC(kwl_RoomCC_s4_30_Create) { ColourZone(*this, 0xA57FD8); }
KWL_ROOM_CC(kwl_RoomCC_s4_31_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_32_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_33_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_34_Create) { self[bgBacklight] = 1; }
// Routine 35: the day-night cycle starts at 11/17.
KWL_ROOM_CC(kwl_RoomCC_s4_35_Create) { self[timeOfDay] = 11.0 / 17; }
// Routines 36 to 38: tag team, attack (cleared after 35) and piggyback.
KWL_ROOM_CC(kwl_RoomCC_s4_36_Create) { VoridoPrompt(*this, 159); }
KWL_ROOM_CC(kwl_RoomCC_s4_37_Create) {
    VoridoPrompt(*this, 158);
    self[clearCondition] = 35;
}
KWL_ROOM_CC(kwl_RoomCC_s4_38_Create) { VoridoPrompt(*this, 160); }
KWL_ROOM_CC(kwl_RoomCC_s4_39_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s4_40_Create) { self[scrollSpeedX] = 0.3; }
KWL_ROOM_CC(kwl_RoomCC_s4_41_Create) { self[scrollSpeedX] = -0.3; }
