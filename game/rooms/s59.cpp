// Stage 59, s59. The room routine enters it as an ordinary stage. The
// instance routines number the five collectibles, make stage-type zones and
// water bodies, force a direction on two instances, set up the background
// layers (scroll speeds, depths, backlight, see-through and frame, a layer
// that follows another object's layer and one that sways), the weather zones
// that move the day towards night, the three scenery changes and the objects
// their touch removes, a despawn zone's targets, a button prompt and two
// warps within the room. A weather zone's easing speeds are scaled from what
// its create event gave them.
//
// The routines stand line for line as their source numbers its statements
// (a blank line where a line holds none): their records report those lines.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

// The two places the room's warps bring the players back to.
constexpr int32_t kWarpBackA = 149157;
// Routine 130 uses this one and routine 129 the one above; swapping the two would exchange where
// the warps lead.
constexpr int32_t kWarpBackB = 149159;

}  // namespace

// No weather is set on entry, unlike in s53 and s58; here the weather zones below carry the
// values.
KWL_ROOM(kwl_Room_s59_Create) { Call(room_Enter, 4, 0); }

// Routines 0 to 3 give the numbers 2 to 5, and routine 5 gives the missing 1.
KWL_ROOM_CC(kwl_RoomCC_s59_0_Create) { self[coinNumber] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s59_1_Create) { self[coinNumber] = 3; }
KWL_ROOM_CC(kwl_RoomCC_s59_2_Create) { self[coinNumber] = 4; }
KWL_ROOM_CC(kwl_RoomCC_s59_3_Create) { self[coinNumber] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_4_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_5_Create) { self[coinNumber] = 1; }
// Routine 69 forces the same direction on the second instance.
KWL_ROOM_CC(kwl_RoomCC_s59_6_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s59_7_Create) { self[type] = 5; }

// A weather zone holds target values and the speeds at which the weather eases to them. Counted in
// 34ths of the day, the zones' times run 26 here, 27 in routine 21, 28 in routines 37, 60 and 61,
// then 29, 30 and 31 in routines 86, 101 and 109, so each step moves the day on by 1/34.
KWL_ROOM_CC(kwl_RoomCC_s59_8_Create) {
    self[newTime] = 13.0 / 17;
    self[spotlight] = 0;

    self[darkness] = 0;
    // The speeds are multiplied, not set, so this routine has to run after the create event has
    // filled them, and only once: a second run would make this speed 25 times the original instead
    // of 5.
    self[speed_Darkness] *= 5;

    self[backgroundColour] = 14395727;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;
    // Snow is sped up by 10 where the other values get 5.
    self[speed_Snow] *= 10;

    // Every weather zone in this room sets this flag.
    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_9_Create) { self[scrollSpeedX] = -0.05; }
KWL_ROOM_CC(kwl_RoomCC_s59_10_Create) { self[scrollSpeedX] = -0.1; }
KWL_ROOM_CC(kwl_RoomCC_s59_11_Create) { self[scrollSpeedX] = -0.3; }
// This speed and the next halve: 0.0125, then 0.00625, a quarter and an eighth of routine 9's
// 0.05.
KWL_ROOM_CC(kwl_RoomCC_s59_12_Create) { self[scrollSpeedX] = -0.0125; }
KWL_ROOM_CC(kwl_RoomCC_s59_13_Create) { self[scrollSpeedX] = -0.00625; }

KWL_ROOM_CC(kwl_RoomCC_s59_14_Create) {
    self[scrollSpeedX] = -0.15;
    // GameMaker's alpha runs from 0 to 1, so about a third of what lies behind shows through.
    self[image_alpha] = 0.66;
}

// Routines 15, 16, 35 and 36 hold the same pair of values; routines 95 to 98 mirror them with a
// positive speed.
KWL_ROOM_CC(kwl_RoomCC_s59_15_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_16_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_17_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_18_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_19_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_20_Create) { self[type] = 7; }

