// The creation code of stages 24, 25, 28, 32 to 35, 38, 39, 41 to 44, 46, 48,
// 58, 94 and 95 with their bonus rooms, and of the minigame rooms m3, m03, m4
// and m5, each room entered through the real start-up: the room-entry call
// and the calls the room routine makes after it, the globals it leaves, the
// values each instance routine stores (their kinds included), and 120 frames
// with a player in the room without a runtime error.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Hooked;
using roomtest::Log;
using roomtest::RoomCode;
using roomtest::Spy;

// What a routine leaves in a variable.
struct Expect {
    // Selects the comparison Holds makes. The kind is part of the expectation: a variable that
    // holds a string does not satisfy a kNumber.
    enum Kind { kNumber, kFloat, kRef, kText, kNameOf } kind;
    double number = 0;   // the real, or the float the built-in keeps
    uint32_t type = 0;   // a reference's type code
    int32_t index = 0;   // a reference's index, or the object whose name
    // Used by kText alone and null for the other kinds. It points at a string literal, so it needs
    // no owner.
    const char* text = nullptr;
};
// Fills just the first two members; type, index and text keep their defaults. Holds compares the
// number exactly, so the literals carry all their digits.
Expect Num(double v) { return {Expect::kNumber, v}; }
// image_alpha, which the runner keeps as a float.
Expect Alpha(double v) { return {Expect::kFloat, v}; }
// The 0 fills the unused number in between, since the members are set by position. Reordering the
// fields of Expect would silently change what these helpers store.
Expect Ref(uint32_t type, int32_t index) { return {Expect::kRef, 0, type, index}; }
Expect Text(const char* text) { return {Expect::kText, 0, 0, 0, text}; }
// The name object_get_name gives the object.
Expect NameOf(int32_t object) { return {Expect::kNameOf, 0, 0, object}; }
// A rate the routine multiplies: the create event's default times the factor.
Expect Mul(double initial, double factor) { return Num(initial * factor); }

// Routine n leaves `value` in its instance's variable `var`.
struct Want {
    // Index of the routine within its room. Placed(n) turns it into the instance that ran the
    // routine; -1 occurs just in the placeholder lists of rooms without routines.
    int n;
    // Null in the first row marks a list as empty, which Case relies on when it sets the count.
    const kwl::Var* var;
    Expect value;
};

// A number as the spies note it.
std::string N(double v) {
    char text[32];
    // Seventeen significant digits identify a double uniquely, so two different volumes cannot
    // print alike. N(0.7) gives 0.69999999999999996 and not 0.7.
    snprintf(text, sizeof text, "%.17g", v);
    return text;
}
// "ref<index>", as the spies note a reference argument.
std::string R(int32_t index) { return "ref" + std::to_string(index); }

// ---- what each routine stores, routine by routine ----

const Want kS24[] = {
    {0, &pause_Action, Num(90)}, {1, &pause_Action, Num(90)}, {2, &pause_Action, Num(180)},
    {3, &pause_Action, Num(270)}, {4, &pause_Action, Num(90)}, {5, &pause_Action, Num(180)},
    {6, &pause_Action, Num(270)}, {7, &pause_Action, Num(360)}, {8, &pause_Action, Num(450)},
    {9, &pause_Action, Num(540)}, {10, &pause_Action, Num(120)}, {11, &coinNumber, Num(1)},
    {12, &coinNumber, Num(2)}, {13, &coinNumber, Num(5)}, {14, &coinNumber, Num(3)}, {15, &coinNumber, Num(4)},
    {16, &target_Room, Ref(REF_ROOM, a::s24b1)}, {16, &target_WarpBack, Ref(REF_INSTANCE, 129532)},
    {17, &target_Room, Ref(REF_ROOM, a::s24b2)}, {17, &target_WarpBack, Ref(REF_INSTANCE, 129540)},
    {18, &image_alpha, Alpha(0.015)}, {18, &bgParallaxDepth, Num(0)}, {18, &bgBacklight, Num(0.6)},
    {18, &scrollSpeedX, Num(-1)}, {18, &scrollSpeedY, Num(0.5)}, {19, &image_alpha, Alpha(0.015)},
    {19, &bgParallaxDepth, Num(0)}, {19, &bgBacklight, Num(0.6)}, {19, &scrollSpeedX, Num(-1.25)},
    {19, &scrollSpeedY, Num(-0.45)}, {20, &scrollSpeedX, Num(-0.8)}, {21, &scrollSpeedX, Num(-0.6)},
    {22, &scrollSpeedX, Num(-0.4)}, {23, &scrollSpeedX, Num(-0.3)}, {24, &scrollSpeedX, Num(-0.1)},
    {25, &scrollSpeedX, Num(-1.3)}, {26, &timeOfDay, Num(0.3529411764705882)}, {27, &forcedDespawn, Num(0)},
    {28, &bgParallaxDepth, Num(6)}, {29, &type, Num(7)}, {30, &type, Num(5)}, {31, &type, Num(7)},
    {32, &type, Num(10)}, {33, &type, Num(10)}, {34, &type, Num(5)}, {35, &type, Num(7)}, {36, &type, Num(5)},
    {37, &type, Num(7)}, {38, &type, Num(10)}, {39, &bgBacklight, Num(0.5)},
    {40, &newTime, Num(0.38235294117647056)}, {40, &backgroundColour, Num(3808542)},
    {40, &backlightIntensity, Num(1.25)}, {40, &speed_BacklightIntensity, Mul(0.005, 0.1)}, {40, &darkness, Num(15)},
    {40, &speed_Darkness, Mul(1, 0.1)}, {40, &spotlight, Num(0)}, {41, &scrollSpeedX, Num(-0.1)},
    {42, &type, Num(5)}, {43, &type, Num(7)}, {44, &bgParallaxDepth, Num(6)}, {44, &image_index, Num(0.5)}};
// The value on the instance. The global of the same name is a separate variable, which the stage
// 25 test follows.
const Want kS24B1[] = {
    {0, &everythingIsIce, Num(1)}};
// The values rise by 90 per routine: routine n stores 90 * (n + 1), from 90 for routine 0 to 540
// for routine 5.
const Want kS24B2[] = {
    {0, &pause_Action, Num(90)}, {1, &pause_Action, Num(180)}, {2, &pause_Action, Num(270)},
    {3, &pause_Action, Num(360)}, {4, &pause_Action, Num(450)}, {5, &pause_Action, Num(540)}};
// Warps 20 to 24 lead to s25b1 to s25b5 and store the coin numbers 1 to 5. The bonus rooms' own
// lists hold the matching coinNumber, so a renumbered coin has to change in both places.
const Want kS25[] = {
    {0, &everythingIsIce, Num(1)}, {1, &type, Num(10)}, {2, &scrollSpeedX, Num(-1.3)},
    {3, &image_alpha, Alpha(0.015)}, {3, &bgParallaxDepth, Num(0)}, {3, &bgBacklight, Num(0.6)},
    {3, &scrollSpeedX, Num(-1)}, {3, &scrollSpeedY, Num(0.5)}, {4, &image_alpha, Alpha(0.015)},
    {4, &bgParallaxDepth, Num(0)}, {4, &bgBacklight, Num(0.6)}, {4, &scrollSpeedX, Num(-1.25)},
    {4, &scrollSpeedY, Num(-0.45)}, {5, &scrollSpeedX, Num(-0.8)}, {6, &scrollSpeedX, Num(-0.6)},
    {7, &scrollSpeedX, Num(-0.4)}, {8, &scrollSpeedX, Num(-0.3)}, {9, &scrollSpeedX, Num(-0.1)},
    {10, &bgBacklight, Num(0.2)}, {11, &bgBacklight, Num(0.2)}, {12, &image_index, Num(0.5)},
    {13, &timeOfDay, Num(0.5588235294117647)}, {14, &bgParallaxDepth, Num(5)}, {15, &bgParallaxDepth, Num(5)},
    {16, &bgParallaxDepth, Num(5)}, {17, &ignoreY, Num(1)}, {18, &cutsceneLink, Num(-2)},
    {19, &cutsceneLink, Num(-2)}, {20, &target_Room, Ref(REF_ROOM, a::s25b1)},
    {20, &target_WarpBack, Ref(REF_INSTANCE, 129051)}, {20, &hasCoin, Ref(REF_OBJECT, a::oCometShard)},
    {20, &hasCoinNumber, Num(1)}, {21, &target_Room, Ref(REF_ROOM, a::s25b2)},
    {21, &target_WarpBack, Ref(REF_INSTANCE, 129056)}, {21, &hasCoin, Ref(REF_OBJECT, a::oCometShard)},
    {21, &hasCoinNumber, Num(2)}, {22, &target_Room, Ref(REF_ROOM, a::s25b3)},
    {22, &target_WarpBack, Ref(REF_INSTANCE, 129057)}, {22, &hasCoin, Ref(REF_OBJECT, a::oCometShard)},
    {22, &hasCoinNumber, Num(3)}, {23, &target_Room, Ref(REF_ROOM, a::s25b4)},
    {23, &target_WarpBack, Ref(REF_INSTANCE, 129058)}, {23, &hasCoin, Ref(REF_OBJECT, a::oCometShard)},
    {23, &hasCoinNumber, Num(4)}, {24, &target_Room, Ref(REF_ROOM, a::s25b5)},
    {24, &target_WarpBack, Ref(REF_INSTANCE, 129059)}, {24, &hasCoin, Ref(REF_OBJECT, a::oCometShard)},
    {24, &hasCoinNumber, Num(5)}};
