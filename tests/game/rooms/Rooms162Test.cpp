// The creation code of stages 8, 23, 26, 27, 29, 30, 36, 37 and 56, of rooms
// m1 and m2, the demo's level select, the template rooms and the bonus rooms
// of stages 1 to 5, 14, 23, 27, 29 and 56, each room entered through the real
// start-up: the room-entry call, the globals the room routine sets after it,
// the values the instance routines store, and 120 frames with a player in
// the room without a runtime error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
using roomtest::HookedRoom;
using roomtest::IsRef;
using roomtest::Number;
using roomtest::Ref;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;
using roomtest::WithPlayers;

// A global the room routine sets after the room entry.
struct GlobalValue {
    // Points at the global's descriptor and does not own it. The same pointer gives the key to
    // look the value up and the name to print when a check fails.
    kwl::Global* global;
    double value;
};

// A room: its name and number of instance routines, the room-entry call it
// makes, the globals it leaves, and what its instance routines store.
struct RoomCase {
    // The asset number passed to Enter; the name used for hooking stands apart, in the next field.
    int32_t room;
    HookedRoom hooked;
    // The full text of the call as the spy records it, arguments included, such as
    // "room_Enter(4,25)".
    const char* enter;
    // Need not name every global the room touches. One that is missing here is simply not checked.
    std::vector<GlobalValue> globals;
    // Each entry holds a routine number, the address of a variable and the expected value.
    std::vector<Number> numbers;
    std::vector<Ref> refs;
    // The creation order of the instance routines, where it is not theirs.
    std::vector<int> order = {};
};

// Keeps the order of the cases. Together with HooksOf it turns one table into the two lists that
// the start-up needs, so a room added to the table is both given a player and hooked.
std::vector<int32_t> RoomsOf(const std::vector<RoomCase>& cases) {
    std::vector<int32_t> rooms;
    for (const RoomCase& c : cases) rooms.push_back(c.room);
    return rooms;
}

// Copies the name and routine count of each case, in the same order as RoomsOf.
std::vector<HookedRoom> HooksOf(const std::vector<RoomCase>& cases) {
    std::vector<HookedRoom> hooks;
    for (const RoomCase& c : cases) hooks.push_back(c.hooked);
    return hooks;
}

// The weather globals a room routine may set, given values no room leaves.
kwl::Global* const kWeather[] = {&g::weather_Wind, &g::weather_Fog, &g::weather_Snow, &g::weather_Rain,
                                 &g::weather_BacklightIntensity};

