// Stage 20, s20. The room routine enters the room as an ordinary stage in
// light snow with a wind from the right, and starts the snow's ambience. The
// instance routines number the stage's comet shards, set two weather zones
// that blow up a blizzard while the players ride, the day's start, statues
// that clear every enemy, stage-type zones (most of them kept after acting),
// two bonus warps to s20b2 and s20b1, the background layers' scroll speeds,
// and two button prompts placed for the device of the last input.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to.
constexpr int32_t kBackFromBonus2 = 120878;
constexpr int32_t kBackFromBonus1 = 120914;
// The prompts' codes: the right and the left action.
constexpr double kPromptRight = 156, kPromptLeft = 155;
// The device code of a gamepad.
constexpr double kGamepad = 1;
// The sky of the blizzard (0xBBGGRR).
constexpr double kBlizzardSky = 6372918;

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// A zone that, once a player rides a mount, brings the blizzard.
void Blizzard(kwl::Frame& f) {
    f.self[condition] = "MOUNT"_s;
    f.self[newTime] = 7.0 / 17;
    f.self[wind] = -70;
    f.self[snow] = 20;
    f.self[backgroundColour] = kBlizzardSky;
    f.self[speed_BackgroundColour] = 0.01;
}

// A stage-type zone kept after it has acted.
void KeptZone(kwl::Frame& f, double stageType) {
    f.self[dontDestroy] = 1;
    f.self[type] = stageType;
}

// The two snow drifts in front of everything, barely visible.
void Drift(kwl::Frame& f, double speedX, double speedY) {
    f.self[image_alpha] = 0.015;
    f.self[bgParallaxDepth] = 0;
    f.self[bgBacklight] = 0.6;
    f.self[scrollSpeedX] = speedX;
    f.self[scrollSpeedY] = speedY;
}

// A prompt that clears once a player rides the mount it names.
void Prompt(kwl::Frame& f, double code) {
    f.self[collisionClear] = 1;
    f.self[collisionClear_Window] = 1;
    f.self[buttonPrompt] = code;
    f.self[condition] = Obj(a::kRivaza);
}

}  // namespace

KWL_ROOM(kwl_Room_s20_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = 20;
    global[g::weather_Wind] = -10;
    Call(sound_Ambience, Snd(a::kSoundSnowAmbience), undefined, undefined, undefined, 0.7, undefined);
}

// Routines 0 to 3 and 26: the comet shards 1, 3, 4, 5 and 2.
KWL_ROOM_CC(kwl_RoomCC_s20_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s20_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s20_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s20_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s20_4_Create) { Blizzard(*this); }
// Routine 5: the day starts at 13/34.
KWL_ROOM_CC(kwl_RoomCC_s20_5_Create) { self[timeOfDay] = 13.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s20_6_Create) { self[destroyAll] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s20_7_Create) { self[destroyAll] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s20_8_Create) { KeptZone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s20_9_Create) { KeptZone(*this, 7); }
KWL_ROOM_CC(kwl_RoomCC_s20_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s20_11_Create) { KeptZone(*this, 5); }
KWL_ROOM_CC(kwl_RoomCC_s20_12_Create) { KeptZone(*this, 7); }
KWL_ROOM_CC(kwl_RoomCC_s20_13_Create) { Warp(*this, a::s20b2, kBackFromBonus2); }
KWL_ROOM_CC(kwl_RoomCC_s20_14_Create) { KeptZone(*this, 7); }

// Routines 15 to 21: the background layers.
KWL_ROOM_CC(kwl_RoomCC_s20_15_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s20_16_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s20_17_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_s20_18_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_s20_19_Create) { self[scrollSpeedX] = -0.8; }
KWL_ROOM_CC(kwl_RoomCC_s20_20_Create) { self[scrollSpeedX] = -0.075; }
KWL_ROOM_CC(kwl_RoomCC_s20_21_Create) { self[scrollSpeedX] = -1.3; }
KWL_ROOM_CC(kwl_RoomCC_s20_22_Create) { Drift(*this, -1, 0.5); }
KWL_ROOM_CC(kwl_RoomCC_s20_23_Create) { Drift(*this, -1.25, -0.45); }
KWL_ROOM_CC(kwl_RoomCC_s20_24_Create) { Blizzard(*this); }
KWL_ROOM_CC(kwl_RoomCC_s20_25_Create) { Warp(*this, a::s20b1, kBackFromBonus1); }
KWL_ROOM_CC(kwl_RoomCC_s20_26_Create) { self[coinNumber] = 2; }

// Routines 27 and 28: the prompts sit beside the binding a gamepad shows and
// above the one a keyboard shows; the device is read once, at room start.
KWL_ROOM_CC(kwl_RoomCC_s20_27_Create) {
    Prompt(*this, kPromptRight);
    const double pad = Eq(global[g::controls_LastDevice], kGamepad) ? 1 : 0;
    self[offset_X] = 9 * pad;
}
KWL_ROOM_CC(kwl_RoomCC_s20_28_Create) {
    Prompt(*this, kPromptLeft);
    const bool pad = Eq(global[g::controls_LastDevice], kGamepad);
    self[offset_X] = pad ? -9 : 0;
    if (!pad) self[offset_Y] -= 15;
}
