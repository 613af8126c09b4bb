// Stage 25, s25: the stage room numbers no coin itself; its bonus warps each
// carry one comet shard. The instance routines also set the ice, a stage-type
// zone, the background layers, the day-night start, a camera stop and two
// finishes that start nothing.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

// Sets up the room on entry, then gives the placed instances their own values. The room routine
// passes 0 where the bonus rooms pass their length in seconds, so the stage is entered without a
// bonus time. Each numbered routine writes only to its own instance and reads nothing from the
// others, so none of them depends on another having run first.
KWL_ROOM(kwl_Room_s25_Create) {
    Call(room_Enter, 4, 0);
}

KWL_ROOM_CC(kwl_RoomCC_s25_0_Create) { self[everythingIsIce] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s25_1_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s25_2_Create) { self[scrollSpeedX] = -1.3; }
KWL_ROOM_CC(kwl_RoomCC_s25_3_Create) {
    self[image_alpha] = 0.015;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -1;
    self[scrollSpeedY] = 0.5;
}
// Shares its depth, alpha and backlight with the drift above, but the vertical speeds have
// opposite signs (0.5 against -0.45), so the two layers slide across each other instead of moving
// as one sheet.
KWL_ROOM_CC(kwl_RoomCC_s25_4_Create) {
    self[image_alpha] = 0.015;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -1.25;
    self[scrollSpeedY] = -0.45;
}
KWL_ROOM_CC(kwl_RoomCC_s25_5_Create) { self[scrollSpeedX] = -0.8; }
KWL_ROOM_CC(kwl_RoomCC_s25_6_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_s25_7_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_s25_8_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s25_9_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s25_10_Create) { self[bgBacklight] = 0.2; }
KWL_ROOM_CC(kwl_RoomCC_s25_11_Create) { self[bgBacklight] = 0.2; }
KWL_ROOM_CC(kwl_RoomCC_s25_12_Create) { self[image_index] = 0.5; }
// 19/34 written out as a decimal, the same start time that s23x writes as a fraction.
KWL_ROOM_CC(kwl_RoomCC_s25_13_Create) { self[timeOfDay] = 0.5588235294117647; }
KWL_ROOM_CC(kwl_RoomCC_s25_14_Create) { self[bgParallaxDepth] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25_15_Create) { self[bgParallaxDepth] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25_16_Create) { self[bgParallaxDepth] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s25_17_Create) { self[ignoreY] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s25_18_Create) { self[cutsceneLink] = -2; }
KWL_ROOM_CC(kwl_RoomCC_s25_19_Create) { self[cutsceneLink] = -2; }
// The five warps pair s25b1 to s25b5 with shards 1 to 5, so a changed room needs its shard number
// changed with it. The return instances are not evenly spaced (129051, then 129056 to 129059), so
// an id can't be worked out from the warp's number.
KWL_ROOM_CC(kwl_RoomCC_s25_20_Create) {
    self[target_Room] = Rm(a::s25b1);
    self[target_WarpBack] = Inst(129051);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s25_21_Create) {
    self[target_Room] = Rm(a::s25b2);
    self[target_WarpBack] = Inst(129056);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 2;
}
KWL_ROOM_CC(kwl_RoomCC_s25_22_Create) {
    self[target_Room] = Rm(a::s25b3);
    self[target_WarpBack] = Inst(129057);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 3;
}
KWL_ROOM_CC(kwl_RoomCC_s25_23_Create) {
    self[target_Room] = Rm(a::s25b4);
    self[target_WarpBack] = Inst(129058);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 4;
}
KWL_ROOM_CC(kwl_RoomCC_s25_24_Create) {
    self[target_Room] = Rm(a::s25b5);
    self[target_WarpBack] = Inst(129059);
    self[hasCoin] = Obj(a::oCometShard);
    self[hasCoinNumber] = 5;
}
