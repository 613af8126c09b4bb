// Stage 3, s3: entered with its own stage type 6, at full backlight. The
// instance routines number its comet shards, make three bonus warps, a
// droplet emitter that drops dirt, stage-type zones, weather zones that stay
// after their work (one easing the time of day, one colouring the
// background), a day-night start time, and move one instance to a warp's
// return point when the players start to its right.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The placed instances the bonus warps send the players back to; the
// second is also where routine 0's instance goes.
constexpr int32_t kBackFromFirstBonus = 116998;
constexpr int32_t kBackFromSecondBonus = 116864;
constexpr int32_t kBackFromThirdBonus = 116865;

}  // namespace

KWL_ROOM(kwl_Room_s3_Create) {
    Call(room_Enter, 6, 0);
    global[g::weather_BacklightIntensity] = 1;
}

// Routine 0: positions as they are while the room starts; only a player
// further right than this instance moves it, and only across.
KWL_ROOM_CC(kwl_RoomCC_s3_0_Create) {
    if (Gt(Of(Obj(a::pPlayer))[x], self[x])) self[x] = Of(Inst(kBackFromSecondBonus))[x];
}
KWL_ROOM_CC(kwl_RoomCC_s3_1_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s3_2_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s3_3_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s3_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s3_5_Create) { Warp(*this, a::s3b1, kBackFromFirstBonus); }
KWL_ROOM_CC(kwl_RoomCC_s3_6_Create) { Warp(*this, a::s3b2, kBackFromSecondBonus); }
KWL_ROOM_CC(kwl_RoomCC_s3_7_Create) { Warp(*this, a::s3b3, kBackFromThirdBonus); }
KWL_ROOM_CC(kwl_RoomCC_s3_8_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s3_9_Create) { self[type] = "DIRT"_s; }
KWL_ROOM_CC(kwl_RoomCC_s3_10_Create) { self[dontDestroy] = 1; }
// Routines 11 and 12: the day-night cycle starts at 9/34, and a weather zone
// brings it back there.
KWL_ROOM_CC(kwl_RoomCC_s3_11_Create) { self[timeOfDay] = 9.0 / 34; }
KWL_ROOM_CC(kwl_RoomCC_s3_12_Create) {
    self[newTime] = 9.0 / 34;
    self[dontDestroy] = 1;
}

// Routines 13 to 22: the stage-type zones.
KWL_ROOM_CC(kwl_RoomCC_s3_13_Create) { self[type] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s3_14_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s3_15_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s3_16_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s3_17_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s3_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s3_19_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s3_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s3_21_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s3_22_Create) { self[type] = 6; }

KWL_ROOM_CC(kwl_RoomCC_s3_23_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s3_24_Create) {
    self[backgroundColour] = 0xDBA94F;
    self[backlightIntensity] = 0.5;
}
