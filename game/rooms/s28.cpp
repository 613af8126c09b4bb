// Stage 28, s28: a dim stage of rising water. The instance routines link the
// water follower, number the comet shards, aim the bonus warps, set the water
// kinds and stage-type zones, aim the zones that clear buckets and enemies
// away, set the fog zones, a droplet emitter that drops dirt, the day-night
// start, a camera stop and the parallax depths.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

// The weather value is written after room_Enter, so 0.75 stands whatever the entry leaves in that
// global; moved above the call, it would depend on the entry not touching it. The 4 and 0 are the
// same arguments that the ordinary stages s26, s27 and s29 pass, where the bonus rooms pass their
// seconds in place of the 0.
KWL_ROOM(kwl_Room_s28_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_BacklightIntensity] = 0.75;
}

// The link is to one placed instance by its id, so the id here must follow if that instance is
// placed anew.
KWL_ROOM_CC(kwl_RoomCC_s28_0_Create) { self[target_Water] = Inst(133007); }
// Shard numbers do not follow routine order: routines 1 to 5 give 2, 3, 1, 5 and 4. Each number
// from 1 to 5 appears once, and an edit should keep it so.
KWL_ROOM_CC(kwl_RoomCC_s28_1_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_2_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s28_3_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s28_4_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s28_5_Create) { self[coinNumber] = 4; }
// Each warp pairs a bonus room with its own return instance, and the two must be changed together.
// Routine order is not room order: routine 7 leads to s28b3 and routine 8 to s28b2.
KWL_ROOM_CC(kwl_RoomCC_s28_6_Create) {
    self[target_Room] = Rm(a::s28b1);
    self[target_WarpBack] = Inst(133386);
}
KWL_ROOM_CC(kwl_RoomCC_s28_7_Create) {
    self[target_Room] = Rm(a::s28b3);
    self[target_WarpBack] = Inst(133396);
}
KWL_ROOM_CC(kwl_RoomCC_s28_8_Create) {
    self[target_Room] = Rm(a::s28b2);
    self[target_WarpBack] = Inst(133398);
}
// Water kind 2 is set instance by instance, here and again in routines 64, 66 and 67, so a change
// of kind for the whole stage has to reach all twelve.
KWL_ROOM_CC(kwl_RoomCC_s28_9_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_10_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_11_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_12_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_13_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_14_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_15_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_16_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_17_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_19_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_20_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_21_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_22_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_23_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_24_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_25_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_26_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_27_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_28_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_29_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_30_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_31_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_32_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s28_33_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s28_34_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s28_35_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s28_36_Create) { self[type] = 7; }
// Routines 37 to 39 name a single placed instance as the target, so other instances of the same
// kind are not named by them.
KWL_ROOM_CC(kwl_RoomCC_s28_37_Create) {
    self[target_Object] = Inst(133323);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_38_Create) {
    self[target_Object] = Inst(133324);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_39_Create) {
    self[target_Object] = Inst(133326);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
// From here to routine 42 the target is an object kind instead of an instance id, so these zones
// do not depend on placement numbers.
KWL_ROOM_CC(kwl_RoomCC_s28_40_Create) {
    self[target_Object] = Obj(a::oForcedDespawn);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_41_Create) {
    self[target_Object] = Obj(a::oStageType);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_42_Create) {
    self[target_Object] = Obj(a::kSpeedFamily);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
// Routines 43 and 44 share target 133327, and routine 45 shares 133324 with routine 38; a new id
// for either target must be entered in both places.
KWL_ROOM_CC(kwl_RoomCC_s28_43_Create) {
    self[target_Object] = Inst(133327);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_44_Create) {
    self[target_Object] = Inst(133327);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_45_Create) {
    self[target_Object] = Inst(133324);
    self[target_Destroy] = 1;
    self[selfdestruct] = 1;
}
// The fog zones run from 10 to 40, not in order of strength. Those that set dontDestroy stay after
// their work; routines 52 and 54 to 56 leave that flag as it was.
KWL_ROOM_CC(kwl_RoomCC_s28_46_Create) {
    self[fog] = 35;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_47_Create) {
    self[fog] = 15;
    self[backgroundColour] = 2367289;
    // This scales the speed the instance already holds, so that value must be set before this
    // routine runs, and a second run would make it 25 times the first value.
    self[speed_BackgroundColour] *= 5;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_48_Create) {
    self[fog] = 20;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_49_Create) {
    self[fog] = 25;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_50_Create) {
    self[fog] = 30;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_51_Create) {
    self[fog] = 40;
    self[backgroundColour] = 2367289;
    self[dontDestroy] = 1;
}
// The fog speed is assigned outright here, so the result does not depend on the value held before,
// unlike the scaling in routine 53.
KWL_ROOM_CC(kwl_RoomCC_s28_52_Create) {
    self[fog] = 35;
    self[speed_Fog] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_53_Create) {
    self[fog] = 10;
    self[speed_Fog] *= 5;
    // In hex this is 0xDBA94F, the same background colour that routine 24 of s3 writes; the other
    // colour zones in this stage use 2367289.
    self[backgroundColour] = 14395727;
    self[speed_BackgroundColour] *= 5;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s28_54_Create) {
    self[fog] = 35;
    self[speed_Fog] = 1;
    self[backgroundColour] = 2367289;
}
KWL_ROOM_CC(kwl_RoomCC_s28_55_Create) {
    self[fog] = 25;
    self[speed_Fog] = 1;
    self[backgroundColour] = 2367289;
}
KWL_ROOM_CC(kwl_RoomCC_s28_56_Create) {
    self[fog] = 10;
    self[speed_Fog] = 1;
}
// Here type holds a string, while the stage-type zones store a number under the same name; what
// the field takes depends on the instance.
KWL_ROOM_CC(kwl_RoomCC_s28_57_Create) { self[type] = "DIRT"_s; }
// The fraction is 2/17, the same start as in s27 and s29.
KWL_ROOM_CC(kwl_RoomCC_s28_58_Create) { self[timeOfDay] = 0.11764705882352941; }
KWL_ROOM_CC(kwl_RoomCC_s28_59_Create) { self[ignoreY] = 1; }
// The four layers get 6, 5, 4 and 0, one value for each instance.
KWL_ROOM_CC(kwl_RoomCC_s28_60_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s28_61_Create) { self[bgParallaxDepth] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s28_62_Create) { self[bgParallaxDepth] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s28_63_Create) { self[bgParallaxDepth] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s28_64_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s28_65_Create) { self[type] = 7; }
// Routine 66: the water-settings marker that makes the moving water hanging
// behind the start lava.
KWL_ROOM_CC(kwl_RoomCC_s28_66_Create) { self[waterType] = 2; }
// Routine 67: the pool of lava hanging over the current near the top.
KWL_ROOM_CC(kwl_RoomCC_s28_67_Create) { self[waterType] = 2; }