// This is the only zone in the room that asks for darkness or snow above zero. The zones of
// routines 8 and 37 bring both back to 0 with the same speed factors, so the change is as quick in
// either direction.
KWL_ROOM_CC(kwl_RoomCC_s59_21_Create) {
    self[newTime] = 27.0 / 34;
    self[spotlight] = 0;

    self[darkness] = 15;
    self[speed_Darkness] *= 5;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1.25;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 10;
    self[speed_Snow] *= 10;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_22_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_23_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_24_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_25_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_26_Create) { self[bgParallaxDepth] = 6; }

KWL_ROOM_CC(kwl_RoomCC_s59_27_Create) {
    self[bgParallaxDepth] = 6;
    // GameMaker drops the fraction when it picks a frame, so 0.5 still draws frame 0. If the
    // sprite animates, it starts half a frame ahead of one that begins at 0, such as an otherwise
    // equal layer.
    self[image_index] = 0.5;
}

KWL_ROOM_CC(kwl_RoomCC_s59_28_Create) { self[bgParallaxDepth] = 6; }

KWL_ROOM_CC(kwl_RoomCC_s59_29_Create) {
    self[bgParallaxDepth] = 6;
    self[image_index] = 0.5;
}

KWL_ROOM_CC(kwl_RoomCC_s59_30_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_31_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_32_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_33_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_34_Create) { self[type] = 5; }

KWL_ROOM_CC(kwl_RoomCC_s59_35_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_36_Create) {
    self[scrollSpeedX] = -0.15;
    self[bgBacklight] = 1;
}

// The time here, 14/17, is 28/34. Routine 60 aims at the same values but eases to them far more
// slowly.
KWL_ROOM_CC(kwl_RoomCC_s59_37_Create) {
    self[newTime] = 14.0 / 17;
    self[spotlight] = 0;

    self[darkness] = 0;
    self[speed_Darkness] *= 5;

    self[backgroundColour] = 12816076;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;
    self[speed_Snow] *= 10;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_38_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_39_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_40_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_41_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_42_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_43_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_44_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_45_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_46_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_47_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_48_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_49_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_50_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_51_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_52_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_53_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_54_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_55_Create) { self[type] = 10; }

// Layers with a depth of -2 scroll vertically in this room. Routines 57, 90, 91, 123 and 124
// repeat these values, while 93, 94, 99, 100, 125 and 126 use a speed of +0.15 and so run the
// other way.
KWL_ROOM_CC(kwl_RoomCC_s59_56_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_57_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_58_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_59_Create) { self[type] = 7; }

// The targets match routine 37's, but the colour speed is cut to 0.15 and the backlight speed to
// 0.1 of the original. From equal starting speeds that makes the backlight ease 50 times slower
// than there (5 / 0.1). The darkness and snow speeds keep their create-event values.
KWL_ROOM_CC(kwl_RoomCC_s59_60_Create) {
    self[newTime] = 14.0 / 17;
    self[spotlight] = 0;

    self[darkness] = 0;

    self[backgroundColour] = 12816076;
    self[speed_BackgroundColour] *= 0.15;

    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 0.1;

    self[snow] = 0;

    self[dontDestroy] = 1;
}

// The time is that of routines 37 and 60, so going between these zones changes the colour and
// backlight but not the target hour. The colour is routine 21's, eased at a tenth of the original
// speed.
KWL_ROOM_CC(kwl_RoomCC_s59_61_Create) {
    self[newTime] = 14.0 / 17;
    self[spotlight] = 0;

    self[darkness] = 0;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 0.1;

    // The highest backlight target in the room; its speed is left as the create event set it.
    self[backlightIntensity] = 2;

    self[snow] = 0;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_62_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_63_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_64_Create) { self[type] = 10; }
// The field takes the object's name as a string, not its index, hence the call to object_get_name.
KWL_ROOM_CC(kwl_RoomCC_s59_65_Create) { self[bgParallaxMatch] = Call(fn::object_get_name, Obj(a::kSceneryChangeA2)); }

