// Stage 18, s18. The room routine enters the room as an ordinary stage in a
// strong wind from the right and heavy rain. The instance routines set
// stage-type zones, a camera stop that leaves the height alone, a movement's
// cutscene link, the background layers' depths and scroll speeds, the day's
// start, three weather zones, a hazard that hurts enemies, and a music fader
// that goes once it has faded.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// A pair of layers, the near one at depth 2 moving faster.
void Layer(kwl::Frame& f, double depth) {
    f.self[bgParallaxDepth] = depth;
    f.self[scrollSpeedX] = depth == 2 ? -0.8 : -0.6;
}

}  // namespace

KWL_ROOM(kwl_Room_s18_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Wind] = -30;
    global[g::weather_Rain] = 60;
}

// Routines 0 to 8: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s18_0_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_1_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_2_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s18_3_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_4_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_5_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s18_6_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_8_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s18_9_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s18_10_Create) { self[cutsceneLink] = -2; }
KWL_ROOM_CC(kwl_RoomCC_s18_11_Create) { Layer(*this, 2); }
// Routine 12: the day starts at 1/17.
KWL_ROOM_CC(kwl_RoomCC_s18_12_Create) { self[timeOfDay] = 1.0 / 17; }

// Routines 13 to 21: layers at depths 4 and 2 in turn.
KWL_ROOM_CC(kwl_RoomCC_s18_13_Create) { Layer(*this, 4); }
KWL_ROOM_CC(kwl_RoomCC_s18_14_Create) { Layer(*this, 2); }
KWL_ROOM_CC(kwl_RoomCC_s18_15_Create) { Layer(*this, 4); }
KWL_ROOM_CC(kwl_RoomCC_s18_16_Create) { Layer(*this, 2); }
KWL_ROOM_CC(kwl_RoomCC_s18_17_Create) { Layer(*this, 4); }
KWL_ROOM_CC(kwl_RoomCC_s18_18_Create) { Layer(*this, 2); }
KWL_ROOM_CC(kwl_RoomCC_s18_19_Create) { Layer(*this, 4); }
KWL_ROOM_CC(kwl_RoomCC_s18_20_Create) { Layer(*this, 2); }
KWL_ROOM_CC(kwl_RoomCC_s18_21_Create) { Layer(*this, 4); }

// Routine 22: the rain turns to fast snow in a wind from the right; the
// zone's own rates of change are scaled, not set.
KWL_ROOM_CC(kwl_RoomCC_s18_22_Create) {
    self[spotlight] = 0;
    self[darkness] = 0;
    self[rain] = 0;
    self[speed_Rain] *= 10;
    self[snow] = 40;
    self[speed_Snow] *= 10;
    self[wind] = -20;
    self[lightning] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s18_23_Create) { self[bgParallaxDepth] = 5; }
// Routine 24: rain and snow together.
KWL_ROOM_CC(kwl_RoomCC_s18_24_Create) {
    self[spotlight] = 0;
    self[rain] = 20;
    self[snow] = 20;
}
KWL_ROOM_CC(kwl_RoomCC_s18_25_Create) { self[bgParallaxDepth] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_26_Create) {
    self[damageEnemies] = 1;
    self[damageSound] = Obj(a::oCaptPipt);
}
KWL_ROOM_CC(kwl_RoomCC_s18_27_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_28_Create) { self[type] = 7; }
// Routine 29: a music fader that fades over 500 pixels, stops on a wall,
// watches the direction it is passed in and goes once done.
KWL_ROOM_CC(kwl_RoomCC_s18_29_Create) {
    self[fadeDistance] = 500;
    self[stopOnCollide] = 1;
    self[dontDestroy] = 0;
    self[checkDirection] = 2;
}

// Routines 30 to 35: stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s18_30_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_31_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_32_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s18_33_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_34_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s18_35_Create) { self[type] = 7; }

KWL_ROOM_CC(kwl_RoomCC_s18_36_Create) {
    self[image_index] = 0.5;
    self[bgParallaxDepth] = 5;
}
// Routine 37: a dark, rainy stretch with a wind from the right.
KWL_ROOM_CC(kwl_RoomCC_s18_37_Create) {
    self[darkness] = 20;
    self[spotlight] = 0;
    self[rain] = 50;
    self[wind] = -40;
}
