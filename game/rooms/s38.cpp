// Stage 38, s38: bright. The instance routines number the comet shards, aim
// the bonus warps, set stage-type zones, the psychic enemies' platform times,
// the water kinds, a silhouette layer and the day-night start.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

KWL_ROOM(kwl_Room_s38_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_s38_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s38_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s38_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s38_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38_4_Create) {
    self[target_Room] = Rm(a::s38b1);
    self[target_WarpBack] = Inst(138312);
}
KWL_ROOM_CC(kwl_RoomCC_s38_5_Create) { self[psychicTimer] = 510; }
KWL_ROOM_CC(kwl_RoomCC_s38_6_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s38_7_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38_8_Create) { self[psychicTimer] = 510; }
KWL_ROOM_CC(kwl_RoomCC_s38_9_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38_10_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38_12_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38_13_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38_14_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38_15_Create) { self[psychicTimer] = 180; }
KWL_ROOM_CC(kwl_RoomCC_s38_16_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s38_17_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s38_18_Create) { self[psychicTimer] = 510; }
KWL_ROOM_CC(kwl_RoomCC_s38_19_Create) { self[psychicTimer] = 510; }
KWL_ROOM_CC(kwl_RoomCC_s38_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s38_21_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s38_22_Create) { self[psychicTimer] = 720; }
KWL_ROOM_CC(kwl_RoomCC_s38_23_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s38_24_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s38_25_Create) {
    self[target_Room] = Rm(a::s38b2);
    self[target_WarpBack] = Inst(138387);
}
KWL_ROOM_CC(kwl_RoomCC_s38_26_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s38_27_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s38_28_Create) { self[silhouette] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s38_29_Create) { self[timeOfDay] = 0.29411764705882354; }

// The cannons' aims, in degrees counter-clockwise from straight up (270 is
// right, 315 up and to the right): each cannon rests at its start and, when
// it sweeps, turns toward its finish by its direction's steps.
namespace {
void Aim(kwl::Frame& f, double start, double finish, double direction) {
    f.self[angle_Start] = start;
    f.self[angle_Current] = start;
    f.self[angle_Finish] = finish;
    f.self[angle_Direction] = direction;
}
}  // namespace
// The manual cannon by the start fires up and to the right.
KWL_ROOM_CC(kwl_RoomCC_s38_40_Create) { Aim(*this, 315, 315, 1); }
// The spinning self-firing cannon fires each time it comes round to right.
KWL_ROOM_CC(kwl_RoomCC_s38_41_Create) { Aim(*this, 270, 270, 1); }
// The sweeping self-firing cannon: from right to up-right, where it fires.
KWL_ROOM_CC(kwl_RoomCC_s38_42_Create) { Aim(*this, 270, 315, -1); }
// The cannon behind the start, under the second thrill-neck, fires left.
KWL_ROOM_CC(kwl_RoomCC_s38_43_Create) { Aim(*this, 90, 90, 1); }
