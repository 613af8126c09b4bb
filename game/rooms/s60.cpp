// Stage 60, s60. The room routine enters it as an ordinary stage. The
// instance routines number the five collectibles, make stage-type zones and
// water bodies, force a direction on two instances, set up the background
// layers (scroll speeds, depths, backlight, see-through and frame, a layer
// that follows another object's layer and one that sways), the weather zones,
// the three scenery changes and the objects their touch removes, a despawn
// zone's targets and two warps within the room. A weather zone's easing
// speeds are scaled from what its create event gave them.
//
// The routines stand line for line as their source numbers its statements
// (a blank line where a line holds none): their records report those lines.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The two places the room's warps bring the players back to.
constexpr int32_t kWarpBackA = 151281;
// Routine 129 uses this place and routine 128 the other one. Both are ids of instances placed in
// the room, so they are tied to the room's data and must change with it if those instances are
// renumbered.
constexpr int32_t kWarpBackB = 151283;

}  // namespace

// The first argument is the stage type and the second the countdown in seconds: 0 means none here,
// where the bonus room of stage 61 passes 120 for two minutes.
KWL_ROOM(kwl_Room_s60_Create) { Call(room_Enter, 4, 0); }

// The numbers do not follow the routine order: routines 0 to 3 give 2 to 5, and number 1 comes
// from routine 5. Together they cover 1 to 5 once each, so a changed number must not repeat one of
// the others.
KWL_ROOM_CC(kwl_RoomCC_s60_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s60_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s60_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s60_3_Create) { self[coinNumber] = 5; }
// The stage-type routines of this room write only the type, which is 5, 7, 8 or 10 and never the 4
// the room is entered with. Unlike the Zone helper of s5b3, they leave dontDestroy as it was.
KWL_ROOM_CC(kwl_RoomCC_s60_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_5_Create) { self[coinNumber] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s60_6_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s60_7_Create) { self[type] = 5; }

// The base weather of the room: no darkness, no snow and a backlight of 1. Routines 21 and 37
// write the same set of fields with other targets, so a field added to one of the three probably
// belongs in the others too.
KWL_ROOM_CC(kwl_RoomCC_s60_8_Create) {
    // Times are fractions of the day, as in the 1/17 and 2/17 of stages 61 and 7, so 0 is the very
    // start of the cycle.
    self[newTime] = 0;
    self[spotlight] = 0;

    self[darkness] = 0;
    // The multiplication works on the speed already in the field, so it has to run after the
    // create event and only once. A speed of 0.02 becomes 0.1, while a second run would make it
    // 0.5.
    self[speed_Darkness] *= 5;

    // The five weather bodies of this room share this one colour, so passing from one zone to
    // another leaves the background target unchanged. To recolour the stage, change it in routines
    // 8, 21, 37 and 106 and in AlikeWeatherZone.
    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;
    // Snow is sped up by ten where the other settings get five, so its easing speed gains twice as
    // much as theirs.
    self[speed_Snow] *= 10;

    self[dontDestroy] = 1;
}

// Routines 9 to 13 differ only in speed, which spreads the layers apart as they drift: the
// fastest, at -0.3, moves 48 times as fast as the slowest, at -0.00625. The shared minus sign
// keeps them all going the same way.
KWL_ROOM_CC(kwl_RoomCC_s60_9_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s60_10_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s60_11_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s60_12_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s60_13_Create) { self[scrollSpeedX] = -0.00625; }

KWL_ROOM_CC(kwl_RoomCC_s60_14_Create) {
    self[scrollSpeedX] = -0.15;
    // Alpha runs from 0 to 1, so about a third of what lies behind this layer shows through.
    self[image_alpha] = 0.66;
}

// Routines 14, 15 and 16 share one speed, as do 35 and 36 further down. Changing it in just one of
// them would make that layer slide against the rest.
KWL_ROOM_CC(kwl_RoomCC_s60_15_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_16_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_17_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_19_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_20_Create) { self[type] = 7; }

// The dark, snowy counterpart of routine 8: only the darkness target, 15 in place of 0, and the
// snow target, 20 in place of 0, differ. The speed factors are the same, so both changes ease
// equally fast in either direction if the zones start from equal speeds.
KWL_ROOM_CC(kwl_RoomCC_s60_21_Create) {
    self[newTime] = 0;
    self[spotlight] = 0;

    self[darkness] = 15;
    self[speed_Darkness] *= 5;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 20;
    self[speed_Snow] *= 10;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_22_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_23_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_24_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_25_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_26_Create) { self[bgParallaxDepth] = 6; }

