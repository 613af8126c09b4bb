// Stage 16, s16. The room routine enters the room as an ordinary stage. The
// instance routines number the stage's comet shards, send three bonus warps
// to s16b1 to s16b3, mark the statues that clear every enemy, keep four
// instances out of the spire's lighting, set stage-type zones, two button
// prompts, the weather zones that darken and brighten the spire, the
// background layers' scroll speeds, the day's start and the forced despawn
// zone that sends the room's breaking shooters away once they are out of view.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus1 = 122197;
constexpr int32_t kBackFromBonus2 = 122198;
constexpr int32_t kBackFromBonus3 = 122196;
// The prompt's code: the up binding.
constexpr double kPromptUp = 158;
// The time of day the spire's zones move to: the double just below 12/17.
constexpr double kSpireTime = 0.7058823529411764;
// The sky colours of the spire's zones (0xBBGGRR).
constexpr double kDuskSky = 13138502, kNightSky = 3808542;
// A spotlight that the spire's event leaves alone.
constexpr double kUnlit = -1;

// A zone that lifts the darkness toward a new time and sky colour.
void Brighten(kwl::Frame& f, double time, double colour) {
    f.self[ignoreMoth] = 1;
    f.self[newTime] = time;
    f.self[backgroundColour] = colour;
    f.self[darkness] = 0;
    f.self[dontDestroy] = 1;
    f.self[spotlight] = 2;
}

void Prompt(kwl::Frame& f) {
    f.self[buttonPrompt] = kPromptUp;
    f.self[condition] = Obj(a::kZader);
    f.self[clearCondition] = Obj(a::kBouncingShot);
    f.self[offset_Y] = -35;
}

}  // namespace

KWL_ROOM(kwl_Room_s16_Create) { Call(room_Enter, 4, 0); }

// Routines 0 to 3 and 20: the comet shards 1, 2, 3, 5 and 4.
KWL_ROOM_CC(kwl_RoomCC_s16_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s16_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s16_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s16_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s16_4_Create) { self[destroyAll] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s16_5_Create) { Warp(*this, a::s16b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s16_6_Create) { self[destroyAll] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s16_7_Create) { self[drawSpotlight] = kUnlit; }
KWL_ROOM_CC(kwl_RoomCC_s16_8_Create) { Warp(*this, a::s16b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s16_9_Create) { self[drawSpotlight] = kUnlit; }
KWL_ROOM_CC(kwl_RoomCC_s16_10_Create) { Warp(*this, a::s16b3, kBackFromBonus3); }

// Routines 11 to 16: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s16_11_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s16_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s16_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s16_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s16_15_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s16_16_Create) { self[type] = 7; }

KWL_ROOM_CC(kwl_RoomCC_s16_17_Create) { Prompt(*this); }
KWL_ROOM_CC(kwl_RoomCC_s16_18_Create) { Prompt(*this); }
KWL_ROOM_CC(kwl_RoomCC_s16_19_Create) { self[drawSpotlight] = kUnlit; }
KWL_ROOM_CC(kwl_RoomCC_s16_20_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s16_21_Create) { self[timeOfDay] = kSpireTime; }

// Routine 22: the spire's darkness.
KWL_ROOM_CC(kwl_RoomCC_s16_22_Create) {
    self[dontDestroy] = 1;
    self[darkness] = 50;
    self[spotlight] = 2;
}
KWL_ROOM_CC(kwl_RoomCC_s16_23_Create) { Brighten(*this, 23.0 / 34, kDuskSky); }
KWL_ROOM_CC(kwl_RoomCC_s16_24_Create) { Brighten(*this, kSpireTime, kNightSky); }

// Routines 25 to 29: the background layers, nearest first.
KWL_ROOM_CC(kwl_RoomCC_s16_25_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s16_26_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s16_27_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s16_28_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s16_29_Create) { self[scrollSpeedX] = -0.00625; }

KWL_ROOM_CC(kwl_RoomCC_s16_30_Create) { self[drawSpotlight] = kUnlit; }
KWL_ROOM_CC(kwl_RoomCC_s16_31_Create) { Brighten(*this, kSpireTime, kNightSky); }

// Routine 32: the forced despawn zone.
KWL_ROOM_CC(kwl_RoomCC_s16_32_Create) {
    self[target_Object] = Obj(a::oPShooterSide);
    self[forcedDespawn] = 0;
}

// Routines 33 to 37: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s16_33_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s16_34_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s16_35_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s16_36_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s16_37_Create) { self[type] = 7; }