// Holds the steps that the table-driven tests share: EachRoom boots the game once for a whole
// table and calls EnterAndCheck for each room in it. A test that has to act between boot and entry
// calls EnterAndCheck itself, as stage 8 does.
class Rooms : public RoomCode {
protected:
    // Enters the room with its room entry spied on and the weather globals
    // set to values no room leaves, and checks the room entry, the creation
    // order, the globals and the stored values.
    void EnterAndCheck(const RoomCase& c) {
        // Needed because the rooms of a table follow each other in one run. Stages 29 and 30 both
        // expect a wind of -10 and a fog of 10, so without this the values of the first could hide
        // that the second sets nothing.
        for (kwl::Global* w : kWeather) global[*w] = -99;
        // In place before Enter, and local to this call, so each room is checked with a spy of its
        // own.
        Spy enter(room_Enter, "room_Enter", true);
        Enter(c.room);
        // The checks below read placed instances, which are there only if the room was entered.
        if (HasFatalFailure()) return;
        // With no order given, the routines are expected to run by number: stage 26 has 23, so 0
        // to 22. A room with none expects an empty list.
        ExpectCreationOrder(c.order.empty() ? Upto(c.hooked.routines) : c.order);
        EXPECT_EQ(Calls(), std::vector<std::string>{c.enter});
        for (const GlobalValue& gv : c.globals) {
            const Val v = global[*gv.global];
            // Kind 0 is a plain number. Testing it separately catches a value of another kind that
            // would convert to the expected number on the next line.
            EXPECT_EQ(Value_Kind(v.get()), 0) << gv.global->text;
            EXPECT_EQ(ToReal(v), gv.value) << gv.global->text;
        }
        // Read straight after the entry, before this method or its callers have run a frame that
        // could change the values.
        ExpectNumbers(c.numbers);
        ExpectRefs(c.refs);
    }
    // Each room of `cases` in turn, in one run of the game: entered and
    // checked, then `also` (where given) on it, then run with its player.
    void EachRoom(const std::vector<RoomCase>& cases, const std::function<void(const RoomCase&)>& also = nullptr) {
        // One start-up for the whole table. The rooms therefore also show that each can be entered
        // after the one before it.
        Boot(WithPlayers(RoomsOf(cases), Hooked(HooksOf(cases), {})));
        if (HasFatalFailure()) return;
        for (const RoomCase& c : cases) {
            // Puts the room's name into every failure message below, as the same checks run for
            // all of them.
            SCOPED_TRACE(c.hooked.name);
            EnterAndCheck(c);
            if (HasFatalFailure()) return;
            // The test is needed since calling an empty std::function throws.
            if (also) also(c);
            // An ASSERT inside the callback returns only from the callback, so the failure has to
            // be looked for here to stop the loop.
            if (HasFatalFailure()) return;
            // Last for each room, because playing changes the state that the checks and the
            // callback read.
            RunsCleanlyWithAPlayer();
            if (HasFatalFailure()) return;
        }
    }
};

// Routine n sets `var` to value for each (n, value).
std::vector<Number> Each(const kwl::Var& var, const std::vector<std::pair<int, double>>& values) {
    std::vector<Number> out;
    // Stores the address of the caller's variable and not a copy, so the entry can later be
    // compared by address, as the hub test does with stage. For example, Each(type, {{7, 5}, {8,
    // 8}}) gives {7, &type, 5} and {8, &type, 8}.
    for (const auto& v : values) out.push_back({v.first, &var, v.second});
    return out;
}