// Coin 1 of the stage, which warp 20 of kS25 names.
const Want kS25B1[] = {
    {0, &type, Num(7)}, {1, &type, Num(5)}, {2, &type, Num(7)}, {3, &type, Num(5)}, {4, &coinNumber, Num(1)},
    {5, &everythingIsIce, Num(1)}};
// The room the stage 25 test uses to watch the ice flag pass from the instance to the global.
const Want kS25B2[] = {
    {0, &coinNumber, Num(2)}, {1, &everythingIsIce, Num(1)}};
// The one bonus room of stage 25 whose list has no everythingIsIce.
const Want kS25B3[] = {
    {0, &coinNumber, Num(3)}, {1, &type, Num(10)}, {2, &type, Num(7)}, {3, &type, Num(5)}, {4, &type, Num(8)}};
const Want kS25B4[] = {
    {0, &type, Num(10)}, {1, &type, Num(7)}, {2, &everythingIsIce, Num(1)}, {3, &coinNumber, Num(4)}};
// Three routines store damageEnemies 2, a number and not a flag, so a 1 would be reported.
const Want kS25B5[] = {
    {0, &coinNumber, Num(5)}, {1, &everythingIsIce, Num(1)}, {2, &type, Num(10)}, {3, &damageEnemies, Num(2)},
    {4, &damageEnemies, Num(2)}, {5, &damageEnemies, Num(2)}, {6, &type, Num(5)}};
// Coin 5 sits on routine 5, not 4, because routine 4 belongs to a zone: coin numbers and routine
// indices do not run in step. Routine 6 stores the object for its coins and no number.
const Want kS32[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)}, {3, &coinNumber, Num(4)},
    {4, &type, Num(10)}, {5, &coinNumber, Num(5)}, {6, &coinObject, Ref(REF_OBJECT, a::oCometCoin)},
    {7, &target_Room, Ref(REF_ROOM, a::s32b1)}, {7, &target_WarpBack, Ref(REF_INSTANCE, 135115)}, {8, &type, Num(5)},
    {9, &type, Num(7)}, {10, &type, Num(7)}, {11, &type, Num(5)}, {12, &type, Num(5)},
    {13, &target_Room, Ref(REF_ROOM, a::s32b2)}, {13, &target_WarpBack, Ref(REF_INSTANCE, 135119)},
    {14, &timeOfDay, Num(0.5588235294117647)}, {15, &type, Num(7)}, {16, &type, Num(7)}, {17, &type, Num(7)},
    {18, &bgParallaxDepth, Num(2)}, {19, &bgParallaxDepth, Num(6)}, {20, &bgParallaxDepth, Num(4)},
    {21, &bgParallaxDepth, Num(6)}, {22, &type, Num(10)}};
// The room has no instance routines, but C++ allows no array of length zero. The row with a null
// variable stands for "nothing": Case sees it and sets wantCount to 0, so the row itself is never
// looked up.
const Want kS32B1[] = {{-1, nullptr, Num(0)}};
const Want kS32B2[] = {{-1, nullptr, Num(0)}};
// Routines 8 and 9 differ just in directionCheck, -1 and 1. Routine 15's backgroundColour,
// 1378579, is the same value routine 12 stores as bgColour. The rate Mul(0.01, 10) is ten times
// the default.
const Want kS34[] = {
    {0, &mute, Num(1)}, {1, &type, Num(5)}, {2, &type, Num(7)}, {3, &type, Num(10)}, {4, &ignoreY, Num(1)},
    {5, &cutsceneLink, Num(-2)}, {6, &dingTime_Max, Num(1)}, {7, &dingTime_Max, Num(1)}, {8, &damageEnemies, Num(2)},
    {8, &directionCheck, Num(-1)}, {8, &ignorePlayer, Num(1)}, {9, &damageEnemies, Num(2)},
    {9, &directionCheck, Num(1)}, {9, &ignorePlayer, Num(1)}, {10, &forceDirection, Num(1)},
    {11, &timeOfDay, Num(0.11764705882352941)}, {12, &bgParallaxDepth, Num(0)}, {12, &silhouette, Num(11)},
    {12, &bgColour, Num(1378579)}, {13, &bgParallaxDepth, Num(6)}, {14, &backgroundColour, Num(1509196)},
    {14, &speed_BackgroundColour, Mul(0.01, 10)}, {14, &dontDestroy, Num(1)}, {15, &backgroundColour, Num(1378579)},
    {15, &speed_BackgroundColour, Mul(0.01, 10)}, {15, &dontDestroy, Num(1)}};
// Variables of one name hold different kinds here. type is a number in most rows and the text
// "DIRT" in routine 57; target_Object is an instance in some rows and an object in others.
// speed_Fog is set outright with Num(1) in some zones and scaled from its default with Mul(0.1, 5)
// in routine 53.
const Want kS28[] = {
    {0, &target_Water, Ref(REF_INSTANCE, 133007)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)},
    {3, &coinNumber, Num(1)}, {4, &coinNumber, Num(5)}, {5, &coinNumber, Num(4)},
    {6, &target_Room, Ref(REF_ROOM, a::s28b1)}, {6, &target_WarpBack, Ref(REF_INSTANCE, 133386)},
    {7, &target_Room, Ref(REF_ROOM, a::s28b3)}, {7, &target_WarpBack, Ref(REF_INSTANCE, 133396)},
    {8, &target_Room, Ref(REF_ROOM, a::s28b2)}, {8, &target_WarpBack, Ref(REF_INSTANCE, 133398)},
    {9, &waterType, Num(2)}, {10, &waterType, Num(2)}, {11, &waterType, Num(2)}, {12, &waterType, Num(2)},
    {13, &waterType, Num(2)}, {14, &waterType, Num(2)}, {15, &waterType, Num(2)}, {16, &waterType, Num(2)},
    {17, &waterType, Num(2)}, {18, &type, Num(7)}, {19, &type, Num(8)}, {20, &type, Num(7)}, {21, &type, Num(8)},
    {22, &type, Num(8)}, {23, &type, Num(7)}, {24, &type, Num(7)}, {25, &type, Num(7)}, {26, &type, Num(7)},
    {27, &type, Num(8)}, {28, &type, Num(8)}, {29, &type, Num(7)}, {30, &type, Num(7)}, {31, &type, Num(7)},
    {32, &type, Num(8)}, {33, &type, Num(5)}, {34, &type, Num(5)}, {35, &type, Num(7)}, {36, &type, Num(7)},
    {37, &target_Object, Ref(REF_INSTANCE, 133323)}, {37, &target_Destroy, Num(1)}, {37, &selfdestruct, Num(1)},
    {38, &target_Object, Ref(REF_INSTANCE, 133324)}, {38, &target_Destroy, Num(1)}, {38, &selfdestruct, Num(1)},
    {39, &target_Object, Ref(REF_INSTANCE, 133326)}, {39, &target_Destroy, Num(1)}, {39, &selfdestruct, Num(1)},
    {40, &target_Object, Ref(REF_OBJECT, a::oForcedDespawn)}, {40, &target_Destroy, Num(1)},
    {40, &selfdestruct, Num(1)}, {41, &target_Object, Ref(REF_OBJECT, a::oStageType)},
    {41, &target_Destroy, Num(1)}, {41, &selfdestruct, Num(1)},
    {42, &target_Object, Ref(REF_OBJECT, a::kSpeedFamily)}, {42, &target_Destroy, Num(1)},
    {42, &selfdestruct, Num(1)}, {43, &target_Object, Ref(REF_INSTANCE, 133327)}, {43, &target_Destroy, Num(1)},
    {43, &selfdestruct, Num(1)}, {44, &target_Object, Ref(REF_INSTANCE, 133327)}, {44, &target_Destroy, Num(1)},
    {44, &selfdestruct, Num(1)}, {45, &target_Object, Ref(REF_INSTANCE, 133324)}, {45, &target_Destroy, Num(1)},
    {45, &selfdestruct, Num(1)}, {46, &fog, Num(35)}, {46, &dontDestroy, Num(1)}, {47, &fog, Num(15)},
    {47, &backgroundColour, Num(2367289)}, {47, &speed_BackgroundColour, Mul(0.01, 5)}, {47, &dontDestroy, Num(1)},
    {48, &fog, Num(20)}, {48, &dontDestroy, Num(1)}, {49, &fog, Num(25)}, {49, &dontDestroy, Num(1)},
    {50, &fog, Num(30)}, {50, &dontDestroy, Num(1)}, {51, &fog, Num(40)}, {51, &backgroundColour, Num(2367289)},
    {51, &dontDestroy, Num(1)}, {52, &fog, Num(35)}, {52, &speed_Fog, Num(1)}, {53, &fog, Num(10)},
    {53, &speed_Fog, Mul(0.1, 5)}, {53, &backgroundColour, Num(14395727)},
    {53, &speed_BackgroundColour, Mul(0.01, 5)}, {53, &dontDestroy, Num(1)}, {54, &fog, Num(35)},
    {54, &speed_Fog, Num(1)}, {54, &backgroundColour, Num(2367289)}, {55, &fog, Num(25)}, {55, &speed_Fog, Num(1)},
    {55, &backgroundColour, Num(2367289)}, {56, &fog, Num(10)}, {56, &speed_Fog, Num(1)}, {57, &type, Text("DIRT")},
    {58, &timeOfDay, Num(0.11764705882352941)}, {59, &ignoreY, Num(1)}, {60, &bgParallaxDepth, Num(6)},
    {61, &bgParallaxDepth, Num(5)}, {62, &bgParallaxDepth, Num(4)}, {63, &bgParallaxDepth, Num(0)},
    {64, &waterType, Num(2)}, {65, &type, Num(7)}};