KWL_ROOM_CC(kwl_RoomCC_s60_27_Create) {
    self[bgParallaxDepth] = 6;
    // GameMaker draws the frame given by the whole part of image_index, so 0.5 still shows frame
    // 0, but half a frame further along than a layer starting at 0. Routines 26 and 28 have the
    // same depth and leave the frame alone.
    self[image_index] = 0.5;
}

KWL_ROOM_CC(kwl_RoomCC_s60_28_Create) { self[bgParallaxDepth] = 6; }

KWL_ROOM_CC(kwl_RoomCC_s60_29_Create) {
    self[bgParallaxDepth] = 6;
    self[image_index] = 0.5;
}

KWL_ROOM_CC(kwl_RoomCC_s60_30_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_31_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_32_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_33_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_34_Create) { self[type] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s60_35_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_36_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_37_Create) {
    self[newTime] = 0;
    self[spotlight] = 0;

    self[darkness] = 0;
    self[speed_Darkness] *= 5;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    // The backlight target is the one setting that differs from routine 8: 2.25 in place of 1. The
    // value is therefore not limited to the range 0 to 1.
    self[backlightIntensity] = 2.25;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;
    self[speed_Snow] *= 10;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_38_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_39_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_40_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_41_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_42_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_43_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_44_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_45_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_46_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_47_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_48_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_49_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_50_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_51_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_52_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_53_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_54_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_55_Create) { self[type] = 10; }

// Layers with a depth of -2 scroll vertically in this room, and the sign of scrollSpeedY picks the
// direction. This one and routine 120 do not set the backlight, while the others of the kind set
// it to 1.
KWL_ROOM_CC(kwl_RoomCC_s60_56_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
}

KWL_ROOM_CC(kwl_RoomCC_s60_57_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_58_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_59_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_60_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_61_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_62_Create) { self[type] = 10; }
// The field receives the object's name as a string, not its index. The name is looked up when the
// routine runs, so renaming the object needs no change here.
KWL_ROOM_CC(kwl_RoomCC_s60_63_Create) { self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kSceneryChangeA2)); }
KWL_ROOM_CC(kwl_RoomCC_s60_64_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s60_65_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_66_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s60_67_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_68_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s60_69_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_70_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_71_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_72_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s60_73_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_74_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_75_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_76_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_77_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_78_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_79_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_80_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_81_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s60_82_Create) { self[type] = 5; }

// Routines 83 and 98: the two weather zones whose settings are alike.
namespace {
// One body serves both routines, so an edit here changes both zones at once. A zone that needs its
// own value has to get a body of its own.
struct AlikeWeatherZone final : kwl::Frame {
    void Run() {
        Lines();
        self[newTime] = 0;
        self[spotlight] = 0;

        // Darkness and snow get targets but no scaled speeds here, so they ease at the rate the
        // create event gave them, while colour and backlight run five times faster.
        self[darkness] = 0;

        self[backgroundColour] = 3808542;
        self[speed_BackgroundColour] *= 5;

        self[backlightIntensity] = 1;
        self[speed_BacklightIntensity] *= 5;

        self[snow] = 0;

        self[dontDestroy] = 1;
    }
};
}  // namespace

KWL_ROOM_CC_FRAME(kwl_RoomCC_s60_83_Create, AlikeWeatherZone);

KWL_ROOM_CC(kwl_RoomCC_s60_84_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_85_Create) { self[type] = 7; }
// isActive is more than an on-off flag in this room: it is 0 here, 1 in routine 105 and 2 in
// routine 109, so a test for nonzero would not tell the last two apart.
KWL_ROOM_CC(kwl_RoomCC_s60_86_Create) { self[isActive] = 0; }

KWL_ROOM_CC(kwl_RoomCC_s60_87_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_88_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_89_Create) { self[scrollSpeedX] = -0.125; }

