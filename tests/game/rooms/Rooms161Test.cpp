// The creation code of stages 1, 2, 5, 7 and 14 and of the bonus rooms s14b3,
// s14b2, s2b3, s23b1 and s1b3, each room entered through the real start-up:
// the room-entry call, the globals the room routine sets after it, the values
// the instance routines store, and 120 frames with a player in the room
// without a runtime error.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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
using roomtest::Inst;
using roomtest::IsRef;
using roomtest::IsText;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;
using roomtest::WithPlayers;

// Adds nothing to RoomCode and only names the suite. GoogleTest builds a fresh fixture object for
// each TEST_F, so every test boots its own package before it enters a room.
class Rooms : public RoomCode {};

// ---- stage 1 ----

TEST_F(Rooms, StageOneEntersAsAStageSettlesTheTutorialAndSetsItsInstances) {
    // The number beside the room name is its count of instance routines, so 42 means routines 0 to
    // 41. The same numbers are passed to Placed(n) and stand first in the value lists below.
    Boot(WithPlayers({a::s1}, Hooked({{"s1", 42}}, {})));
    // An ASSERT that fails inside a helper leaves only that helper. The test has to look for the
    // failure itself, or it would go on without a booted game.
    if (HasFatalFailure()) return;
    // Routine 1's instance goes once the first event has reached 2; an unset
    // event or one below 2 keeps it. The tutorial's outcome never saves.
    struct Case {
        // A Val and not a double, because the first case needs an event that was never set.
        Val event;
        bool stays;
    };
    // The value 1.5 lies between set and reached: a test that rounded it up to 2 would remove the
    // instance, and this case would show it.
    const Case cases[] = {{Val(), true}, {Val(1.5), true}, {Val(2), false}, {Val(3), false}};
    for (const Case& c : cases) {
        // The -99 is only a label for the unset event, which has no number to print.
        SCOPED_TRACE("event " + std::to_string(IsNumber(c.event) ? ToReal(c.event) : -99));
        global[g::array_Events][0] = c.event;
        // The same room is entered four times in one run. Without this reset, the 0.9 left by one
        // pass would satisfy the check in the next even if the room routine no longer stored it.
        global[g::weather_BacklightIntensity] = 0;
        // Both spies have to be in place before Enter, since the calls they record are made while
        // the room starts.
        Spy enter(room_Enter, "room_Enter", true);
        Spy outcome(tutorial_Outcome, "tutorial_Outcome", true);
        Enter(a::s1);
        if (HasFatalFailure()) return;
        // The list names eight of the room's 42 routines, lowest number first.
        ExpectCreationOrder({0, 2, 3, 9, 15, 25, 30, 41});
        // Guards the two lines below: back() on an empty vector is undefined, and with a single
        // entry the first and last call would be the same one. Other recorded calls may stand
        // between them, so the whole log is not compared.
        ASSERT_GE(Calls().size(), 2u);
        EXPECT_EQ(Calls()[0], "room_Enter(4,0)");
        EXPECT_EQ(Calls().back(), "tutorial_Outcome(0)");
        EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 0.9);
        // The two removals have different limits. At 1.5 this instance stays while the tutorial's
        // goes; at 2 and 3 both go; with the event unset both stay.
        EXPECT_EQ(Exists(Placed(1)), c.stays);
        // A set first event removes the tutorial's instance.
        EXPECT_EQ(Exists(Inst(101087)), !IsTrue(c.event));
    }
    // The instances checked from here on are still those of the last pass, entered with event 3.
    // The new value matters only to code that reads the event later.
    global[g::array_Events][0] = 0;
    // Each entry gives the routine number, the variable and the expected value. Routine 1 cannot
    // appear here, because its instance was removed in the last pass.
    ExpectNumbers({{0, &timeOfDay, 0.2647058823529412},
                   {2, &type, 7}, {3, &type, 5}, {4, &type, 5}, {5, &type, 7}, {6, &type, 7},
                   {7, &type, 5}, {8, &type, 7}, {9, &type, 5},
                   {14, &target_Destroy, 1}, {15, &noSnap, 9999}, {17, &canRandomize, 0}, {23, &canRandomize, 0},
                   {24, &target_X, 25}, {24, &target_Y, 135}, {24, &resetTimer, -1},
                   {30, &menuPos, 9}, {30, &menuType, 420}, {31, &menuPos, 10}, {31, &menuType, 423},
                   {32, &menuPos, 10}, {32, &menuType, 424},
                   {33, &type, 7}, {33, &menuPos, 10}, {33, &menuType, 426},
                   {34, &type, 7}, {35, &type, 7}, {36, &type, 5}, {37, &type, 7}, {37, &menuType, 421},
                   {39, &type, 8}, {40, &menuPos, 7}, {41, &type, 7}, {41, &menuPos, 9}, {41, &menuType, 425}});
    // The zones that set only the panel keep the create event's stage type.
    for (int n : {30, 31, 32, 40}) EXPECT_EQ(V(Placed(n), type), -1) << "routine " << n;
    // The entries are routine numbers and their order counts; it need not be ascending, as 38 in
    // third place shows.
    ExpectCoins({18, 19, 38, 20, 21});
    // The reference kind is passed along with the number, so the same helper serves a target that
    // is one placed instance, as here, and one that is an object type, as in stage 14.
    ExpectZoneTarget(14, REF_INSTANCE, 100582);
    ExpectRefs({{16, &target_Room, REF_ROOM, a::s1b1}, {16, &target_WarpBack, REF_INSTANCE, 101041},
                {22, &target_Room, REF_ROOM, a::s1b3}, {22, &target_WarpBack, REF_INSTANCE, 100796},
                {24, &target_Room, REF_ROOM, a::s1x},
                {25, &target_Room, REF_ROOM, a::s1b2}, {25, &target_WarpBack, REF_INSTANCE, 100797}});
    // These are the three warp-back instances from the list above. A matching id alone would not
    // show that the instance is really in the room.
    for (int back : {101041, 100796, 100797}) EXPECT_TRUE(Exists(Inst(back))) << back;
    // Comes last because 120 frames of play can change the stored values that the checks above
    // read.
    RunsCleanlyWithAPlayer();
}

