// Bonus room 1 of stage 56, s56b1: a 25-second bonus under a bright
// backlight, with two stage-type zones, a see-through layer and the
// stage's tag-team button prompt.
#include "game/rooms/RoomCode.h"

namespace {

constexpr double kTagTeamPrompt = 159;

}  // namespace

KWL_ROOM(kwl_Room_s56b1_Create) {
    Call(room_Enter, 4, 25);
    global[g::weather_BacklightIntensity] = 1.8;
}

KWL_ROOM_CC(kwl_RoomCC_s56b1_0_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s56b1_1_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s56b1_2_Create) { self[image_alpha] = 0.75; }
KWL_ROOM_CC(kwl_RoomCC_s56b1_3_Create) {
    self[buttonPrompt] = kTagTeamPrompt;
    self[collisionClear_Window] = 1;
    self[collisionClear] = self[collisionClear_Window];
    self[condition] = 7;
    self[offset_Y] = -40;
}