KWL_ROOM_CC(kwl_RoomCC_s60_90_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_91_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

// Routines 92 to 95 mirror routines 15, 16, 35 and 36: the same speed and backlight, with the sign
// turned round so that the layers drift the opposite way.
KWL_ROOM_CC(kwl_RoomCC_s60_92_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_93_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_94_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_95_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_96_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_97_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC_FRAME(kwl_RoomCC_s60_98_Create, AlikeWeatherZone);

KWL_ROOM_CC(kwl_RoomCC_s60_99_Create) { self[bgBacklight] = 1; }
// This layer and the next move at equal speeds in opposite directions, so they part at 0.6 per
// step of the scroll, twice the speed of either.
KWL_ROOM_CC(kwl_RoomCC_s60_100_Create) { self[scrollSpeedX] = 0.3; }
KWL_ROOM_CC(kwl_RoomCC_s60_101_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s60_102_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s60_103_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s60_104_Create) { self[bgBacklight] = 1; }

KWL_ROOM_CC_AT(kwl_RoomCC_s60_105_Create, 2) {
    // The owner is set before the first element is written, an order that all three list routines
    // keep. The elements then fill the list from index 0 without a gap, so a further target takes
    // the next free index.
    SetArrayOwner(kListOwner);
    self[target_Object][0] = Obj(a::kListedObjectD);
    self[target_Object][1] = Obj(a::kAuroraBackground);

    self[isActive] = 1;
}

// Unlike the other weather zones, this one writes neither darkness nor snow, so both fields keep
// what the create event gave them instead of being forced to 0.
KWL_ROOM_CC(kwl_RoomCC_s60_106_Create) {
    self[newTime] = 0;
    self[spotlight] = 0;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1;
    self[speed_BacklightIntensity] *= 5;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_107_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_108_Create) { self[type] = 10; }

KWL_ROOM_CC_AT(kwl_RoomCC_s60_109_Create, 2) {
    SetArrayOwner(kListOwner);
    self[target_Object][0] = Obj(a::kSceneryChangeB1);
    self[target_Object][1] = Obj(a::kSceneryChangeB2);
    self[target_Object][2] = Obj(a::kSceneryChangeB3);
    self[target_Object][3] = Obj(a::kSceneryChangeB4);
    self[target_Object][4] = Obj(a::kListedObjectE);

    self[isActive] = 2;
}

KWL_ROOM_CC(kwl_RoomCC_s60_110_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s60_111_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_112_Create) { self[type] = 10; }

// The body lives in the shared type roomcode::SwayingLayer, so an edit there also reaches any
// other routine bound to it. A change meant for this layer alone needs a separate frame type.
KWL_ROOM_CC_FRAME(kwl_RoomCC_s60_113_Create, roomcode::SwayingLayer);

KWL_ROOM_CC(kwl_RoomCC_s60_114_Create) { self[scrollSpeedX] = 0.05; }
KWL_ROOM_CC(kwl_RoomCC_s60_115_Create) { self[scrollSpeedX] = 0.025; }
KWL_ROOM_CC(kwl_RoomCC_s60_116_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_117_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_118_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_119_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s60_120_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
}

KWL_ROOM_CC(kwl_RoomCC_s60_121_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_122_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_123_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

// This list routine does not write isActive, so the instance keeps the value it already had, where
// routines 105 and 109 set 1 and 2.
KWL_ROOM_CC_AT(kwl_RoomCC_s60_124_Create, 2) {
    SetArrayOwner(kListOwner);
    self[target_Object][0] = Obj(a::kListedObjectA);
    self[target_Object][1] = Obj(a::kListedObjectB);
    self[target_Object][2] = Obj(a::kFollowedLayerA);
    self[target_Object][3] = Obj(a::kListedObjectC);
}

KWL_ROOM_CC(kwl_RoomCC_s60_125_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s60_126_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s60_127_Create) { self[type] = 5; }

// The target is this same room, so the warp moves the players within the stage, and the return
// instance decides where they come out. Routine 129 differs only in that instance; giving both the
// same one would merge their two exits.
KWL_ROOM_CC(kwl_RoomCC_s60_128_Create) {
    self[target_Room] = Rm(a::s60);
    self[target_WarpBack] = Inst(kWarpBackA);
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s60_129_Create) {
    self[target_Room] = Rm(a::s60);
    self[target_WarpBack] = Inst(kWarpBackB);
    self[resetTimer] = -1;
}