// ---- stage 2 ----

TEST_F(Rooms, StageTwoSetsItsWeatherAndPlacesItsPromptsForTheLastDevice) {
    Boot(WithPlayers({a::s2}, Hooked({{"s2", 21}}, {})));
    if (HasFatalFailure()) return;
    struct Case {
        // Routine 19 has no column for its vertical offset, since that is -30 for every device.
        double device, offsetX19, offsetX20, offsetY20;
    };
    // Device 2 must not trade places with device 1. The check after the loop expects the -45 of
    // the last case, then switches to device 1, whose value would be -30.
    for (const Case& c : {Case{1, 9, -9, -30}, Case{0, 0, 0, -45}, Case{2, 0, 0, -45}}) {
        SCOPED_TRACE("device " + std::to_string(c.device));
        // Has to be set before Enter, because the offsets are chosen while the instances are
        // created.
        global[g::controls_LastDevice] = c.device;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(a::s2);
        if (HasFatalFailure()) return;
        ExpectCreationOrder({0, 1, 5, 9, 11, 14, 18, 19, 20});
        // The whole log is compared, so a second room entry or one with other arguments fails too.
        EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
        EXPECT_EQ(ToReal(global[g::weather_Wind]), 0);
        EXPECT_EQ(ToReal(global[g::weather_Rain]), 2);
        EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 0.75);
        // Checked inside the loop because these offsets depend on the device; the values that do
        // not are checked once, after it.
        ExpectNumbers({{19, &buttonPrompt, 157}, {19, &offset_X, c.offsetX19}, {19, &offset_Y, -30},
                       {20, &buttonPrompt, 154}, {20, &offset_X, c.offsetX20}, {20, &offset_Y, c.offsetY20}});
    }
    // A later change of device leaves the prompts where they are.
    global[g::controls_LastDevice] = 1;
    // Gives the instances two frames to react. If the prompts followed the device, routine 20
    // would now hold -30 and not -45.
    Frames(2);
    EXPECT_EQ(V(Placed(20), offset_Y), -45);
    ExpectNumbers({{9, &rain, 0}, {9, &wind, 10}, {9, &dontDestroy, 1},
                   {10, &rain, 3}, {10, &wind, 0}, {10, &dontDestroy, 1},
                   {11, &timeOfDay, 0.2647058823529412}, {12, &dontDestroy, 1}, {15, &dontDestroy, 1},
                   {14, &type, 7}, {16, &type, 7}, {17, &type, 8}, {18, &type, 7}});
    ExpectCoins({2, 3, 4, 8, 6});
    ExpectRefs({{1, &target_Room, REF_ROOM, a::s2b1}, {1, &target_WarpBack, REF_INSTANCE, 101687},
                {5, &target_Room, REF_ROOM, a::s2b3}, {5, &target_WarpBack, REF_INSTANCE, 101689},
                {7, &target_Room, REF_ROOM, a::s2b2}, {7, &target_WarpBack, REF_INSTANCE, 101688}});
    RunsCleanlyWithAPlayer();
}