// Same contents as kS28B2, kept apart because each room has its own routines and may change alone.
const Want kS28B1[] = {
    {0, &waterType, Num(2)}, {1, &bgParallaxDepth, Num(0)}};
const Want kS28B2[] = {
    {0, &waterType, Num(2)}, {1, &bgParallaxDepth, Num(0)}};
// target_Water names an instance by its id, which belongs to this room, so the row depends on the
// room's instance numbering and not on the routine index.
const Want kS28B3[] = {
    {0, &waterType, Num(2)}, {1, &coinNumber, Num(28)}, {2, &bgParallaxDepth, Num(0)},
    {3, &target_Water, Ref(REF_INSTANCE, 133965)}, {3, &bleed, Num(100)}};
// Routines 17 and 20 store a target object together with forcedDespawn 0. The target may have been
// wrapped into an array by the time it is read, which EntersAndSets undoes before it compares.
const Want kS33[] = {
    {0, &everythingIsGust, Num(1)}, {1, &coinNumber, Num(1)}, {2, &coinNumber, Num(2)}, {3, &coinNumber, Num(3)},
    {4, &coinNumber, Num(4)}, {5, &target_Room, Ref(REF_ROOM, a::s33b1)},
    {5, &target_WarpBack, Ref(REF_INSTANCE, 134414)}, {6, &coinNumber, Num(5)},
    {7, &target_Room, Ref(REF_ROOM, a::s33b2)}, {7, &target_WarpBack, Ref(REF_INSTANCE, 134396)},
    {8, &type, Num(10)}, {9, &type, Num(5)}, {10, &type, Num(10)}, {11, &type, Num(7)}, {12, &type, Num(10)},
    {13, &type, Num(10)}, {14, &type, Num(5)}, {15, &type, Num(10)}, {16, &type, Num(10)},
    {17, &target_Object, Ref(REF_OBJECT, a::kChosenJumperB)}, {17, &forcedDespawn, Num(0)}, {18, &type, Num(5)},
    {19, &type, Num(10)}, {20, &target_Object, Ref(REF_OBJECT, a::kChosenJumperB)}, {20, &forcedDespawn, Num(0)},
    {21, &timeOfDay, Num(0.6764705882352942)}, {22, &bgParallaxDepth, Num(5)}};
// The offsets are absolute values here, 10 and 9, with none of the device cases that the prompts
// of stage 20 have.
const Want kS33B1[] = {
    {0, &everythingIsGust, Num(1)}, {1, &buttonPrompt, Num(159)}, {1, &condition, Ref(REF_OBJECT, a::kZiv)},
    {1, &offset_Y, Num(10)}, {1, &offset_X, Num(9)}, {1, &collisionClear_Window, Num(1)},
    {1, &collisionClear, Num(1)}};
const Want kS33B2[] = {
    {0, &everythingIsGust, Num(1)}};
// Routines 9 and 11 name the layer they match by its text, not by reference. NameOf asks the game
// for that name when the check runs, so this list holds no copy of it.
const Want kS35[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)}, {3, &coinNumber, Num(4)},
    {4, &coinNumber, Num(5)}, {5, &type, Num(5)}, {6, &target_Room, Ref(REF_ROOM, a::s35b1)},
    {6, &target_WarpBack, Ref(REF_INSTANCE, 137646)}, {7, &coinObject, Ref(REF_OBJECT, a::oCoin_Cluster)},
    {8, &bgParallaxDepth, Num(2)}, {9, &scrollSpeedX, Num(-0.2)},
    {9, &bgParallaxMatch, NameOf(a::kMatchedBackgroundA)}, {10, &timeOfDay, Num(0.6764705882352942)},
    {11, &scrollSpeedX, Num(-0.25)}, {11, &bgParallaxMatch, NameOf(a::kMatchedBackgroundA)}, {12, &type, Num(10)}};
// Zeros are real expectations: the variable has to exist on the instance and hold the number 0,
// since EntersAndSets asks Has before it reads.
const Want kS35B1[] = {
    {0, &damageEnemies, Num(0)}, {1, &damageEnemies, Num(0)}, {2, &damageEnemies, Num(0)}};
// The coins are out of step with the routines: 18 to 21 store the numbers 4, 3, 5 and 2. Two
// speeds are small and positive, 0.025 and 0.0125, where most layers go negative.
const Want kS58[] = {
    {0, &coinNumber, Num(1)}, {1, &type, Num(7)}, {2, &scrollSpeedX, Num(-0.3)}, {3, &scrollSpeedX, Num(-0.25)},
    {4, &scrollSpeedX, Num(-0.1)}, {5, &scrollSpeedX, Num(-0.2)}, {6, &scrollSpeedX, Num(0.025)},
    {7, &scrollSpeedX, Num(0.0125)}, {8, &bgBacklight, Num(0.4)}, {9, &scrollSpeedX, Num(-0.3)},
    {10, &scrollSpeedX, Num(-0.25)}, {11, &scrollSpeedX, Num(0.15)}, {12, &type, Num(7)}, {13, &type, Num(7)},
    {14, &type, Num(7)}, {15, &type, Num(7)}, {16, &timeOfDay, Num(0.6764705882352942)},
    {17, &target_Room, Ref(REF_ROOM, a::s58b1)}, {17, &target_WarpBack, Ref(REF_INSTANCE, 136937)},
    {18, &coinNumber, Num(4)}, {19, &coinNumber, Num(3)}, {20, &coinNumber, Num(5)}, {21, &coinNumber, Num(2)},
    {22, &bgBacklight, Num(0.3)}};
// Routine 1 replaces the instance's sprite, so the built-in sprite_index is compared as a sprite
// reference and not as a number.
const Want kS58B1[] = {
    {0, &type, Num(7)}, {1, &bgBacklight, Num(0.5)}, {1, &sprite_index, Ref(REF_SPRITE, a::kSpriteBonusBackdrop)}};
// psychicTimer is 510 in four routines, 180 in routine 15 and 720 in routine 22, so those two are
// the ones a copied row would get wrong.
const Want kS38[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)}, {3, &coinNumber, Num(5)},
    {4, &target_Room, Ref(REF_ROOM, a::s38b1)}, {4, &target_WarpBack, Ref(REF_INSTANCE, 138312)},
    {5, &psychicTimer, Num(510)}, {6, &type, Num(10)}, {7, &type, Num(7)}, {8, &psychicTimer, Num(510)},
    {9, &type, Num(5)}, {10, &type, Num(7)}, {11, &type, Num(5)}, {12, &type, Num(5)}, {13, &type, Num(7)},
    {14, &type, Num(7)}, {15, &psychicTimer, Num(180)}, {16, &coinNumber, Num(4)}, {17, &type, Num(10)},
    {18, &psychicTimer, Num(510)}, {19, &psychicTimer, Num(510)}, {20, &type, Num(7)}, {21, &type, Num(5)},
    {22, &psychicTimer, Num(720)}, {23, &waterType, Num(1)}, {24, &waterType, Num(1)},
    {25, &target_Room, Ref(REF_ROOM, a::s38b2)}, {25, &target_WarpBack, Ref(REF_INSTANCE, 138387)},
    {26, &waterType, Num(1)}, {27, &type, Num(8)}, {28, &silhouette, Num(1)},
    {29, &timeOfDay, Num(0.29411764705882354)}};
const Want kS38B1[] = {
    {0, &type, Num(5)}, {1, &type, Num(7)}, {2, &type, Num(7)}, {3, &waterType, Num(1)}};
const Want kS38B2[] = {
    {0, &waterType, Num(1)}};
