// Stage 9, s9: entered as an ordinary stage (its layout decides whether it
// runs across or up), then a stormy start: a strong wind from the right,
// lightning, darkness and rain. The instance routines number its comet
// shards, set a day-night start time, make stage-type zones and a bonus warp,
// light and scroll its background layers (one of them nearly transparent)
// and make an attack prompt that a player's touch switches on at once.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instance the bonus warp sends the players back to.
constexpr int32_t kBackFromBonus = 113758;

}  // namespace

KWL_ROOM(kwl_Room_s9_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -50;
    global[g::weather_Lightning] = 1;
    global[g::weather_Darkness] = 20;
    global[g::weather_Rain] = 30;
}

KWL_ROOM_CC(kwl_RoomCC_s9_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s9_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s9_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s9_3_Create) { self[coinNumber] = 5; }
// Routine 4: the day-night cycle starts at 1/17.
KWL_ROOM_CC(kwl_RoomCC_s9_4_Create) { self[timeOfDay] = 1.0 / 17; }

// Routines 5 to 26: the stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s9_5_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_6_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s9_7_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s9_8_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_9_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_10_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_11_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_12_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_15_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s9_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_17_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_18_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s9_19_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_21_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_22_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s9_23_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_24_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s9_25_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s9_26_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s9_27_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s9_28_Create) {
    self[target_Room] = Rm(a::s9b1);
    self[target_WarpBack] = Inst(kBackFromBonus);
}
KWL_ROOM_CC(kwl_RoomCC_s9_29_Create) {
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -2.5;
    self[scrollSpeedY] = -0.25;
}
KWL_ROOM_CC(kwl_RoomCC_s9_30_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s9_31_Create) { self[bgBacklight] = 0.4; }
KWL_ROOM_CC(kwl_RoomCC_s9_32_Create) {
    self[scrollSpeedX] = -2;
    self[scrollSpeedY] = 0.15;
}
// Routine 33: a layer in front of the others, nearly transparent.
KWL_ROOM_CC(kwl_RoomCC_s9_33_Create) {
    self[image_alpha] = 0.05;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = 4;
    self[scrollSpeedY] = -0.5;
}
// Routine 34: the prompt's touch window is a single step.
KWL_ROOM_CC(kwl_RoomCC_s9_34_Create) {
    self[buttonPrompt] = 158;
    self[collisionClear_Window] = 1;
    self[collisionClear] = self[collisionClear_Window];
}
