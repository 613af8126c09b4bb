// Stage 8, s8: entered as an ordinary stage, then the stage manager keeps the
// first collision enemies out of its in-view activation and the backlight is
// raised. The instance routines set the finish marker that starts no
// cutscene, the forced despawn zone that destroys one placed instance and
// then removes itself, the day-night start time, the room's water colours
// and two weather zones: a storm and the calm after it.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

constexpr int32_t kRemoved = 104069;

}  // namespace

KWL_ROOM(kwl_Room_s8_Create) {
    Call(room_Enter, 4, 0);
    global[g::keepActive] = Obj(a::pEnemy_1_Collision);
    global[g::weather_BacklightIntensity] = 1.5;
}

// Routine 0: the finish marker does nothing of its own.
KWL_ROOM_CC(kwl_RoomCC_s8_0_Create) { self[cutsceneLink] = -2; }

KWL_ROOM_CC(kwl_RoomCC_s8_1_Create) {
    self[target_Object] = Inst(kRemoved);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}

// Routine 2: the day-night cycle starts at 9/34.
KWL_ROOM_CC(kwl_RoomCC_s8_2_Create) { self[timeOfDay] = 0.2647058823529412; }

// Routine 3: the water's look.
KWL_ROOM_CC(kwl_RoomCC_s8_3_Create) {
    self[water_Alpha] = 1;
    self[water_Fill] = 3808542;
    self[water_Outline] = 1575439;
    self[water_Splash] = 6372918;
    self[water_Fade] = 1;
}

// Routine 4: the storm, its darkness eased in ten times slower and its wind
// ten times faster than a zone's own speeds.
KWL_ROOM_CC(kwl_RoomCC_s8_4_Create) {
    self[darkness] = 20;
    self[speed_Darkness] *= 0.1;
    self[rain] = 50;
    self[wind] = -40;
    self[speed_Wind] *= 10;
    self[lightning] = 2;
    self[spotlight] = 0;
    self[dontDestroy] = 0;
}

// Routine 5: the calm, a zone that stays to act again.
KWL_ROOM_CC(kwl_RoomCC_s8_5_Create) {
    self[darkness] = 0;
    self[speed_Darkness] *= 0.1;
    self[rain] = 0;
    self[wind] = -20;
    self[lightning] = 0;
    self[spotlight] = 0;
    self[dontDestroy] = 1;
}