// Routines 51 and 52 slow their colour change to a hundredth of the default, 0.01 * 0.01. The
// product is left to the compiler's double arithmetic, since a typed 0.0001 need not be the same
// double.
const Want kS39[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(4)}, {3, &coinNumber, Num(5)},
    {4, &type, Num(10)}, {5, &type, Num(8)}, {6, &type, Num(10)}, {7, &type, Num(10)}, {8, &type, Num(8)},
    {9, &type, Num(8)}, {10, &type, Num(5)}, {11, &type, Num(5)}, {12, &target_Room, Ref(REF_ROOM, a::s39b1)},
    {12, &target_WarpBack, Ref(REF_INSTANCE, 142593)}, {13, &type, Num(10)}, {14, &type, Num(10)},
    {15, &type, Num(5)}, {16, &type, Num(5)}, {17, &type, Num(10)}, {18, &coinNumber, Num(3)},
    {19, &coinObject, Ref(REF_OBJECT, a::oCoin_Cluster)}, {20, &target_Room, Ref(REF_ROOM, a::s39b2)},
    {20, &target_WarpBack, Ref(REF_INSTANCE, 142623)}, {21, &type, Num(10)}, {22, &type, Num(8)},
    {23, &type, Num(5)}, {24, &type, Num(5)}, {25, &type, Num(8)}, {26, &type, Num(5)}, {27, &type, Num(10)},
    {28, &type, Num(5)}, {29, &type, Num(8)}, {30, &type, Num(10)}, {31, &type, Num(10)}, {32, &type, Num(10)},
    {33, &type, Num(5)}, {34, &type, Num(5)}, {35, &type, Num(10)}, {36, &type, Num(10)},
    {37, &coinObject, Ref(REF_OBJECT, a::oCoin_Cluster)}, {38, &type, Num(5)}, {39, &type, Num(8)},
    {40, &type, Num(7)}, {41, &type, Num(5)}, {42, &type, Num(8)}, {43, &type, Num(5)}, {44, &type, Num(5)},
    {45, &type, Num(5)}, {46, &type, Num(8)}, {47, &type, Num(5)}, {48, &type, Num(5)},
    {49, &bgParallaxMatch, NameOf(a::kMatchedBackgroundC)}, {50, &timeOfDay, Num(0.6176470588235294)},
    {51, &backgroundColour, Num(11490656)}, {51, &speed_BackgroundColour, Mul(0.01, 0.01)},
    {52, &backgroundColour, Num(11887529)}, {52, &speed_BackgroundColour, Mul(0.01, 0.01)}, {53, &type, Num(10)}};
// Placeholder for a room without instance routines; Case turns it into a count of 0.
const Want kS39B1[] = {{-1, nullptr, Num(0)}};
const Want kS39B2[] = {
    {0, &type, Num(7)}, {1, &type, Num(8)}, {2, &type, Num(8)}, {3, &type, Num(8)}, {4, &type, Num(8)},
    {5, &type, Num(7)}, {6, &type, Num(7)}, {7, &type, Num(8)}, {8, &type, Num(8)}, {9, &type, Num(7)},
    {10, &type, Num(7)}, {11, &type, Num(8)}, {12, &type, Num(7)}};
// Routines 6, 7 and 8 store the same twelve variables with the same values, so a change to one of
// these shots most likely belongs in the three blocks. Routines 9 to 11 point at three instances
// whose ids do not follow the routine order: 143185, 143186 and 143184.
const Want kS41[] = {
    {0, &type, Text("DIRT")}, {1, &waterType, Num(1)}, {2, &scrollSpeedX, Num(-0.25)}, {3, &rain, Num(100)},
    {3, &speed_Rain, Mul(1, 50)}, {3, &wind, Num(-30)}, {3, &speed_Wind, Mul(0.1, 50)}, {3, &lightning, Num(2)},
    {3, &darkness, Num(30)}, {3, &speed_Darkness, Mul(1, 0.1)}, {3, &spotlight, Num(0)}, {3, &dontDestroy, Num(1)},
    {4, &backgroundColour, Num(3808542)}, {4, &newTime, Num(0.058823529411764705)}, {4, &rain, Num(0)},
    {4, &wind, Num(-10)}, {4, &lightning, Num(0)}, {4, &spotlight, Num(0)}, {4, &dontDestroy, Num(1)},
    {5, &ignoreY, Num(1)}, {6, &regionVariant, Num(3)}, {6, &shoot_Direction, Num(1)}, {6, &shoot_Speed, Num(-1.16)},
    {6, &dealsDamage, Num(2)}, {6, &saved_DealsDamage, Num(2)}, {6, &canBeJumped, Num(0)},
    {6, &canBeGroundPounded, Num(0)}, {6, &soundLoops, Num(1)},
    {6, &trailSprite, Ref(REF_SPRITE, a::kSpriteFlyingShotTrail)}, {6, &isInView, Num(1)}, {6, &isSpawned, Num(1)},
    {6, &despawns, Num(0)}, {7, &regionVariant, Num(3)}, {7, &shoot_Direction, Num(1)},
    {7, &shoot_Speed, Num(-1.16)}, {7, &dealsDamage, Num(2)}, {7, &saved_DealsDamage, Num(2)},
    {7, &canBeJumped, Num(0)}, {7, &canBeGroundPounded, Num(0)}, {7, &soundLoops, Num(1)},
    {7, &trailSprite, Ref(REF_SPRITE, a::kSpriteFlyingShotTrail)}, {7, &isInView, Num(1)}, {7, &isSpawned, Num(1)},
    {7, &despawns, Num(0)}, {8, &regionVariant, Num(3)}, {8, &shoot_Direction, Num(1)},
    {8, &shoot_Speed, Num(-1.16)}, {8, &dealsDamage, Num(2)}, {8, &saved_DealsDamage, Num(2)},
    {8, &canBeJumped, Num(0)}, {8, &canBeGroundPounded, Num(0)}, {8, &soundLoops, Num(1)},
    {8, &trailSprite, Ref(REF_SPRITE, a::kSpriteFlyingShotTrail)}, {8, &isInView, Num(1)}, {8, &isSpawned, Num(1)},
    {8, &despawns, Num(0)}, {9, &target_Object, Ref(REF_INSTANCE, 143185)},
    {10, &target_Object, Ref(REF_INSTANCE, 143186)}, {11, &target_Object, Ref(REF_INSTANCE, 143184)}};
// Zones 10 and 11 are counterparts: 10 sets rain and darkness to 0, 11 sets rain to 1 and darkness
// to 20, and both leave spotlight at 0.
const Want kS42[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)}, {3, &coinNumber, Num(4)},
    {4, &coinNumber, Num(5)}, {5, &ignoreY, Num(1)}, {6, &type, Num(10)}, {7, &type, Num(7)},
    {8, &target_Room, Ref(REF_ROOM, a::s42b1)}, {8, &target_WarpBack, Ref(REF_INSTANCE, 141753)},
    {9, &waterType, Num(1)}, {10, &backgroundColour, Num(5752309)}, {10, &newTime, Num(0.3235294117647059)},
    {10, &rain, Num(0)}, {10, &darkness, Num(0)}, {10, &spotlight, Num(0)}, {11, &backgroundColour, Num(3808542)},
    {11, &newTime, Num(0.29411764705882354)}, {11, &rain, Num(1)}, {11, &darkness, Num(20)},
    {11, &spotlight, Num(0)}, {12, &target_Object, Ref(REF_OBJECT, a::oThrillNeckCannon)}, {12, &forcedDespawn, Num(0)},
    {13, &bgParallaxDepth, Num(4)}};
const Want kS42B1[] = {
    {0, &type, Num(8)}, {1, &type, Num(8)}, {2, &type, Num(8)}, {3, &type, Num(5)}};
// Routines 14 to 16 expect an alpha of 0. Routine 21 sets rain to 0 but also scales its rate by
// 10.
const Want kS43[] = {
    {0, &type, Num(7)}, {1, &type, Num(7)}, {2, &ignoreY, Num(1)}, {3, &isActive, Num(1)},
    {4, &bgParallaxDepth, Num(2)}, {4, &scrollSpeedX, Num(-0.8)}, {5, &bgParallaxDepth, Num(4)},
    {5, &scrollSpeedX, Num(-0.6)}, {6, &type, Num(10)}, {7, &timeOfDay, Num(0.058823529411764705)},
    {8, &type, Num(10)}, {9, &type, Num(5)}, {10, &type, Num(7)}, {11, &bgParallaxDepth, Num(2)},
    {11, &scrollSpeedX, Num(1.4)}, {12, &bgParallaxDepth, Num(4)}, {12, &scrollSpeedX, Num(1)}, {13, &snow, Num(50)},
    {13, &rain, Num(0)}, {14, &image_alpha, Alpha(0)}, {15, &image_alpha, Alpha(0)}, {16, &image_alpha, Alpha(0)},
    {17, &damageEnemies, Num(2)}, {17, &directionCheck, Num(-1)}, {17, &ignorePlayer, Num(1)},
    {18, &damageEnemies, Num(2)}, {18, &directionCheck, Num(-1)}, {18, &ignorePlayer, Num(1)}, {19, &type, Num(10)},
    {20, &startFrame, Num(0)}, {21, &lightning, Num(0)}, {21, &wind, Num(-10)}, {21, &snow, Num(10)},
    {21, &rain, Num(0)}, {21, &speed_Rain, Mul(1, 10)}, {21, &backgroundColour, Num(6372918)},
    {21, &speed_BackgroundColour, Mul(0.01, 10)}};