// Puts the lists together in the order given and drops nothing, so a routine may appear in several
// parts, once for each variable it stores. This lets a case mix groups made by Each with entries
// written out by hand.
std::vector<Number> Join(std::vector<std::vector<Number>> parts) {
    std::vector<Number> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- the bonus and template rooms ----

TEST_F(Rooms, BonusAndTemplateRoomsEnterWithTheirCountdownsAndSetTheirInstances) {
    // Many of these rooms have no instance routines; for them the test comes down to the room
    // entry, an empty creation order and the run with a player. Where routines exist, the lists
    // name what they store: in s5b3, routines 0 to 6 store a timer, 7, 8, 10 and 11 a type, and 9
    // the silhouette, which accounts for all twelve. Routine 2 of s56b1 is not in its list and is
    // checked in the callback below.
    const std::vector<RoomCase> cases = {
        {a::s1b1, {"s1b1", 2}, "room_Enter(4,40)", {}, {{0, &menuPos, 10}, {0, &menuType, 422}, {1, &triggerDistance, 150}}, {}, {0, 1}},
        {a::s2b1, {"s2b1", 0}, "room_Enter(4,40)", {}, {}, {}},
        {a::s2b2, {"s2b2", 0}, "room_Enter(4,25)", {}, {}, {}},
        {a::s3b1, {"s3b1", 0}, "room_Enter(4,25)", {}, {}, {}},
        {a::s3b2, {"s3b2", 0}, "room_Enter(4,35)", {}, {}, {}},
        {a::s3b3, {"s3b3", 1}, "room_Enter(4,60)", {}, {{0, &timeOfDay, 0.29411764705882354}}, {}},
        {a::s5b1, {"s5b1", 1}, "room_Enter(4,25)", {}, {{0, &silhouette, 1}}, {}},
        {a::s5b2, {"s5b2", 0}, "room_Enter(4,20)", {}, {}, {}},
        {a::s5b3, {"s5b3", 12}, "room_Enter(4,25)", {},
         Join({Each(psychicTimer, {{0, 180}, {1, 180}, {2, 180}, {3, 180}, {4, 180}, {5, 180}, {6, 180}}),
               Each(type, {{7, 5}, {8, 8}, {10, 7}, {11, 7}}),
               Each(dontDestroy, {{7, 1}, {8, 1}, {10, 1}, {11, 1}}), {{9, &silhouette, 1}}}),
         {}},
        {a::s23b3, {"s23b3", 2}, "room_Enter(4,25)", {}, {{0, &despawnTimer_Max, 300}, {1, &everythingIsIce, 1}}, {}},
        {a::s23b2, {"s23b2", 1}, "room_Enter(4,25)", {}, {{0, &everythingIsIce, 1}}, {}},
        {a::s27b1, {"s27b1", 1}, "room_Enter(4,20)", {}, {{0, &waterType, 2}}, {}},
        {a::s27b2, {"s27b2", 1}, "room_Enter(4,25)", {}, {{0, &waterType, 2}}, {}},
        {a::s56b1, {"s56b1", 4}, "room_Enter(4,25)", {{&g::weather_BacklightIntensity, 1.8}},
         {{0, &type, 8}, {1, &type, 7}, {3, &buttonPrompt, 159}, {3, &collisionClear_Window, 1},
          {3, &collisionClear, 1}, {3, &condition, 7}, {3, &offset_Y, -40}},
         {}},
        {a::s29b1, {"s29b1", 3}, "room_Enter(4,40)", {}, {{0, &waterType, 2}, {1, &type, 7}, {2, &bgParallaxDepth, 1}}, {}},
        {a::s29b2, {"s29b2", 3}, "room_Enter(4,40)", {}, {{0, &waterType, 2}, {1, &type, 7}, {2, &bgParallaxDepth, 1}}, {}},
        {a::pMoth, {"pMoth", 0}, "room_Enter(4,0)", {}, {}, {}},
        {a::pPuzzle, {"pPuzzle", 0}, "room_Enter(4,60)", {}, {}, {}},
        {a::pBonus, {"pBonus", 0}, "room_Enter(4,25)", {}, {}, {}},
        {a::s1b2, {"s1b2", 3}, "room_Enter(8,40)", {},
         {{0, &type, 5}, {1, &promptDirection, 1}, {1, &promptPosition, -20}, {1, &noReset, 1},
          {1, &triggerDistance, 100}, {2, &menuPos, 10}, {2, &menuType, 427}},
         {},
         {0, 1, 2}},
        {a::s4b2, {"s4b2", 6}, "room_Enter(9,30)", {},
         Join({Each(type, {{0, 5}, {1, 7}, {2, 7}, {3, 5}}), Each(damageEnemies, {{4, 2}, {5, 2}})}), {}},
        {a::s14b1, {"s14b1", 0}, "room_Enter(4,25)", {}, {}, {}},
    };
    // Called for each of the rooms, though only one has something to add.
    EachRoom(cases, [&](const RoomCase& c) {
        // The s56b1 image alpha is a built-in, kept as the runtime keeps it.
        if (c.room == a::s56b1) {
            // Compared as a float, since that is the precision the stored value has.
            EXPECT_FLOAT_EQ(V(Placed(2), image_alpha), 0.75f);
        }
    });
}

// ---- stage 8 ----

TEST_F(Rooms, StageEightKeepsItsEnemiesActiveAndScalesItsWeatherZones) {
    // A table of one, so that the shared helpers can be used. Routines 4 and 5 set the same
    // weather variables to opposite ends: the first brings darkness 20, rain 50 and lightning 2,
    // the second takes all three back to 0 and halves the wind from -40 to -20.
    const std::vector<RoomCase> cases = {
        {a::s8, {"s8", 6}, "room_Enter(4,0)", {{&g::weather_BacklightIntensity, 1.5}},
         {{0, &cutsceneLink, -2}, {1, &target_Destroy, 1}, {1, &selfdestruct, 1}, {2, &timeOfDay, 0.2647058823529412},
          {3, &water_Alpha, 1}, {3, &water_Fill, 3808542}, {3, &water_Outline, 1575439}, {3, &water_Splash, 6372918},
          {3, &water_Fade, 1},
          {4, &darkness, 20}, {4, &rain, 50}, {4, &wind, -40}, {4, &lightning, 2}, {4, &spotlight, 0},
          {4, &dontDestroy, 0},
          {5, &darkness, 0}, {5, &rain, 0}, {5, &wind, -20}, {5, &lightning, 0}, {5, &spotlight, 0},
          {5, &dontDestroy, 1}},
         {},
         Upto(6)}};
    // The steps of EachRoom are written out here because keepActive has to be given its value
    // after the boot and before the entry.
    Boot(WithPlayers(RoomsOf(cases), Hooked(HooksOf(cases), {})));
    if (HasFatalFailure()) return;
    // A plain number, which the reference expected below can never equal. It shows that the room
    // stored a value of its own.
    global[g::keepActive] = 7;
    EnterAndCheck(cases[0]);
    if (HasFatalFailure()) return;
    // Set after the room entry, which clears it.
    EXPECT_TRUE(IsRef(global[g::keepActive], REF_OBJECT, a::pEnemy_1_Collision));
    // The storm eases its darkness in at a tenth of the zone's speed and its
    // wind at ten times; the calm scales only its darkness.
    EXPECT_DOUBLE_EQ(V(Placed(4), speed_Darkness), 0.1);
    // The two zones start from the same speeds, so the factors can be read off: a wind speed of
    // 0.1 times ten gives the 1 here, while the calm keeps its 0.1. For darkness, a tenth of 1
    // gives 0.1 in both.
    EXPECT_DOUBLE_EQ(V(Placed(4), speed_Wind), 1);
    EXPECT_DOUBLE_EQ(V(Placed(5), speed_Darkness), 0.1);
    EXPECT_DOUBLE_EQ(V(Placed(5), speed_Wind), 0.1);
    // The despawn zone's target, which its room start wraps into an array.
    Val target = Of(Placed(1))[target_Object];
    // Kind 2 is an array. It must be one before the next line takes its first element, so this
    // check is fatal.
    ASSERT_EQ(Value_Kind(target.get()), 2);
    EXPECT_TRUE(IsRef(target[0], REF_INSTANCE, 104069));
    // Follows the target check, which needs the zone still in place; the zone is set to
    // selfdestruct.
    RunsCleanlyWithAPlayer();
}

// ---- stages 23, 26, 27 and 56 ----

TEST_F(Rooms, IceWaterAndRainStagesSetTheirWeatherWarpsAndZones) {
    // Most warps lead to a bonus room, but routine 22 of stage 26 leads back into stage 26 itself,
    // with its own return point. In stage 23 the coin number 3 is stored by two routines, 7 and
    // 15. Stage 23 also enters with a first argument of 7 where the other three pass 4. Stage 26
    // and stage 23 list no weather globals, so none are compared for them.
    const std::vector<RoomCase> cases = {
        {a::s26, {"s26", 23}, "room_Enter(4,0)", {},
         Join({Each(coinNumber, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}), {{6, &timeOfDay, 0.5588235294117647}},
               Each(type, {{7, 7}, {8, 8}, {9, 7}, {10, 7}, {11, 8}, {12, 7}, {13, 8}, {14, 8}, {15, 8}, {16, 8}}),
               Each(frequency, {{17, 180}, {18, 180}, {19, 60}}), {{21, &everythingIsIce, 1}, {22, &resetTimer, -1}}}),
         {{5, &target_Room, REF_ROOM, a::s26b1}, {5, &target_WarpBack, REF_INSTANCE, 104974},
          {17, &particleObject, REF_OBJECT, a::kWaterLayerController},
          {18, &particleObject, REF_OBJECT, a::kWaterLayerController},
          {19, &particleObject, REF_OBJECT, a::kWaterLayerController},
          {20, &coinObject, REF_OBJECT, a::oCoin_Cluster},
          {22, &target_Room, REF_ROOM, a::s26}, {22, &target_WarpBack, REF_INSTANCE, 105023}}},
        {a::s23, {"s23", 33}, "room_Enter(7,0)", {},
         Join({{{0, &everythingIsIce, 1}, {3, &timeOfDay, 0.5588235294117647}},
               Each(type, {{1, 7}, {2, 7}, {4, 7}, {5, 7}, {6, 8}}),
               Each(coinNumber, {{7, 3}, {8, 4}, {9, 5}, {10, 1}, {11, 2}, {15, 3}}),
               {{31, &target_X, 25}, {31, &target_Y, 135}, {31, &resetTimer, -1}},
               Each(frequency, {{17, 180}, {24, 180}, {30, 180}})}),
         {{12, &target_Room, REF_ROOM, a::s23b3}, {12, &target_WarpBack, REF_INSTANCE, 106728},
          {13, &target_Room, REF_ROOM, a::s23b2}, {13, &target_WarpBack, REF_INSTANCE, 106730},
          {14, &target_Room, REF_ROOM, a::s23b1}, {14, &target_WarpBack, REF_INSTANCE, 106732},
          {30, &particleObject, REF_OBJECT, a::kWaterLayerController}, {31, &target_Room, REF_ROOM, a::s23x}},
         Upto(33)},
        {a::s27, {"s27", 16}, "room_Enter(4,0)",
         {{&g::weather_Wind, -10}, {&g::weather_Fog, 10}, {&g::weather_Snow, 10}},
         Join({Each(coinNumber, {{0, 1}, {1, 2}, {2, 3}, {5, 4}, {6, 5}}), {{3, &waterType, 2}, {4, &bridge_Length, 40}},
               Each(type, {{7, 7}, {8, 5}, {9, 5}, {12, 7}, {13, 5}, {14, 7}}),
               {{15, &timeOfDay, 0.11764705882352941}}}),
         {{10, &target_Room, REF_ROOM, a::s27b1}, {10, &target_WarpBack, REF_INSTANCE, 108426},
          {11, &target_Room, REF_ROOM, a::s27b2}, {11, &target_WarpBack, REF_INSTANCE, 108428}}},
        {a::s56, {"s56", 25}, "room_Enter(4,0)",
         {{&g::weather_Wind, 0}, {&g::weather_Rain, 2}, {&g::weather_BacklightIntensity, 1.4}},
         Join({Each(coinNumber, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}),
               Each(type, {{5, 7}, {6, 7}, {7, 8}, {8, 8}, {9, 5}, {10, 7}, {11, 7}, {12, 5}, {15, 7}, {18, 7},
                           {19, 5}, {22, 7}, {23, 8}}),
               {{16, &bgParallaxDepth, 4}, {17, &timeOfDay, 0.5294117647058824}, {20, &bgParallaxDepth, 6},
                {21, &bgBacklight, 0.6}, {24, &buttonPrompt, 159}, {24, &collisionClear_Window, 1},
                {24, &collisionClear, 1}, {24, &condition, 7}, {24, &offset_Y, -40}}}),
         {{13, &target_Room, REF_ROOM, a::s56b1}, {13, &target_WarpBack, REF_INSTANCE, 109156},
          {21, &sprite_index, REF_SPRITE, a::kSpriteBacklitLayer}}},
    };
    // Holds the two checks that do not fit the table: a global compared with an instance variable
    // of the same name, and a text.
    EachRoom(cases, [&](const RoomCase& c) {
        if (c.room == a::s26) {
            // The room entry turns the room-wide ice off; the instance's own
            // setting stays.
            EXPECT_EQ(ToReal(global[g::everythingIsIce]), 0);
            // Read before any frame has run. The bonus room s23b1 shows why that matters: there,
            // the same instance setting turns the global on a few frames later.
            EXPECT_EQ(V(Placed(21), everythingIsIce), 1);
        }
        if (c.room == a::s56) {
            // A text cannot go into the number list. The kind is tested first, and && then keeps
            // Value_GetText from being called on anything else.
            const Val text = Of(Placed(14))[multiplayerControl];
            EXPECT_TRUE(IsString(text) && std::string(Value_GetText(text.get())) == "TURTLE");
        }
    });
}