KWL_ROOM_CC_AT(kwl_RoomCC_s59_66_Create, 2) {
    // The owner is set before the first element is written, as in the other two list routines.
    // GameMaker arrays are copy-on-write, and the owner decides whether an indexed write changes
    // the array in place or works on a copy, so keep this line first.
    SetArrayOwner(kListOwner);
    // The list fills indexes 0 to 3 without a gap; a new target goes at 4. Unlike routines 108 and
    // 112, this one doesn't touch isActive.
    self[target_Object][0] = Obj(a::kListedObjectA);
    self[target_Object][1] = Obj(a::kListedObjectB);
    self[target_Object][2] = Obj(a::kFollowedLayerA);
    self[target_Object][3] = Obj(a::kListedObjectC);
}

// Routines 71 and 75 give two more water bodies this type.
KWL_ROOM_CC(kwl_RoomCC_s59_67_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s59_68_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_69_Create) { self[forceDirection] = -1; }
KWL_ROOM_CC(kwl_RoomCC_s59_70_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_71_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s59_72_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_73_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_74_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_75_Create) { self[waterType] = 2; }
KWL_ROOM_CC(kwl_RoomCC_s59_76_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_77_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_78_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_79_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_80_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_81_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_82_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_83_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_84_Create) { self[type] = 8; }
KWL_ROOM_CC(kwl_RoomCC_s59_85_Create) { self[type] = 5; }

// 29/34 of the day. Only the colour and backlight are sped up; darkness and snow ease to 0 at
// their create-event speeds.
KWL_ROOM_CC(kwl_RoomCC_s59_86_Create) {
    self[newTime] = 29.0 / 34;
    self[spotlight] = 0;

    self[darkness] = 0;

    self[backgroundColour] = 723841;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_87_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_88_Create) { self[type] = 7; }
// The three scenery changes are told apart by isActive: 0 here, 1 in routine 108 and 2 in routine
// 112. This one lists no target objects of its own.
KWL_ROOM_CC(kwl_RoomCC_s59_89_Create) { self[isActive] = 0; }