// Routines 9 and 10 are two layers of the same depth, alpha and backlight that move in opposite
// horizontal directions, at 1 and -0.75.
const Want kS44[] = {
    {0, &type, Num(10)}, {1, &type, Num(8)}, {2, &type, Num(8)}, {3, &type, Num(10)}, {4, &bgParallaxDepth, Num(3)},
    {4, &bgBacklight, Num(0.6)}, {4, &scrollSpeedX, Num(-0.1)}, {5, &scrollSpeedX, Num(0.0625)},
    {6, &scrollSpeedX, Num(0.125)}, {7, &scrollSpeedX, Num(-0.25)}, {8, &timeOfDay, Num(0.38235294117647056)},
    {8, &enableSpotlight, Num(0)}, {9, &image_alpha, Alpha(0.05)}, {9, &bgParallaxDepth, Num(0)},
    {9, &bgBacklight, Num(0.6)}, {9, &scrollSpeedX, Num(1)}, {9, &scrollSpeedY, Num(-0.25)},
    {10, &image_alpha, Alpha(0.05)}, {10, &bgParallaxDepth, Num(0)}, {10, &bgBacklight, Num(0.6)},
    {10, &scrollSpeedX, Num(-0.75)}, {10, &scrollSpeedY, Num(-0.15)}, {11, &spotlight, Num(0)},
    {12, &target_Object, Ref(REF_OBJECT, a::oEvent_s44_Blizzard)}, {12, &target_Selfdestruct, Num(1)},
    {13, &wind, Num(10)}, {13, &snow, Num(20)}, {13, &spotlight, Num(0)}, {14, &mute, Num(1)},
    {15, &coinNumber, Num(1)}, {16, &coinNumber, Num(2)}, {17, &coinNumber, Num(3)}, {18, &coinNumber, Num(4)},
    {19, &coinNumber, Num(5)}, {20, &target_Room, Ref(REF_ROOM, a::s44b1)},
    {20, &target_WarpBack, Ref(REF_INSTANCE, 139567)}};
const Want kS44B1[] = {
    {0, &type, Num(10)}};
// Two warps of different make: routine 7 leads to the bonus room, while routine 8 leads to s46x
// and also stores clearCheckpoint 1 and resetTimer -1. kS48 has the same pairing in routines 10
// and 12.
const Want kS46[] = {
    {0, &coinNumber, Num(1)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(3)}, {3, &scrollSpeed, Num(3)},
    {4, &scrollSpeed, Num(4.25)}, {5, &coinNumber, Num(4)}, {6, &coinNumber, Num(5)},
    {7, &target_Room, Ref(REF_ROOM, a::s46b1)}, {7, &target_WarpBack, Ref(REF_INSTANCE, 140531)},
    {8, &target_Room, Ref(REF_ROOM, a::s46x)}, {8, &target_WarpBack, Ref(REF_INSTANCE, 140556)},
    {8, &clearCheckpoint, Num(1)}, {8, &resetTimer, Num(-1)}, {9, &type, Num(5)}, {10, &type, Num(10)},
    {11, &type, Num(10)}, {12, &type, Num(8)}, {13, &timeOfDay, Num(0.6764705882352942)},
    {14, &canRandomize, Num(0)}};
const Want kS46B1[] = {
    {0, &type, Num(7)}};
// The coins of routines 1 to 5 are numbered 2, 1, 5, 4 and 3. They are not in ascending order, and
// sorting the values would break the list.
const Want kS48[] = {
    {0, &waterType, Num(2)}, {1, &coinNumber, Num(2)}, {2, &coinNumber, Num(1)}, {3, &coinNumber, Num(5)},
    {4, &coinNumber, Num(4)}, {5, &coinNumber, Num(3)}, {6, &type, Num(7)}, {7, &type, Num(5)}, {8, &type, Num(7)},
    {9, &type, Num(5)}, {10, &target_Room, Ref(REF_ROOM, a::s48b1)},
    {10, &target_WarpBack, Ref(REF_INSTANCE, 140999)}, {11, &timeOfDay, Num(0.11764705882352941)},
    {12, &target_Room, Ref(REF_ROOM, a::s48x)}, {12, &target_WarpBack, Ref(REF_INSTANCE, 141002)},
    {12, &clearCheckpoint, Num(1)}, {12, &resetTimer, Num(-1)}, {13, &type, Num(7)}, {14, &type, Num(5)},
    {15, &canRandomize, Num(0)}};
const Want kS48B1[] = {
    {0, &waterType, Num(2)}};
// Routines 19 and 20 share one matched layer name and depth 6.
const Want kS94[] = {
    {0, &waterType, Num(2)}, {1, &type, Num(10)}, {2, &waterType, Num(2)}, {3, &waterType, Num(2)},
    {4, &waterType, Num(2)}, {5, &waterType, Num(2)}, {6, &type, Num(5)}, {7, &type, Num(10)}, {8, &type, Num(8)},
    {9, &type, Num(10)}, {10, &waterType, Num(2)}, {11, &waterType, Num(2)}, {12, &type, Num(5)},
    {13, &type, Num(10)}, {14, &type, Num(10)}, {15, &target_Water, Ref(REF_INSTANCE, 127992)},
    {16, &waterType, Num(2)}, {17, &waterType, Num(2)}, {18, &timeOfDay, Num(0.6764705882352942)},
    {19, &bgParallaxMatch, NameOf(a::kMatchedBackgroundB)}, {19, &bgParallaxDepth, Num(6)},
    {20, &bgParallaxMatch, NameOf(a::kMatchedBackgroundB)}, {20, &bgParallaxDepth, Num(6)}, {21, &type, Num(10)}};
const Want kS95[] = {
    {0, &waterType, Num(1)}, {1, &target_Object, Ref(REF_OBJECT, a::oTaptap)}, {2, &scrollSpeedX, Num(-0.025)},
    {3, &scrollSpeedX, Num(-0.05)}, {4, &timeOfDay, Num(0.5882352941176471)}};
// The warp's target_WarpBack is the plain number -4, where the warps of the stages hold an
// instance reference; kNumber rejects a reference, so the kind is checked as well. Stage 26 in
// routine 0 goes with target room s26 in routine 4.
const Want kM3[] = {
    {0, &stage, Num(26)}, {0, &isUnlocked, Num(0)}, {1, &stage, Num(-1)}, {1, &type, Num(10)},
    {2, &offset_X, Num(20)}, {2, &offset_Y, Num(-10)}, {3, &isUnlocked, Num(0)},
    {4, &target_Room, Ref(REF_ROOM, a::s26)}, {4, &target_WarpBack, Num(-4)}, {4, &isActive, Num(0)},
    {5, &menuPos, Num(9)}, {5, &menuType, Num(408)}, {6, &timeOfDay, Num(0.5588235294117647)},
    {7, &scrollSpeedX, Num(-0.6)}, {8, &scrollSpeedX, Num(-0.4)}, {9, &scrollSpeedX, Num(-0.3)},
    {10, &scrollSpeedX, Num(-0.1)}, {11, &scrollSpeedX, Num(-0.4)}, {12, &everythingIsIce, Num(1)},
    {13, &stage, Num(-1)}, {13, &type, Num(8)}};
const Want kM03[] = {
    {0, &scrollSpeedX, Num(-0.8)}, {1, &scrollSpeedX, Num(-0.6)}, {2, &scrollSpeedX, Num(-0.4)},
    {3, &scrollSpeedX, Num(-0.3)}, {4, &scrollSpeedX, Num(-0.1)}, {5, &scrollSpeedX, Num(-1.3)},
    {6, &timeOfDay, Num(0.3529411764705882)}};
// Built like kM3 with its own stage: stage 35 in routine 0 goes with target room s35 in routine 3.
// menuPos 9 and menuType 408 are the same in m3, m4 and m5.
const Want kM4[] = {
    {0, &stage, Num(35)}, {0, &isUnlocked, Num(0)}, {1, &stage, Num(-1)}, {1, &type, Num(10)}, {2, &menuPos, Num(9)},
    {2, &menuType, Num(408)}, {3, &target_Room, Ref(REF_ROOM, a::s35)}, {3, &target_WarpBack, Num(-4)},
    {3, &isActive, Num(0)}, {4, &offset_X, Num(20)}, {4, &offset_Y, Num(-10)}, {5, &isUnlocked, Num(0)},
    {6, &waterType, Num(2)}, {7, &timeOfDay, Num(0.11764705882352941)}};