// ---- stages 29, 30, 36 and 37 ----

TEST_F(Rooms, WindyStagesSetTheirWeatherWarpsLayersAndBells) {
    // The bells of stage 36 form two sequences: routines 1 to 5 carry the values 1 to 5, and
    // routines 13 to 16 the values 1 to 4. The length, 5 or 4, is listed only for the first and
    // last of each. A coin number may appear twice: in stage 30 routines 7 and 17 both store 4,
    // and in stage 36 routines 26 and 43 both store 5. In each pair the later routine also stores
    // oCartridge as its coinObject.
    const std::vector<RoomCase> cases = {
        {a::s29, {"s29", 13}, "room_Enter(4,0)", {{&g::weather_Wind, -10}, {&g::weather_Fog, 10}},
         Join({Each(coinNumber, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}),
               {{5, &noSnap, 1}, {8, &type, 7}, {9, &waterType, 2}, {10, &timeOfDay, 0.11764705882352941},
                {11, &bgParallaxDepth, 1}, {12, &bgParallaxDepth, 3}}}),
         {{6, &target_Room, REF_ROOM, a::s29b1}, {6, &target_WarpBack, REF_INSTANCE, 109775},
          {7, &target_Room, REF_ROOM, a::s29b2}, {7, &target_WarpBack, REF_INSTANCE, 109777}}},
        {a::s30, {"s30", 22}, "room_Enter(4,0)", {{&g::weather_Wind, -10}, {&g::weather_Fog, 10}},
         Join({Each(coinNumber, {{0, 1}, {2, 2}, {6, 3}, {7, 4}, {10, 5}, {17, 4}}),
               Each(type, {{3, 7}, {4, 7}, {5, 5}, {8, 7}, {9, 7}, {11, 7}, {12, 5}, {15, 7}, {16, 7}, {20, 5}}),
               {{14, &waterType, 2}, {18, &timeOfDay, 0.5294117647058824}, {19, &scrollSpeedX, -0.75},
                {19, &bgParallaxDepth, 9999}, {19, &bgBacklight, 0.3}, {21, &scrollSpeedY, 0.05}}}),
         {{1, &target_Room, REF_ROOM, a::s30b1}, {1, &target_WarpBack, REF_INSTANCE, 110660},
          {13, &target_Room, REF_ROOM, a::s30b2}, {13, &target_WarpBack, REF_INSTANCE, 110661},
          {17, &coinObject, REF_OBJECT, a::oCartridge}}},
        {a::s36, {"s36", 47}, "room_Enter(4,0)",
         {{&g::weather_Wind, 20}, {&g::weather_Fog, 15}, {&g::weather_BacklightIntensity, 1.5}},
         Join({{{0, &position, 240}},
               Each(sequenceValue, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {13, 1}, {14, 2}, {15, 3}, {16, 4}}),
               Each(sequenceMax, {{1, 5}, {5, 5}, {13, 4}, {16, 4}}),
               Each(type, {{6, 7}, {7, 6}, {8, 5}, {10, 7}, {11, 5}, {17, 10}, {18, 8}, {19, 8}, {20, 7}, {21, 5},
                           {22, 7}, {23, 5}, {24, 5}, {29, 7}, {30, 10}, {31, 5}, {35, 5}, {36, 6}, {37, 10},
                           {38, 5}, {42, 7}, {44, 5}, {45, 7}}),
               Each(coinNumber, {{25, 4}, {26, 5}, {32, 1}, {33, 2}, {34, 3}, {43, 5}}),
               Each(isTimed, {{27, 18}, {28, 18}}), Each(isActive, {{39, 0}, {40, 0}, {41, 0}})}),
         {{39, &target_Room, REF_ROOM, a::s36b1}, {39, &target_WarpBack, REF_INSTANCE, 111653},
          {40, &target_Room, REF_ROOM, a::s36b2}, {40, &target_WarpBack, REF_INSTANCE, 111659},
          {41, &target_Room, REF_ROOM, a::s36b3}, {41, &target_WarpBack, REF_INSTANCE, 111672},
          {43, &coinObject, REF_OBJECT, a::oCartridge}},
         Upto(47)},
        {a::s37, {"s37", 23}, "room_Enter(4,0)", {{&g::weather_Wind, -10}, {&g::weather_Fog, 10}},
         Join({Each(coinNumber, {{0, 1}, {1, 3}, {5, 4}, {6, 5}, {13, 2}}),
               Each(type, {{2, 10}, {7, 8}, {8, 5}, {9, 7}, {10, 7}, {11, 5}, {12, 7}, {14, 5}, {15, 7}, {16, 5},
                           {18, 7}, {19, 7}}),
               {{17, &target_X, 25}, {17, &target_Y, 135}, {17, &resetTimer, -1},
                {20, &timeOfDay, 0.6764705882352942}, {21, &scrollSpeedX, -0.0625}, {22, &scrollSpeedX, -0.125}}}),
         {{3, &target_Room, REF_ROOM, a::s37b1}, {3, &target_WarpBack, REF_INSTANCE, 112431},
          {4, &target_Room, REF_ROOM, a::s37b2}, {4, &target_WarpBack, REF_INSTANCE, 112432},
          {17, &target_Room, REF_ROOM, a::s37x}}},
    };
    // Adds the checks that need more than a fixed number or a plain reference, for stages 36 and
    // 37 only.
    EachRoom(cases, [&](const RoomCase& c) {
        if (c.room == a::s36) {
            // The layer takes the name of the background it matches, as a
            // string, at room start.
            const Val name = Of(Placed(46))[bgParallaxMatch];
            // Fatal, because the text is read two lines further on. It ends only this callback;
            // EachRoom then sees the failure and stops.
            ASSERT_TRUE(IsString(name));
            // The expected name is asked from the game itself, so the test holds the object and
            // not a copy of its name.
            const Val expected = F().Call(fn::object_get_name, F().AssetRef(REF_OBJECT, a::kParallaxNamesake));
            // Both sides become std::string so that the characters are compared and not the
            // addresses of two separate texts.
            EXPECT_EQ(std::string(Value_GetText(name.get())), std::string(Value_GetText(expected.get())));
            // The two despawn zones hold their enemy kinds, wrapped by
            // their room start.
            EXPECT_TRUE(IsRef(Of(Placed(9))[target_Object][0], REF_OBJECT, a::oBeevy));
            // The first element is compared, since the variable itself holds an array by now and
            // not the reference.
            EXPECT_TRUE(IsRef(Of(Placed(12))[target_Object][0], REF_OBJECT, a::kEnemyNoSplash));
        }
        // Neither check fits the table. The backlight has no fixed value to list, so it is enough
        // that the -99 written by EnterAndCheck is gone.
        if (c.room == a::s37) {
            // The room leaves the backlight to the room entry, and the fixed
            // warp point keeps the create event's return point.
            EXPECT_NE(ToReal(global[g::weather_BacklightIntensity]), -99);
            // Routine 17 also sets a target room, checked through the table; the return point is
            // the part that it leaves alone.
            EXPECT_EQ(ToReal(Of(Placed(17))[target_WarpBack]), -4);
        }
    });
}

