// Stage 56, s56: entered as an ordinary stage, then set in still air with
// light rain and a raised backlight. The instance routines number its comet
// shards, set stage-type zones, a bonus warp, the warp-back point's player,
// background layers' depths and backlight, the day-night start time and a
// tag-team button prompt that shows at once.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 109156;
// The button prompt that shows the tag-team binding.
constexpr double kTagTeamPrompt = 159;

}  // namespace

KWL_ROOM(kwl_Room_s56_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 0;
    global[g::weather_Rain] = 2;
    global[g::weather_BacklightIntensity] = 1.4;
}

KWL_ROOM_CC(kwl_RoomCC_s56_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s56_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s56_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s56_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s56_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s56_5_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_6_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_7_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s56_8_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s56_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s56_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s56_13_Create) {
    self[target_Room] = Rm(a::s56b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}
KWL_ROOM_CC(kwl_RoomCC_s56_14_Create) { self[multiplayerControl] = "TURTLE"_s; }
KWL_ROOM_CC(kwl_RoomCC_s56_15_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_16_Create) { self[bgParallaxDepth] = 4; }
// Routine 17: the day-night cycle starts at 9/17.
KWL_ROOM_CC(kwl_RoomCC_s56_17_Create) { self[timeOfDay] = 0.5294117647058824; }
KWL_ROOM_CC(kwl_RoomCC_s56_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_19_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s56_20_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s56_21_Create) {
    self[bgBacklight] = 0.6;
    self[sprite_index] = Spr(a::kSpriteBacklitLayer);
}
KWL_ROOM_CC(kwl_RoomCC_s56_22_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56_23_Create) { self[type] = 8; }
// Routine 24: the prompt counts one frame of contact before it shows.
KWL_ROOM_CC(kwl_RoomCC_s56_24_Create) {
    self[buttonPrompt] = kTagTeamPrompt;
    self[collisionClear_Window] = 1;
    self[collisionClear] = self[collisionClear_Window];
    self[condition] = 7;
    self[offset_Y] = -40;
}