// Stage 42 in routine 6 goes with target room s42 in routine 0. type is a number in routines 5 and
// 7 and the text "DIRT" in routine 9, so the kind of each row matters.
const Want kM5[] = {
    {0, &target_Room, Ref(REF_ROOM, a::s42)}, {0, &target_WarpBack, Num(-4)}, {0, &isActive, Num(0)},
    {1, &offset_X, Num(20)}, {1, &offset_Y, Num(-10)}, {2, &isUnlocked, Num(0)},
    {3, &timeOfDay, Num(0.058823529411764705)}, {4, &bgParallaxDepth, Num(3)}, {4, &bgBacklight, Num(0.1)},
    {4, &scrollSpeedX, Num(-0.5)}, {4, &scrollSpeedY, Num(-0.3)}, {5, &type, Num(10)}, {6, &stage, Num(42)},
    {6, &isUnlocked, Num(0)}, {7, &stage, Num(-1)}, {7, &type, Num(10)}, {8, &menuPos, Num(9)},
    {8, &menuType, Num(408)}, {9, &type, Text("DIRT")}};

// A room: its name, how many instance routines it has, the room-entry call,
// the calls its room routine makes after that call, the globals the room
// routine sets after it, its instance routines in the room's creation order,
// and what they store.
struct RoomCase {
    // The key Find searches by. A room listed twice would be found at its first row.
    int32_t room;
    // Also the name under which WithPlayers hooks the room's routines, so it has to match the
    // room's name in the package and is more than a label for traces.
    const char* name;
    // How many routines are hooked. It counts those that store nothing worth a row, and it should
    // equal the length of order.
    int routines;
    std::string enter;
    // Texts as the spies record them, in the order the calls are made. Other watched calls may
    // stand between them, so the list names what must occur and does not forbid anything else.
    std::vector<std::string> after;
    // These globals are overwritten with a marker before the entry, so each has to be written
    // while the room starts. The expected value may be a reference, as for keepActive in s33b2.
    std::vector<std::pair<const kwl::Global*, Expect>> globals;
    std::vector<int> order;
    // Points at one of the constant arrays above, which live as long as the program; the case owns
    // nothing here.
    const Want* wants;
    size_t wantCount;
};

// The array is taken by reference so that its length N is deduced: a row added to a list is
// counted without a second edit.
template <size_t N>
RoomCase Case(int32_t room, const char* name, int routines, std::string enter, std::vector<std::string> after,
              std::vector<std::pair<const kwl::Global*, Expect>> globals, std::vector<int> order,
              const Want (&wants)[N]) {
    // The first row decides whether the list is real: with a null variable the count is 0 although
    // N is 1. kS39B1 gives 0, kS39B2 gives 13.
    return {room, name, routines, std::move(enter), std::move(after), std::move(globals), std::move(order), wants,
            wants[0].var != nullptr ? N : 0};
}