// ---- rooms m1 and m2 and the demo's level select ----

TEST_F(Rooms, HubRoomsAndTheDemoLevelSelectSetTheirEntriesAndWarps) {
    // Numbered for m1, which uses the list as it stands; the list for m2 is derived from it, so a
    // change here affects both rooms.
    const std::vector<Number> hub = {{0, &stage, 9}, {0, &isUnlocked, 0}, {1, &stage, -1}, {1, &type, 10},
                                     {2, &offset_X, 20}, {2, &offset_Y, -10}, {3, &isUnlocked, 0},
                                     {4, &target_WarpBack, -4}, {4, &isActive, 0}, {5, &menuPos, 9},
                                     {5, &menuType, 408}};
    // m2's routines 2 to 7 do m1's 0 to 5, for stage 19.
    std::vector<Number> shifted;
    // Takes each entry by copy, so the list for m1 stays unchanged.
    for (Number n : hub) {
        // Moves the entry from m1's routine to the one that does the same in m2: routine 4's warp
        // becomes routine 6.
        n.n += 2;
        // The variable is recognised by its address. The value has to be tested as well, because
        // routine 1 also stores a stage, -1, and that one must stay: {0, stage, 9} becomes {2,
        // stage, 19}, while {1, stage, -1} becomes {3, stage, -1}.
        if (n.var == &stage && n.value == 9) n.value = 19;
        shifted.push_back(n);
    }
    // In m2 the derived entries cover routines 2 to 7, and the rest of its sixteen are listed
    // beside them. The warp's target room is given separately for each hub, since it is a
    // reference and not part of the number list. In the level select, routines 0 to 5 hold the
    // warps and 6 to 11 the stage numbers, in the same order: routine 3 leads to s23 and routine 9
    // stores 23.
    const std::vector<RoomCase> cases = {
        {a::m1, {"m1", 6}, "room_Enter(4,0)", {{&g::weather_Fog, 10}}, hub, {{4, &target_Room, REF_ROOM, a::s9}}},
        {a::m2, {"m2", 16}, "room_Enter(4,0)", {{&g::weather_Wind, 10}, {&g::weather_Fog, 10}},
         Join({{{0, &type, 7}, {1, &type, 10}}, shifted,
               Each(scrollSpeedX, {{8, -0.125}, {9, -0.05}, {10, -0.1}, {11, -0.0125}, {13, -0.00625}, {14, -0.15}}),
               {{12, &bgParallaxDepth, 6}, {15, &timeOfDay, 0.6764705882352942}}}),
         {{6, &target_Room, REF_ROOM, a::s19}}},
        {a::sLevelSelect_Demo, {"sLevelSelect_Demo", 12}, "room_Enter(3,0)", {{&g::weather_BacklightIntensity, 1.5}},
         Join({Each(isActive, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}),
               Each(stage, {{6, 1}, {7, 2}, {8, 3}, {9, 23}, {10, 8}, {11, 51}})}),
         {{0, &target_Room, REF_ROOM, a::s1}, {1, &target_Room, REF_ROOM, a::s2}, {2, &target_Room, REF_ROOM, a::s3},
          {3, &target_Room, REF_ROOM, a::s23}, {4, &target_Room, REF_ROOM, a::s8},
          {5, &target_Room, REF_ROOM, a::s56}}},
    };
    EachRoom(cases, [&](const RoomCase& c) {
        if (c.room == a::m2) {
            // The nearest float to 0.66 differs from the double in the eighth decimal, so an exact
            // comparison with 0.66 would fail.
            EXPECT_FLOAT_EQ(V(Placed(14), image_alpha), 0.66f);
        }
    });
}

}  // namespace
