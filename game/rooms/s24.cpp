// Stage 24, s24: a snowy stage with a westerly wind and the wind's ambience.
// The instance routines time the enemies' actions, number the comet shards,
// aim the bonus warps, drift the background layers, set the stage-type zones,
// the day-night start, a forced despawn zone and the weather zone that brings
// the night in.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_ROOM(kwl_Room_s24_Create) {
    Call(room_Enter, 4, 0);
    global[g::weather_Snow] = 40;
    global[g::weather_Wind] = -10;
    Call(sound_Ambience, Snd(a::kSoundWindAmbience), undefined, undefined, undefined, 0.7, undefined);
}

KWL_ROOM_CC(kwl_RoomCC_s24_0_Create) { self[pause_Action] = 90; }
KWL_ROOM_CC(kwl_RoomCC_s24_1_Create) { self[pause_Action] = 90; }
KWL_ROOM_CC(kwl_RoomCC_s24_2_Create) { self[pause_Action] = 180; }
KWL_ROOM_CC(kwl_RoomCC_s24_3_Create) { self[pause_Action] = 270; }
KWL_ROOM_CC(kwl_RoomCC_s24_4_Create) { self[pause_Action] = 90; }
KWL_ROOM_CC(kwl_RoomCC_s24_5_Create) { self[pause_Action] = 180; }
KWL_ROOM_CC(kwl_RoomCC_s24_6_Create) { self[pause_Action] = 270; }
KWL_ROOM_CC(kwl_RoomCC_s24_7_Create) { self[pause_Action] = 360; }
KWL_ROOM_CC(kwl_RoomCC_s24_8_Create) { self[pause_Action] = 450; }
KWL_ROOM_CC(kwl_RoomCC_s24_9_Create) { self[pause_Action] = 540; }
KWL_ROOM_CC(kwl_RoomCC_s24_10_Create) { self[pause_Action] = 120; }
KWL_ROOM_CC(kwl_RoomCC_s24_11_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s24_12_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s24_13_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s24_14_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s24_15_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s24_16_Create) {
    self[target_Room] = Rm(a::s24b1);
    self[target_WarpBack] = Inst(129532);
}
KWL_ROOM_CC(kwl_RoomCC_s24_17_Create) {
    self[target_Room] = Rm(a::s24b2);
    self[target_WarpBack] = Inst(129540);
}
KWL_ROOM_CC(kwl_RoomCC_s24_18_Create) {
    self[image_alpha] = 0.015;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -1;
    self[scrollSpeedY] = 0.5;
}
KWL_ROOM_CC(kwl_RoomCC_s24_19_Create) {
    self[image_alpha] = 0.015;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -1.25;
    self[scrollSpeedY] = -0.45;
}
KWL_ROOM_CC(kwl_RoomCC_s24_20_Create) { self[scrollSpeedX] = -0.8; }
KWL_ROOM_CC(kwl_RoomCC_s24_21_Create) { self[scrollSpeedX] = -0.6; }
KWL_ROOM_CC(kwl_RoomCC_s24_22_Create) { self[scrollSpeedX] = -0.4; }
KWL_ROOM_CC(kwl_RoomCC_s24_23_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s24_24_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s24_25_Create) { self[scrollSpeedX] = -1.3; }
// The start time is one unit in the last place below 6/17, as the game has it.
KWL_ROOM_CC(kwl_RoomCC_s24_26_Create) { self[timeOfDay] = 0.3529411764705882; }
// The zone's targets, an array of two kinds.
KWL_ROOM_CC(kwl_RoomCC_s24_27_Create) {
    self[target_Object][0] = Obj(a::kTrackReplacement);
    self[target_Object][1] = Obj(a::kEnemyNoSplash);
    self[forcedDespawn] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s24_28_Create) { self[bgParallaxDepth] = 6; }
KWL_ROOM_CC(kwl_RoomCC_s24_29_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s24_30_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s24_31_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s24_32_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s24_33_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s24_34_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s24_35_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s24_36_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s24_37_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s24_38_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s24_39_Create) { self[bgBacklight] = 0.5; }
// Night falls, easing ten times slower than the zone's own speeds.
KWL_ROOM_CC(kwl_RoomCC_s24_40_Create) {
    self[newTime] = 0.38235294117647056;
    self[backgroundColour] = 3808542;
    self[backlightIntensity] = 1.25;
    self[speed_BacklightIntensity] *= 0.1;
    self[darkness] = 15;
    self[speed_Darkness] *= 0.1;
    self[spotlight] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s24_41_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s24_42_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s24_43_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s24_44_Create) {
    self[bgParallaxDepth] = 6;
    self[image_index] = 0.5;
}
