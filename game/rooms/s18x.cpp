// Room s18x, the secret exit of stage 18: a room in a wind blowing right. Its
// instance routines set up two stormy weather zones (the first one stays once
// its weather has settled), five background layers' scroll speeds, a prop's
// sprite and a day-night time. The zones' easing speeds are scaled from what
// their create event gave them.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s18x_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = 20;
}

KWL_ROOM_CC(kwl_RoomCC_s18x_0_Create) {
    self[timeOfDay] = 1.0 / 17;
    self[rain] = 100;
    self[speed_Rain] *= 50;
    self[wind] = -30;
    self[speed_Wind] *= 50;
    self[darkness] = 20;
    self[spotlight] = 0;
    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s18x_1_Create) {
    self[timeOfDay] = 1.0 / 17 * 1.5;
    self[rain] = 20;
    self[speed_Rain] *= 10;
    self[wind] = -30;
    self[speed_Wind] *= 50;
    self[darkness] = 0;
    self[speed_Darkness] *= 0.01;
    self[spotlight] = 0;
    self[dontDestroy] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s18x_2_Create) { self[scrollSpeedX] = -0.125; }
KWL_ROOM_CC(kwl_RoomCC_s18x_3_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s18x_4_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s18x_5_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s18x_6_Create) { self[scrollSpeedX] = -0.00625; }

KWL_ROOM_CC(kwl_RoomCC_s18x_7_Create) {
    self[sprite_index] = Spr(a::kSpriteS18xProp);
    self[image_index] = 0;
}

KWL_ROOM_CC(kwl_RoomCC_s18x_8_Create) { self[timeOfDay] = 1.0 / 17 * 1.5; }