// ---- stage 5 ----

TEST_F(Rooms, StageFiveDarkensAndSetsItsWarpsZonesEnemiesAndDirt) {
    // Built without WithPlayers, unlike the other tests here, because this room has a player of
    // its own.
    Boot(game::BuildPackage(Hooked({{"s5", 25}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    // Starts from a value other than the expected 50, so the check proves that this entry stored
    // it.
    global[g::weather_Darkness] = 0;
    Enter(a::s5);
    if (HasFatalFailure()) return;
    // All 25 routines are expected here, 0 to 24, and not a selection.
    ExpectCreationOrder(Upto(25));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    EXPECT_EQ(ToReal(global[g::weather_Darkness]), 50);
    ExpectNumbers({{0, &timeOfDay, 0.29411764705882354},
                   {1, &type, 6}, {1, &dontDestroy, 1}, {2, &type, 5}, {2, &dontDestroy, 1},
                   {5, &speed_Darkness, 1}, {5, &dontDestroy, 1},
                   {17, &type, 8}, {18, &type, 5}, {19, &type, 5}, {20, &type, 7}, {21, &type, 5}, {22, &type, 5},
                   {24, &scrollSpeedX, -0.2}});
    // These five routines store the same timer, so one loop covers them.
    for (int n : {3, 10, 13, 14, 16}) EXPECT_EQ(V(Placed(n), psychicTimer), 600) << "routine " << n;
    // The variable that holds a number for the zones holds a text here, so it cannot go into the
    // number list.
    EXPECT_TRUE(IsText(Of(Placed(4))[type], "DIRT"));
    ExpectCoins({6, 7, 23, 8, 9});
    ExpectRefs({{11, &target_Room, REF_ROOM, a::s5b3}, {11, &target_WarpBack, REF_INSTANCE, 102746},
                {12, &target_Room, REF_ROOM, a::s5b2}, {12, &target_WarpBack, REF_INSTANCE, 102745},
                {15, &target_Room, REF_ROOM, a::s5b1}, {15, &target_WarpBack, REF_INSTANCE, 102744}});
    RunsCleanly();  // the room places its own player
    // Adds the end of the console text to a test that has already failed. The size test keeps the
    // unsigned subtraction from wrapping: 5000 characters start at 2000, while 800 start at 0 and
    // are shown whole.
    if (HasFailure()) ADD_FAILURE() << console.text.substr(console.text.size() > 3000 ? console.text.size() - 3000 : 0);
}

// ---- stage 7 ----

TEST_F(Rooms, StageSevenSetsItsWindSkiesBucketAndKeepsOneInstanceOnlyAfterAWarpBack) {
    Boot(WithPlayers({a::s7}, Hooked({{"s7", 31}}, {})));
    if (HasFatalFailure()) return;
    // Routine 10's instance stays only while a player's pause frames are
    // pending.
    struct Case {
        // One value for each of the two player slots.
        double pause0, pause1;
        bool stays;
    };
    // Covers all four combinations. The two mixed cases show that either slot alone keeps the
    // instance, so a routine that read only the first slot would fail on the third.
    for (const Case& c : {Case{0, 0, false}, Case{60, 60, true}, Case{0, 60, true}, Case{60, 0, true}}) {
        SCOPED_TRACE("pause frames " + std::to_string(c.pause0) + ", " + std::to_string(c.pause1));
        // Both slots are written on every pass, so nothing is carried over from the case before.
        global[g::player_PauseFrames][0] = c.pause0;
        global[g::player_PauseFrames][1] = c.pause1;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(a::s7);
        if (HasFatalFailure()) return;
        ExpectCreationOrder({0, 4, 6, 7, 8, 10, 14, 17, 19, 21, 30});
        EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(10,0)"});
        EXPECT_EQ(ToReal(global[g::weather_Wind]), 50);
        EXPECT_EQ(Exists(Placed(10)), c.stays);
    }
    const Val marker = Inst(103358);
    // Must hold before the next check, which reads the marker's x and y as expected values.
    ASSERT_TRUE(Exists(marker));
    // Routine 6 is compared with the marker's actual position and not with fixed coordinates, so
    // moving the marker in the room does not break the test.
    ExpectNumbers({{6, &moveTo_X, V(marker, x)}, {6, &moveTo_Y, V(marker, y)}, {7, &selfdestruct, 1},
                   {8, &timeOfDay, 0.11764705882352941},
                   {17, &backgroundColour, 10509228}, {17, &newTime, 0.14705882352941177},
                   {18, &backgroundColour, 7763681}, {18, &newTime, 0.11764705882352941},
                   {19, &backgroundColour, 6372918}, {19, &backlightIntensity, 1.25}, {19, &darkness, 15},
                   {19, &spotlight, 0},
                   {20, &bgParallaxDepth, 0}, {20, &bgBacklight, 0.6},
                   {20, &scrollSpeedX, 1.5}, {20, &scrollSpeedY, 0.1},
                   {21, &backgroundColour, 10509228}, {21, &newTime, 0.14705882352941177}});
    EXPECT_FLOAT_EQ(V(Placed(20), image_alpha), 0.02f);  // kept as a float
    // The zone's own easing speeds, scaled by a tenth.
    EXPECT_DOUBLE_EQ(V(Placed(19), speed_BacklightIntensity), 0.0005);
    // The speed is the result of a multiplication, so the comparison allows for rounding in the
    // last digits. A tenth of 1 gives the 0.1 expected here.
    EXPECT_DOUBLE_EQ(V(Placed(19), speed_Darkness), 0.1);
    // The table holds doubles, so the routine number in the first column is cast back to int for
    // Placed.
    const double zones[][2] = {{12, 10}, {13, 7}, {14, 10}, {22, 10}, {23, 10}, {24, 10}, {25, 5},
                               {26, 5}, {27, 5}, {28, 5}, {29, 5}, {30, 7}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    ExpectCoins({9, 0, 1, 2, 3});
    ExpectRefs({{4, &target_Room, REF_ROOM, a::s7b2}, {4, &target_WarpBack, REF_INSTANCE, 103611},
                {5, &target_Room, REF_ROOM, a::s7b1}, {5, &target_WarpBack, REF_INSTANCE, 103610},
                {11, &coinType, REF_OBJECT, a::oCloudCoin}});
    // The target is the same instance whose position routine 6 copies above.
    ExpectZoneTarget(7, REF_INSTANCE, 103358);
    // The last pass left 60 in the first slot. Both are cleared so that no pause is pending when
    // the 120 frames begin.
    global[g::player_PauseFrames][0] = 0;
    global[g::player_PauseFrames][1] = 0;
    RunsCleanlyWithAPlayer();
}

// ---- stage 14 ----

TEST_F(Rooms, StageFourteenSetsItsFogWindSpawnersWarpsAndLayers) {
    Boot(WithPlayers({a::s14}, Hooked({{"s14", 32}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s14);
    if (HasFatalFailure()) return;
    ExpectCreationOrder({0, 1, 2, 3, 4, 5, 7, 8, 9, 20, 29, 31});
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    EXPECT_EQ(ToReal(global[g::weather_Fog]), 80);
    EXPECT_EQ(ToReal(global[g::weather_Wind]), -50);
    // The spawners: routine 2 at 100 wherever it stands, 4 and 11 200 to the
    // right of their own place, 7 at its own place.
    struct Spawner {
        int n;
        // The columns follow the order of the checks in the loop below; spawnAt is compared with
        // spawnX.
        double linkId, spawnAt, timeOut, dirH, distH, dirV, distV;
    };
    // Built only after Enter, because three rows read the x of a placed instance. If routine 4
    // stood at 1000, its expected spawnX would be 1200; routine 2 expects 100 whatever its place.
    const Spawner spawners[] = {{2, 1, 100, 48, 1, 1.5, -1, 4.25},
                                {4, 1, V(Placed(4), x) + 200, 48, 1, 1.5, -1, 4.25},
                                {7, 2, V(Placed(7), x), 42, -1, 1, -1, 3.25},
                                {11, 1, V(Placed(11), x) + 200, 48, 1, 1.5, -1, 4.25}};
    for (const Spawner& s : spawners) {
        ExpectNumbers({{s.n, &spawn_LinkID, s.linkId}, {s.n, &spawnX, s.spawnAt}, {s.n, &spawn_Count, 6},
                       {s.n, &spawn_TimeOut, s.timeOut}, {s.n, &spawnDirection_H, s.dirH},
                       {s.n, &spawnDistance_H, s.distH}, {s.n, &spawnDirection_V, s.dirV},
                       {s.n, &spawnDistance_V, s.distV}});
        ExpectRefs({{s.n, &target_Object, REF_OBJECT, a::oRaybow}});
        EXPECT_EQ(V(Placed(s.n), spawnY), -9999) << "routine " << s.n;
    }
    // The target here is an object type and not one placed instance, hence the other reference
    // kind.
    ExpectZoneTarget(5, REF_OBJECT, a::oRaybow);
    ExpectZoneTarget(8, REF_OBJECT, a::oRaybow);
    // The 4 that routine 9 stores belongs with the hasCoin reference checked further down.
    ExpectNumbers({{5, &target_Selfdestruct, 1}, {5, &selfdestruct, 1}, {8, &target_Selfdestruct, 1},
                   {8, &selfdestruct, 1}, {9, &hasCoinNumber, 4}, {29, &timeOfDay, 0.6764705882352942}});
    const double zones[][2] = {{12, 5}, {13, 8}, {14, 5}, {15, 8}, {16, 6}, {17, 5}, {18, 6}, {19, 8}};
    for (const auto& z : zones) {
        EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
        EXPECT_EQ(V(Placed(int(z[0])), dontDestroy), 1) << "routine " << z[0];
    }
    // Routine 29 is left out of the run from 21 to 31 because it stores the time of day, checked
    // above.
    const double layers[][2] = {{21, -0.7}, {22, -0.6}, {23, -0.5}, {24, -0.4},   {25, -0.3},
                                {26, -0.1}, {27, -0.075}, {28, -0.25}, {30, -0.75}, {31, -0.8}};
    for (const auto& l : layers) EXPECT_EQ(V(Placed(int(l[0])), scrollSpeedX), l[1]) << "routine " << l[0];
    // The fourth entry is -1 where the others name a routine. The number 4 is stored by routine 9
    // instead, as hasCoinNumber.
    ExpectCoins({0, 1, 3, -1, 6});
    ExpectRefs({{9, &target_Room, REF_ROOM, a::s14b3}, {9, &target_WarpBack, REF_INSTANCE, 103056},
                {9, &hasCoin, REF_OBJECT, a::oCometShard},
                {10, &target_Room, REF_ROOM, a::s14b2}, {10, &target_WarpBack, REF_INSTANCE, 103057},
                {20, &target_Room, REF_ROOM, a::s14b1}, {20, &target_WarpBack, REF_INSTANCE, 103055}});
    RunsCleanlyWithAPlayer();
}

// ---- the bonus rooms ----

TEST_F(Rooms, TheBonusRoomsStartTheirCountdownsAndSetTheirGlobals) {
    // All five rooms go into one package and are entered one after another in the same run, so
    // globals pass from room to room unless something sets them.
    Boot(WithPlayers({a::s14b3, a::s14b2, a::s2b3, a::s23b1, a::s1b3},
                     Hooked({{"s14b3", 2}, {"s14b2", 0}, {"s2b3", 0}, {"s23b1", 1}, {"s1b3", 0}}, {})));
    if (HasFatalFailure()) return;
    struct Case {
        int32_t room;
        const char* enter;
        // Empty for a room that has no instance routines.
        std::vector<int> codes;
    };
    // The second argument of the room entry is where these rooms differ from the stages above,
    // which pass 0: here it is 25, 40 or 60.
    const Case cases[] = {{a::s14b3, "room_Enter(4,25)", {0, 1}},
                          {a::s14b2, "room_Enter(4,40)", {}},
                          {a::s2b3, "room_Enter(4,40)", {}},
                          {a::s23b1, "room_Enter(4,60)", {0}},
                          {a::s1b3, "room_Enter(4,25)", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        // None of these starting values is one that the checks below expect, so a global the room
        // fails to set shows up. They are written again for every room, as the room before may
        // have changed them.
        global[g::Bonus_Enemies] = 3;
        global[g::weather_Wind] = 7;
        global[g::weather_Rain] = 7;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(c.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(c.codes);
        EXPECT_EQ(Calls(), std::vector<std::string>{c.enter});
        if (c.room == a::s14b2) {
            EXPECT_EQ(ToReal(global[g::Bonus_Enemies]), -1);
        }
        if (c.room == a::s2b3) {
            EXPECT_EQ(ToReal(global[g::weather_Wind]), 0);
            EXPECT_EQ(ToReal(global[g::weather_Rain]), 3);
        }
        // Routine 0 spawns 450 to the right of its own place, where the stage's own spawners use
        // 200 or none.
        if (c.room == a::s14b3) {
            ExpectNumbers({{0, &spawn_LinkID, 2}, {0, &spawnX, V(Placed(0), x) + 450}, {0, &spawn_Count, 6},
                           {0, &spawn_TimeOut, 42}, {0, &spawnDirection_H, -1}, {0, &spawnDistance_H, 1},
                           {0, &spawnDirection_V, -1}, {0, &spawnDistance_V, 4}, {1, &coinNumber, 4}});
            ExpectRefs({{0, &target_Object, REF_OBJECT, a::oRaybow}});
        }
        if (c.room == a::s23b1) {
            // The room entry turns the ice off; the ice settings' alarm turns
            // it on a step later.
            EXPECT_EQ(ToReal(global[g::everythingIsIce]), 0);
            // This is the instance's own variable and not the global of the same name; it already
            // holds 1 while the global is still 0.
            EXPECT_EQ(V(Placed(0), everythingIsIce), 1);
            // The order matters: the zero has to be read before any frame runs, and three frames
            // are enough for the alarm to have fired.
            Frames(3);
            EXPECT_EQ(ToReal(global[g::everythingIsIce]), 1);
        }
        RunsCleanlyWithAPlayer();
        // Leaves the loop so that the next room is not entered after a run that broke off.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