KWL_ROOM_CC(kwl_RoomCC_s59_90_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_91_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

// This layer scrolls sideways only and leaves its depth and backlight as they were.
KWL_ROOM_CC(kwl_RoomCC_s59_92_Create) { self[scrollSpeedX] = -0.125; }

KWL_ROOM_CC(kwl_RoomCC_s59_93_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_94_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

// Routines 95 to 98 are four equal layers; a change to one would set it apart from the rest.
KWL_ROOM_CC(kwl_RoomCC_s59_95_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_96_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_97_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_98_Create) {
    self[scrollSpeedX] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_99_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_100_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

// 15/17 is 30/34 of the day. The backlight target of 1 is the lowest of the room's weather zones.
KWL_ROOM_CC(kwl_RoomCC_s59_101_Create) {
    self[newTime] = 15.0 / 17;
    self[spotlight] = 0;

    self[darkness] = 0;

    self[backgroundColour] = 8535825;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1;
    self[speed_BacklightIntensity] *= 5;

    self[snow] = 0;

    self[dontDestroy] = 1;
}

// Routines 102 and 105 to 107 set the backlight alone, so these layers keep the scroll speed and
// depth they already had.
KWL_ROOM_CC(kwl_RoomCC_s59_102_Create) { self[bgBacklight] = 1; }
// This layer and the next scroll at equal speeds in opposite directions.
KWL_ROOM_CC(kwl_RoomCC_s59_103_Create) { self[scrollSpeedX] = 0.3; }
KWL_ROOM_CC(kwl_RoomCC_s59_104_Create) { self[scrollSpeedX] = -0.3; }
KWL_ROOM_CC(kwl_RoomCC_s59_105_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s59_106_Create) { self[bgBacklight] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s59_107_Create) { self[bgBacklight] = 1; }

// The second scenery change lists two objects, at indexes 0 and 1, and marks itself with isActive
// 1.
KWL_ROOM_CC_AT(kwl_RoomCC_s59_108_Create, 2) {
    SetArrayOwner(kListOwner);
    self[target_Object][0] = Obj(a::kListedObjectD);
    self[target_Object][1] = Obj(a::kAuroraBackground);

    self[isActive] = 1;
}

// The latest hour in the room, 31/34. Darkness and snow aren't assigned here, so the zone keeps
// whatever its create event gave it for both, where the other weather zones set them outright.
KWL_ROOM_CC(kwl_RoomCC_s59_109_Create) {
    self[newTime] = 31.0 / 34;
    self[spotlight] = 0;

    self[backgroundColour] = 3808542;
    self[speed_BackgroundColour] *= 5;

    self[backlightIntensity] = 1.5;
    self[speed_BacklightIntensity] *= 5;

    self[dontDestroy] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_110_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_111_Create) { self[type] = 10; }

// The third scenery change has the longest list, five objects at indexes 0 to 4.
KWL_ROOM_CC_AT(kwl_RoomCC_s59_112_Create, 2) {
    SetArrayOwner(kListOwner);
    self[target_Object][0] = Obj(a::kSceneryChangeB1);
    self[target_Object][1] = Obj(a::kSceneryChangeB2);
    self[target_Object][2] = Obj(a::kSceneryChangeB3);
    self[target_Object][3] = Obj(a::kSceneryChangeB4);
    self[target_Object][4] = Obj(a::kListedObjectE);

    self[isActive] = 2;
}

KWL_ROOM_CC(kwl_RoomCC_s59_113_Create) { self[type] = 10; }
KWL_ROOM_CC(kwl_RoomCC_s59_114_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_115_Create) { self[type] = 10; }

// The body is the shared roomcode::SwayingLayer, so an edit there changes this layer too; to alter
// this one alone, give the routine its own body, as s54 does for its swaying layer.
KWL_ROOM_CC_FRAME(kwl_RoomCC_s59_116_Create, roomcode::SwayingLayer);

KWL_ROOM_CC(kwl_RoomCC_s59_117_Create) { self[scrollSpeedX] = 0.05; }
KWL_ROOM_CC(kwl_RoomCC_s59_118_Create) { self[scrollSpeedX] = 0.025; }
KWL_ROOM_CC(kwl_RoomCC_s59_119_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_120_Create) { self[type] = 7; }
KWL_ROOM_CC(kwl_RoomCC_s59_121_Create) { self[type] = 5; }
KWL_ROOM_CC(kwl_RoomCC_s59_122_Create) { self[type] = 10; }

KWL_ROOM_CC(kwl_RoomCC_s59_123_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_124_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = -0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_125_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_126_Create) {
    self[bgParallaxDepth] = -2;
    self[scrollSpeedY] = 0.15;
    self[bgBacklight] = 1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_127_Create) {
    // The same prompt number as kTagTeamPrompt in s56 and s56b1, whose prompts set these same five
    // fields to equal values.
    self[buttonPrompt] = 159;
    self[collisionClear_Window] = 1;
    // The counter is copied from the window, so the window has to be set first; both end up at 1.
    self[collisionClear] = self[collisionClear_Window];
    self[condition] = 7;
    // In GameMaker y grows downwards, so a negative offset raises the prompt.
    self[offset_Y] = -40;
}

KWL_ROOM_CC(kwl_RoomCC_s59_128_Create) { self[type] = 5; }

// The target is s59 itself, so the players stay in the stage and the return instance alone decides
// where they come out.
KWL_ROOM_CC(kwl_RoomCC_s59_129_Create) {
    self[target_Room] = Rm(a::s59);
    self[target_WarpBack] = Inst(kWarpBackA);
    // The warps between s52 and s52x set the same -1, while the bonus warps leave resetTimer
    // alone.
    self[resetTimer] = -1;
}

KWL_ROOM_CC(kwl_RoomCC_s59_130_Create) {
    self[target_Room] = Rm(a::s59);
    self[target_WarpBack] = Inst(kWarpBackB);
    self[resetTimer] = -1;
}

// The pool under the floor: lava, as the room's other water bodies are.
KWL_ROOM_CC(kwl_RoomCC_s59_131_Create) { self[waterType] = 2; }
