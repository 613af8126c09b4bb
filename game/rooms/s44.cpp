// Stage 44, s44: dark, still and snowy, with the wind's ambience. The
// instance routines set stage-type zones, background layers, the day-night
// start without its spotlight, weather zones, a zone that tells the blizzard
// to die down, a muted prompt, the comet shards and the bonus warp.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// Tags a bare sound index with REF_SOUND, so the callee receives a sound reference and not a plain
// number.
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_ROOM(kwl_Room_s44_Create) {
    Call(room_Enter, 4, 0);
    // These writes come after room_Enter, so they replace any values the entry has left in the
    // same globals.
    global[g::weather_BacklightIntensity] = 1.25;
    global[g::weather_Darkness] = 15;
    global[g::weather_Wind] = 0;
    global[g::weather_Snow] = 60;
    // The undefined arguments hold their places, so that 0.7 arrives as the fifth argument.
    Call(sound_Ambience, Snd(a::kSoundWindAmbience), undefined, undefined, undefined, 0.7, undefined);
}

KWL_ROOM_CC(kwl_RoomCC_s44_0_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s44_1_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s44_2_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s44_3_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s44_4_Create) {
    self[bgParallaxDepth] = 3;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -0.1;
}
// This layer and the next two get only a horizontal drift: 1/16, then twice that, then four times
// that in the opposite direction.
KWL_ROOM_CC(kwl_RoomCC_s44_5_Create) { self[scrollSpeedX] = 0.0625; }
KWL_ROOM_CC(kwl_RoomCC_s44_6_Create) { self[scrollSpeedX] = 0.125; }
KWL_ROOM_CC(kwl_RoomCC_s44_7_Create) { self[scrollSpeedX] = -0.25; }
KWL_ROOM_CC(kwl_RoomCC_s44_8_Create) {
    // The start time is 13/34 of the cycle.
    self[timeOfDay] = 0.38235294117647056;
    self[enableSpotlight] = 0;
}
// This layer and the next are equally faint and drift opposite ways horizontally, at 1 and -0.75,
// so they slide across each other.
KWL_ROOM_CC(kwl_RoomCC_s44_9_Create) {
    self[image_alpha] = 0.05;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = 1;
    self[scrollSpeedY] = -0.25;
}
KWL_ROOM_CC(kwl_RoomCC_s44_10_Create) {
    self[image_alpha] = 0.05;
    self[bgParallaxDepth] = 0;
    self[bgBacklight] = 0.6;
    self[scrollSpeedX] = -0.75;
    self[scrollSpeedY] = -0.15;
}
KWL_ROOM_CC(kwl_RoomCC_s44_11_Create) { self[spotlight] = 0; }
KWL_ROOM_CC(kwl_RoomCC_s44_12_Create) {
    // Obj names an object type here, whereas the bonus warp's Inst names one placed instance.
    self[target_Object] = Obj(a::oEvent_s44_Blizzard);
    self[target_Selfdestruct] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s44_13_Create) {
    // Against the room's starting wind of 0 and snow of 60, this zone brings some wind and a third
    // of the snow; it leaves its darkness field as it was.
    self[wind] = 10;
    self[snow] = 20;
    self[spotlight] = 0;
}
KWL_ROOM_CC(kwl_RoomCC_s44_14_Create) { self[mute] = 1; }
// The five shard routines use each number from 1 to 5 once; keep them distinct.
KWL_ROOM_CC(kwl_RoomCC_s44_15_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s44_16_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s44_17_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s44_18_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s44_19_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s44_20_Create) {
    self[target_Room] = Rm(a::s44b1);
    self[target_WarpBack] = Inst(139567);
}