const std::vector<RoomCase>& AllRooms() {
    // Built at the first call, which comes from a running test. By then the arrays above have been
    // initialised, which matters because Case reads wants[0].var. Later calls return the same
    // vector, so the references Find hands out stay valid.
    static const std::vector<RoomCase> rooms = {
        Case(a::s24, "s24", 45, "room_Enter(4,0)", {"sound_Ambience(" + R(a::kSoundWindAmbience) + ",u,u,u," + N(0.7) + ",u)"}, {{&g::weather_Snow, Num(40)}, {&g::weather_Wind, Num(-10)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}, kS24),
        Case(a::s24b1, "s24b1", 1, "room_Enter(4,25)", {}, {}, {0}, kS24B1),
        Case(a::s24b2, "s24b2", 6, "room_Enter(4,25)", {}, {}, {0, 1, 2, 3, 4, 5}, kS24B2),
        Case(a::s25, "s25", 25, "room_Enter(4,0)", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, kS25),
        Case(a::s25b1, "s25b1", 6, "room_Enter(4,60)", {}, {}, {0, 1, 2, 3, 4, 5}, kS25B1),
        Case(a::s25b2, "s25b2", 2, "room_Enter(4,25)", {}, {}, {0, 1}, kS25B2),
        Case(a::s25b3, "s25b3", 5, "room_Enter(4,60)", {}, {}, {0, 1, 2, 3, 4}, kS25B3),
        Case(a::s25b4, "s25b4", 4, "room_Enter(4,40)", {}, {{&g::enemy_ShadowTeam, Num(1)}}, {0, 1, 2, 3}, kS25B4),
        Case(a::s25b5, "s25b5", 7, "room_Enter(4,60)", {}, {}, {0, 1, 2, 3, 4, 5, 6}, kS25B5),
        Case(a::s32, "s32", 23, "room_Enter(4,0)", {"water_Colour(" + N(0.92) + ",3943528,3023439,4469366,1,1)"}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, kS32),
        Case(a::s32b1, "s32b1", 0, "room_Enter(4,60)", {"water_Colour(" + N(0.92) + ",3943528,3023439,4469366,1,1)"}, {}, {}, kS32B1),
        Case(a::s32b2, "s32b2", 0, "room_Enter(4,25)", {"water_Colour(" + N(0.92) + ",3943528,3023439,4469366,1,1)"}, {}, {}, kS32B2),
        Case(a::s34, "s34", 16, "room_Enter(4,0)", {}, {{&g::weather_Snow, Num(-20)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, kS34),
        Case(a::s28, "s28", 66, "room_Enter(4,0)", {}, {{&g::weather_BacklightIntensity, Num(0.75)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65}, kS28),
        Case(a::s28b1, "s28b1", 2, "room_Enter(4,40)", {}, {}, {0, 1}, kS28B1),
        Case(a::s28b2, "s28b2", 2, "room_Enter(4,60)", {}, {}, {0, 1}, kS28B2),
        Case(a::s28b3, "s28b3", 4, "room_Enter(4,40)", {}, {}, {0, 1, 2, 3}, kS28B3),
        Case(a::s33, "s33", 23, "room_Enter(4,0)", {}, {{&g::weather_Fog, Num(10)}, {&g::weather_BacklightIntensity, Num(1.5)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, kS33),
        Case(a::s33b1, "s33b1", 2, "room_Enter(4,25)", {}, {}, {0, 1}, kS33B1),
        Case(a::s33b2, "s33b2", 1, "room_Enter(4,40)", {}, {{&g::keepActive, Ref(REF_OBJECT, a::pEnemy_1_Collision)}}, {0}, kS33B2),
        Case(a::s35, "s35", 13, "room_Enter(4,0)", {}, {{&g::weather_BacklightIntensity, Num(1.25)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kS35),
        Case(a::s35b1, "s35b1", 3, "room_Enter(4,25)", {}, {}, {0, 1, 2}, kS35B1),
        Case(a::s58, "s58", 23, "room_Enter(4,0)", {}, {{&g::weather_Wind, Num(-50)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, kS58),
        Case(a::s58b1, "s58b1", 2, "room_Enter(4,40)", {}, {{&g::weather_Wind, Num(50)}}, {0, 1}, kS58B1),
        Case(a::s38, "s38", 30, "room_Enter(4,0)", {}, {{&g::weather_BacklightIntensity, Num(1.5)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, kS38),
        Case(a::s38b1, "s38b1", 4, "room_Enter(4,25)", {}, {}, {0, 1, 2, 3}, kS38B1),
        Case(a::s38b2, "s38b2", 1, "room_Enter(4,25)", {}, {}, {0}, kS38B2),
        Case(a::s39, "s39", 54, "room_Enter(4,0)", {}, {{&g::weather_BacklightIntensity, Num(1.5)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}, kS39),
        Case(a::s39b1, "s39b1", 0, "room_Enter(4,60)", {}, {}, {}, kS39B1),
        Case(a::s39b2, "s39b2", 13, "room_Enter(4,60)", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kS39B2),
        Case(a::s41, "s41", 12, "room_Enter(4,0)", {"sound_Ambience(" + R(a::kSoundWindAmbience) + ",u,u,u," + N(0.7) + ",u)"}, {{&g::keepActive, Ref(REF_OBJECT, a::oViraz)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, kS41),
        Case(a::s42, "s42", 14, "room_Enter(4,0)", {}, {{&g::weather_Wind, Num(0)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kS42),
        Case(a::s42b1, "s42b1", 4, "room_Enter(4,25)", {}, {}, {0, 1, 2, 3}, kS42B1),
        Case(a::s43, "s43", 22, "room_Enter(4,0)", {}, {{&g::weather_Wind, Num(-50)}, {&g::weather_Rain, Num(30)}, {&g::weather_Lightning, Num(1)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, kS43),
        Case(a::s44, "s44", 21, "room_Enter(4,0)", {"sound_Ambience(" + R(a::kSoundWindAmbience) + ",u,u,u," + N(0.7) + ",u)"}, {{&g::weather_BacklightIntensity, Num(1.25)}, {&g::weather_Darkness, Num(15)}, {&g::weather_Wind, Num(0)}, {&g::weather_Snow, Num(60)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, kS44),
        Case(a::s44b1, "s44b1", 1, "room_Enter(4,25)", {}, {}, {0}, kS44B1),
        Case(a::s46, "s46", 15, "room_Enter(4,0)", {"set_MountTransformation(1," + R(a::oVorido) + ")"}, {{&g::weather_Wind, Num(-40)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, kS46),
        Case(a::s46b1, "s46b1", 1, "room_Enter(4,25)", {"set_MountTransformation(1," + R(a::oVorido) + ")"}, {}, {0}, kS46B1),
        Case(a::s48, "s48", 16, "room_Enter(4,0)", {"set_MountTransformation(1," + R(a::kRivaza) + ")"}, {{&g::weather_Snow, Num(-20)}, {&g::weather_Wind, Num(5)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, kS48),
        Case(a::s48b1, "s48b1", 1, "room_Enter(4,40)", {"set_MountTransformation(1," + R(a::kRivaza) + ")"}, {{&g::weather_Snow, Num(-20)}}, {0}, kS48B1),
        Case(a::s94, "s94", 22, "room_Enter(4,0)", {"minigame_Set(4)"}, {{&g::weather_Fog, Num(5)}, {&g::weather_Wind, Num(-5)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, kS94),
        Case(a::s95, "s95", 5, "room_Enter(4,0)", {"minigame_Set(5)"}, {}, {0, 1, 2, 3, 4}, kS95),
        Case(a::m3, "m3", 14, "room_Enter(4,0)", {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, kM3),
        Case(a::m03, "m03", 7, "room_Enter(4,0)", {"music_Stop()", "sound_Ambience(" + R(a::kSoundWindAmbience) + ",u,u,u," + N(0.9) + ",u)"}, {{&g::weather_Snow, Num(20)}, {&g::weather_Wind, Num(-10)}}, {0, 1, 2, 3, 4, 5, 6}, kM03),
        Case(a::m4, "m4", 8, "room_Enter(4,0)", {}, {{&g::weather_Snow, Num(-30)}}, {0, 1, 2, 3, 4, 5, 6, 7}, kM4),
        Case(a::m5, "m5", 10, "room_Enter(4,0)", {}, {{&g::weather_Wind, Num(-30)}, {&g::weather_Rain, Num(60)}, {&g::weather_Fog, Num(10)}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kM5),
    };
    return rooms;
}

const RoomCase& Find(int32_t room) {
    for (const RoomCase& c : AllRooms()) {
        // Returns a reference into the static table, so callers may hold it across the whole test.
        if (c.room == room) return c;
    }
    // Static because a reference to it is returned. ADD_FAILURE marks the test as failed but does
    // not leave the function, so something still has to be handed back; its zero counts and empty
    // lists describe a room with nothing to check.
    static const RoomCase none{};
    ADD_FAILURE() << "no case for room " << room;
    return none;
}

// The game's package with a player placed in each of `rooms`, standing on a
// floor across the room with the batcher that moves it; the rooms' own
// instances come first, so their creation order is the game's.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& rooms, bool playerDraws = true) {
    std::vector<roomtest::HookedRoom> hooked;
    // Name and count come from the table, so the hooks and the expectations cannot drift apart.
    for (int32_t room : rooms) hooked.push_back({Find(room).name, Find(room).routines});
    std::vector<a::InstanceRow> instances;
    // Rows are copied in their original order. Of stage 28, instances with creation code are kept
    // whatever they are, because the table expects its 66 routines to run.
    for (const a::InstanceRow& row : a::Game().instances) {
        // The third boss's director, which stays across rooms and drops its
        // stars in its own fight; the boss tests play it.
        if (row.object == a::oCutscene_Boss3) continue;
        // Stage 28's rising water and magma well with the pieces they move,
        // which the stage event tests play.
        if (row.room == a::s28 && row.creationCode == a::noCode && row.object != a::kParticleHolder) continue;
        instances.push_back(row);
    }
    // Runs after the copy loop, so the added rows follow the game's own. Placed earlier, they
    // would come ahead of them in the creation order that is being tested.
    for (int32_t room : rooms) roomtest::AddPlayer(instances, room);
    game::PackageOptions options = Hooked(hooked, {});
    if (!playerDraws) options.standIns["kwl_Object_pPlayer_Draw_0"] = "";
    return roomtest::WithInstances(instances, options);
}

::testing::AssertionResult Holds(const Val& v, const Expect& e, kwl::Frame& f) {
    // Read up front for the failure messages. Kind 0 is a number here; strings are recognised with
    // IsString.
    const int kind = Value_Kind(v.get());
    switch (e.kind) {
    case Expect::kNumber:
        // The kind is tested before the value, since ToReal on something else could still give a
        // matching number.
        if (kind != 0) return ::testing::AssertionFailure() << "kind " << kind;
        // An exact comparison, which is why scaled rates are expected as products and not as
        // rounded decimals.
        if (ToReal(v) != e.number) return ::testing::AssertionFailure() << "value " << ToReal(v);
        return ::testing::AssertionSuccess();
    case Expect::kFloat:
        // Both sides are narrowed to float. 0.015 kept as a float and widened again is not the
        // double 0.015, so comparing doubles would fail on a correct value.
        if (float(ToReal(v)) != float(e.number)) return ::testing::AssertionFailure() << "value " << ToReal(v);
        return ::testing::AssertionSuccess();
    case Expect::kRef:
        return roomtest::IsRef(v, e.type, e.index);
    case Expect::kText:
    case Expect::kNameOf: {
        // Shared by both text kinds: a reference to the right object does not pass, the variable
        // has to hold a string.
        if (!IsString(v)) return ::testing::AssertionFailure() << "kind " << kind;
        // A kText expectation brings its text along. For kNameOf the object index is made into a
        // reference and passed to object_get_name, so the expected text comes from the same game
        // that stored the value.
        const std::string want = e.kind == Expect::kText
                                     ? std::string(e.text)
                                     : std::string(Value_GetText(
                                           f.Call(fn::object_get_name, f.AssetRef(REF_OBJECT, e.index)).get()));
        if (Value_GetText(v.get()) != want) return ::testing::AssertionFailure() << "text " << Value_GetText(v.get());
        return ::testing::AssertionSuccess();
    }
    }
    // Reached just by a kind the switch does not handle, which then counts as a failure.
    return ::testing::AssertionFailure();
}

// The path of a test is EachRoom, which boots once and then calls EntersAndSets per room, with
// optional hooks around it. The expectations come from the table through Find, so most tests are
// nothing more than a list of rooms.
class Rooms : public RoomCode {
protected:
    // Enters the room and checks what its routines did: the entry call
    // first, the room routine's own calls last, its globals over what the
    // entry script left, every instance routine once, in creation order,
    // before the room routine, and the values they stored.
    void EntersAndSets(int32_t room) {
        const RoomCase& c = Find(room);
        SCOPED_TRACE(c.name);
        // 7777 makes sure a listed global is written during the entry. Without it, weather_Wind 0
        // in s42 could be a leftover. Globals a case does not list are left alone.
        for (const auto& [g, e] : c.globals) global[*g] = 7777;
        // The six spies are set before Enter and last until this function returns, so they cover
        // the start of the room and not the 120 frames that EachRoom runs afterwards.
        Spy enter(room_Enter, "room_Enter", true);
        Spy ambience(sound_Ambience, "sound_Ambience", true);
        Spy water(water_Colour, "water_Colour", true);
        Spy mount(set_MountTransformation, "set_MountTransformation", true);
        Spy music(music_Stop, "music_Stop", true);
        Spy minigame(minigame_Set, "minigame_Set", true);
        Enter(room);
        // Enter reports its own fatal failures, but they do not end this function; the checks
        // below need a room that has started.
        if (HasFatalFailure()) return;
        ExpectCreationOrder(c.order);
        // The room being left may stop its own sounds first; the entry call
        // comes once.
        const auto entry = std::find(Calls().begin(), Calls().end(), c.enter);
        // Stops before the search below steps past the entry. The text is matched with its
        // arguments, so a call with other arguments counts as missing.
        ASSERT_NE(entry, Calls().end()) << c.enter;
        // Counts by prefix and not by full text, so a second entry with different arguments is
        // noticed as well. A room that restarts itself during its entry would fail here.
        EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(),
                                [](const std::string& call) { return call.rfind("room_Enter(", 0) == 0; }),
                  1);
        // The scripts it calls may call the watched ones in turn: the room
        // routine's own calls come after the entry, in order.
        auto from = entry + 1;
        for (const std::string& call : c.after) {
            // Searches from where the last match ended, so order counts: for m03 the
            // sound_Ambience call is looked for after music_Stop() and not before it. Unlisted
            // calls in between are skipped.
            from = std::find(from, Calls().end(), call);
            ASSERT_NE(from, Calls().end()) << call << " after " << c.enter;
            // Steps past the match, so that a call listed twice has to be recorded twice.
            ++from;
        }
        for (const auto& [g, e] : c.globals) EXPECT_TRUE(Holds(global[*g], e, F())) << g->text;
        // Runs to wantCount and not to the array's length, which keeps the placeholder row of an
        // empty list out of the loop.
        for (size_t k = 0; k < c.wantCount; ++k) {
            const Want& w = c.wants[k];
            const Val inst = Placed(w.n);
            // Asked before the value is read, so a variable no one created is reported by name.
            // ASSERT ends the room's checks at that point.
            ASSERT_TRUE(Has(inst, *w.var)) << "routine " << w.n << " " << w.var->text;
            Val v = Of(inst)[*w.var];
            // A forced despawn zone's room start wraps its target into a
            // one-element array.
            if (w.var == &target_Object && Value_Kind(v.get()) == 2) v = v[0];
            EXPECT_TRUE(Holds(v, w.value, F())) << "routine " << w.n << " " << w.var->text;
        }
    }
    // Each room in turn, in one run of the game; `before` runs before each
    // room is entered, `after` once its routines have been checked.
    // Whether the placed player runs its draw event.
    bool playerDraws = true;
    // Boots one package that holds the listed rooms, in the order given, and leaves at the first
    // fatal failure. playerDraws has to be set before this call, because it is built into the
    // package.
    void EachRoom(std::initializer_list<int32_t> rooms, const std::function<void(int32_t)>& before = nullptr,
                  const std::function<void(int32_t)>& after = nullptr) {
        // One boot for the whole list, so the later rooms are entered from a game that is already
        // running, with the globals the earlier rooms left.
        Boot(WithPlayers(rooms, playerDraws));
        if (HasFatalFailure()) return;
        for (int32_t room : rooms) {
            SCOPED_TRACE(Find(room).name);
            // Called ahead of EntersAndSets, so what it writes is there when the entry script
            // runs. A global listed in the room's case is overwritten by the 7777 marker
            // afterwards.
            if (before) before(room);
            EntersAndSets(room);
            if (HasFatalFailure()) return;
            // Called before the 120 frames, so a test can still read the instances close to their
            // creation state. The check after it is needed because an ASSERT inside the hook
            // leaves just the hook.
            if (after) after(room);
            if (HasFatalFailure()) return;
            // A failed run shows the console from the first error reported,
            // which names what went wrong first.
            RunsCleanlyWithAPlayer();
            if (HasFatalFailure()) return;
        }
    }
};

// Routine 27 of s24 writes two elements of its zone's target: the create
// event's value is replaced by an array of the two kinds, in order.
TEST_F(Rooms, StageTwentyFour) {
    EachRoom({a::s24, a::s24b1, a::s24b2}, nullptr, [this](int32_t room) {
        // The hook runs for the three rooms, and Placed(27) means this zone in s24 alone.
        if (room != a::s24) return;
        Val target = Of(Placed(27))[target_Object];
        // Checked here and not in kS24, because an Expect describes a single value and the
        // unwrapping in EntersAndSets would compare the first element alone.
        ASSERT_EQ(Value_Kind(target.get()), 2);
        EXPECT_EQ(ToReal(F().Call(fn::array_length, target)), 2);
        EXPECT_TRUE(Holds(target[0], Ref(REF_OBJECT, a::kTrackReplacement), F()));
        EXPECT_TRUE(Holds(target[1], Ref(REF_OBJECT, a::kEnemyNoSplash), F()));
    });
}

// Only s25b4 plays against the shadow team: the entry script clears the flag
// in the others. The ice is the ice settings' own until their first step
// hands it to the room.
TEST_F(Rooms, StageTwentyFive) {
    // The flag is set to 1 before each entry, so a 0 afterwards shows that the entry cleared it.
    // For s25b4 the table's marker replaces this 1, and the room routine has to write its own.
    EachRoom({a::s25, a::s25b1, a::s25b2, a::s25b3, a::s25b4, a::s25b5},
             [this](int32_t) { global[g::enemy_ShadowTeam] = 1; },
             [this](int32_t room) {
                 if (room != a::s25b4) EXPECT_EQ(ToReal(global[g::enemy_ShadowTeam]), 0);
                 if (room == a::s25b2) {
                     EXPECT_EQ(ToReal(global[g::everythingIsIce]), 0);
                     // Three frames are enough for the ice settings to step. The global is 0
                     // before them and 1 after them, which shows that the creation code alone does
                     // not set it.
                     Frames(3);
                     EXPECT_EQ(ToReal(global[g::everythingIsIce]), 1);
                 }
             });
}
// The three rooms of stage 32 list the same water_Colour call, bonus rooms included; s34 lists
// none.
TEST_F(Rooms, StagesThirtyTwoAndThirtyFour) { EachRoom({a::s32, a::s32b1, a::s32b2, a::s34}); }
TEST_F(Rooms, StageTwentyEight) { EachRoom({a::s28, a::s28b1, a::s28b2, a::s28b3}); }
// The zone of stage 28 that removes the triggers its water and well events
// make targets object 410, the forced-despawn trigger those events create.
TEST(StageTwentyEightZones, TheTriggersTheEventsMakeAreTheObjectTheZoneTargets) {
    // A plain TEST without the fixture, as it compares a constant and needs no running game.
    EXPECT_EQ(a::oForcedDespawn, 410);
}
// s33b2 leaves keepActive as an object reference, and s35 is entered after it in the same run.
TEST_F(Rooms, StagesThirtyThreeAndThirtyFive) { EachRoom({a::s33, a::s33b1, a::s33b2, a::s35, a::s35b1}); }
// The wind changes sign between the two rooms, from -50 in the stage to 50 in its bonus room.
TEST_F(Rooms, StageFiftyEight) { EachRoom({a::s58, a::s58b1}); }
TEST_F(Rooms, StageThirtyEight) { EachRoom({a::s38, a::s38b1, a::s38b2}); }
TEST_F(Rooms, StageThirtyNine) { EachRoom({a::s39, a::s39b1, a::s39b2}); }
// s42 expects weather_Wind 0 directly after s41; the marker makes sure that this zero is written
// and not left over.
TEST_F(Rooms, StagesFortyOneToFortyThree) { EachRoom({a::s41, a::s42, a::s42b1, a::s43}); }
TEST_F(Rooms, StagesFortyFourFortySixAndFortyEight) {
    // The rooms of stages 46 and 48 name a mount call after the entry, with a different mount per
    // stage; the two rooms of stage 44 name none.
    EachRoom({a::s44, a::s44b1, a::s46, a::s46b1, a::s48, a::s48b1});
}
// Entered with the minigame mode already the room's, so that selecting it
// does not start the room again.
TEST_F(Rooms, StageNinetyFive) {
    // 5 is the number s95 passes to minigame_Set, so the room finds its mode already selected and
    // the single-entry check of EntersAndSets holds.
    EachRoom({a::s95}, [this](int32_t) { global[g::mode_Minigame] = 5; });
}
// Under minigame mode 4 the player draws layers the stand-in's player sprite
// tables leave unset: its draw is left out here, as for the other minigame
// stages.
TEST_F(Rooms, StageNinetyFour) {
    // Has to be set before EachRoom, which hands it to WithPlayers when it builds the package.
    playerDraws = false;
    EachRoom({a::s94}, [this](int32_t) { global[g::mode_Minigame] = 4; });
}
// Selecting a minigame the mode does not hold yet starts the room again; the
// rest of the room routine still runs first, and the second start finds the
// mode set and starts nothing more.
TEST_F(Rooms, AStageEnteredInAnotherModeStartsAgainInItsMinigame) {
    // Boots and enters by hand, since EntersAndSets demands exactly one entry call and this room
    // starts twice.
    Boot(WithPlayers({a::s94}));
    if (HasFatalFailure()) return;
    // Any mode other than 4 would differ from the one the room selects; 0 is also the value the
    // first recorded call is expected to show.
    global[g::mode_Minigame] = 0;
    // Naming a global makes the spy add its value to the recorded text, so the two calls can be
    // told apart although their arguments are equal.
    Spy minigame(minigame_Set, "minigame_Set", true, &g::mode_Minigame);
    Enter(a::s94);
    if (HasFatalFailure()) return;
    // The second start does not have to happen inside Enter, so some frames are run before the log
    // is read. They also give a third start time to show up.
    Frames(10);
    EXPECT_EQ(CurrentRoom->index, a::s94);
    // Two room starts: the one made by Enter and the one caused by the mode change.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "room"), 2);
    // The whole list is compared, so a third call would fail. The first call still sees mode 0 and
    // the second sees 4, which is what ends the restarting.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"minigame_Set(4) mode_Minigame=0", "minigame_Set(4) mode_Minigame=4"}));
    EXPECT_EQ(ToReal(global[g::mode_Minigame]), 4);
    // The same fog and wind the table lists for s94, so the room ends as it does when it is
    // entered with the mode already set.
    EXPECT_EQ(ToReal(global[g::weather_Fog]), 5);
    EXPECT_EQ(ToReal(global[g::weather_Wind]), -5);
}

// m3, m4 and m5 make no watched call of their own after the entry, while m03 has to stop the music
// and then start its ambience at 0.9.
TEST_F(Rooms, TheMinigameRooms) { EachRoom({a::m3, a::m03, a::m4, a::m5}); }

}  // namespace
