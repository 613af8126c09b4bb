// Stage 39, s39: bright. The instance routines number the comet shards, set
// stage-type zones, aim the bonus warps, give two statues coin clusters, match
// a background to another's parallax, and set the day-night start and two
// weather zones with a slower sky change.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

// Enters stage 39 and gives its placed instances their individual settings. The room routine does
// the entry and then changes the shared weather state, while the numbered routines write to the
// fields of their own instance and call none of the others. The numbers tie routines to instances
// and not to purposes, so shards, zones and warps are interleaved.
KWL_ROOM(kwl_Room_s39_Create) {
    Call(room_Enter, 4, 0);
    // Written after room_Enter, so this value has the last word within the routine.
    global[g::weather_BacklightIntensity] = 1.5;
}

KWL_ROOM_CC(kwl_RoomCC_s39_0_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s39_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s39_2_Create) { self[coinNumber] = 4; }
// Shard 3 is missing from this run; routine 18 gives it, which completes 1 to 5 without a
// duplicate.
KWL_ROOM_CC(kwl_RoomCC_s39_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_4_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_5_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_6_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_7_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_8_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_9_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_10_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_11_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_12_Create) {
    // The room and the return instance are a pair: the way back from s39b1 depends on this id
    // still naming an instance placed in this stage.
    self[target_Room] = Rm(a::s39b1);
    self[target_WarpBack] = Inst(142593);
}
KWL_ROOM_CC(kwl_RoomCC_s39_13_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_14_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_15_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_16_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_17_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_18_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s39_19_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s39_20_Create) {
    self[target_Room] = Rm(a::s39b2);
    self[target_WarpBack] = Inst(142623);
}
KWL_ROOM_CC(kwl_RoomCC_s39_21_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_22_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_23_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_24_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_25_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_26_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_27_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_28_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_29_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_30_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_31_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_32_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_33_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_34_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_35_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_36_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s39_37_Create) { self[coinObject] = Obj(a::oCoin_Cluster); }
KWL_ROOM_CC(kwl_RoomCC_s39_38_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_39_Create) { self[type] = 8; }
// The one zone in this room with type 7; the others use 5, 8 or 10.
KWL_ROOM_CC(kwl_RoomCC_s39_40_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s39_41_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_42_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_43_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_44_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_45_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_46_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s39_47_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_48_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s39_49_Create) {
    // The match is stored as the object's name, not its index, so it is looked up here from the
    // asset and follows a rename.
    self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kMatchedBackgroundC));
}
// The fraction is 21/34 of the cycle.
KWL_ROOM_CC(kwl_RoomCC_s39_50_Create) { self[timeOfDay] = 0.6176470588235294; }
KWL_ROOM_CC(kwl_RoomCC_s39_51_Create) {
    // With red in the low byte, 11490656 is 0xAF5560: red 96, green 85, blue 175.
    self[backgroundColour] = 11490656;
    // Scales the speed the instance already holds to a hundredth, so that speed must be set before
    // this routine runs, and running it twice would give a ten-thousandth.
    self[speed_BackgroundColour] *= 0.01;
}
KWL_ROOM_CC(kwl_RoomCC_s39_52_Create) {
    // This is 0xB563A9: red 169, green 99, blue 181, a redder shade than routine 51's.
    self[backgroundColour] = 11887529;
    self[speed_BackgroundColour] *= 0.01;
}
KWL_ROOM_CC(kwl_RoomCC_s39_53_Create) { self[type] = 10; }
