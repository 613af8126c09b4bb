// The creation code of stages 53, 45, 49, 57, 54, 52, 59 and 60, their bonus
// rooms, the secret exits s52x and s45x to s49x, and s18x, each room entered
// through the real start-up: the room-entry call and what the room routine
// sets after it, the values the instance routines store, and 120 frames with
// a player in the room without a runtime error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Array.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::FirstThen;
using roomtest::Hooked;
using roomtest::Inst;
using roomtest::IsRef;
using roomtest::Number;
using roomtest::Obj;
using roomtest::Ref;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;
using roomtest::WithPlayers;

// What the weather object's create event gives its easing speeds, which the
// weather zones' routines scale.
constexpr double kDarknessSpeed = 1;
constexpr double kRainSpeed = 1;
constexpr double kSnowSpeed = 1;
// The s18x checks multiply this base by 50 for both of that room's zones, so an eased wind speed
// of 0.1 * 50 = 5 is expected there.
constexpr double kWindSpeed = 0.1;
constexpr double kColourSpeed = 0.01;
constexpr double kBacklightSpeed = 0.005;

// One value that a set of instance routines all store in one variable.
struct Same {
    // Points at the variable's key rather than naming it in text, so a row is written with the
    // address of a name, such as &type.
    const kwl::Var* var;
    double value;
    // Routine numbers count from 0 within one room, so the same number means a different instance
    // in another room's table.
    std::vector<int> routines;
};
// A room entered, with the calls its room routine makes.
struct Entry {
    // Rows are filled by position: room, calls, routines. The calls must begin with the room_Enter
    // text, because EnterRoom inserts another expected call right behind the first element; an
    // empty list would leave no valid place to insert.
    int32_t room;
    std::vector<std::string> calls;
    // The number of instance routines the room has. It has to agree with the count given to Hooked
    // for the same room when the test boots, and it is 0 for a bonus room that has none.
    int routines;
};

// Shared checks for a room that has just been entered. A test boots once with the rooms it needs,
// calls EnterRoom, and then uses the Expect helpers, which look up instances by the number of the
// routine that set them up. EnterRoom has to come first, since Placed(n) and the globals are read
// as the latest entry left them.
class Rooms : public RoomCode {
protected:
    // Enters the room with its room-entry call and the scripts after it
    // noted, and checks the room's creation order.
    void EnterRoom(const Entry& e, const std::vector<int>& order) {
        // The record and both spies are set up before Enter so that they see the calls made during
        // entry, and they are locals, so the comparison with Calls() has to happen inside this
        // function too.
        roomtest::CallerRecord caller(room_Enter);
        Spy enter(room_Enter, "room_Enter", true);
        Spy mount(set_MountTransformation, "set_MountTransformation", true);
        Enter(e.room);
        // A fatal assertion in a helper returns from that helper alone. The check stops the work
        // here, and callers of EnterRoom repeat it for the same reason: without it they would go
        // on to read instances of a room that was not entered.
        if (HasFatalFailure()) return;
        // The room routine calls the entry script from its line 1: its record
        // counts the routine's own lines and names no C++ file.
        ASSERT_EQ(caller.seen().size(), 1u);
        // For a room whose name is s53 the expected caller is kwl_Room_s53_Create.
        EXPECT_EQ(caller.seen()[0].name, "kwl_Room_" + std::string(Room_GetName(e.room)) + "_Create");
        EXPECT_EQ(caller.seen()[0].line, 1);
        EXPECT_EQ(caller.seen()[0].file, nullptr);
        // An empty order is shorthand for the plain one, Upto of the routine count. Rooms that
        // place some instances ahead of the rest pass their own order.
        ExpectCreationOrder(order.empty() ? Upto(e.routines) : order);
        // The entry script takes every mount away first; a room's own mount
        // comes after it.
        std::vector<std::string> calls = e.calls;
        // The call goes in at index 1, behind room_Enter and ahead of a mount. For s45 the list
        // becomes room_Enter(4,0), set_MountTransformation(0,-4), then the mount call with 1.
        // Tables therefore leave the middle call out; writing it there as well would make the test
        // expect it twice.
        calls.insert(calls.begin() + 1, "set_MountTransformation(0,-4)");
        EXPECT_EQ(Calls(), calls);
    }
    // Turns the compact rows into one expectation per routine and variable: the row {&type, 5, {0,
    // 3}} becomes {0, type, 5} and {3, type, 5}. A routine may stand in several rows as long as
    // they name different variables. A routine left out of a row is not tested for that variable,
    // so absence from a table does not say that the variable is unset.
    void ExpectSame(const std::vector<Same>& rows) {
        std::vector<Number> numbers;
        for (const Same& row : rows) {
            for (int n : row.routines) numbers.push_back({n, row.var, row.value});
        }
        ExpectNumbers(numbers);
    }
    // The name the runtime gives the object, as a layer that follows it
    // holds it.
    void ExpectMatch(int n, int32_t object) {
        // The kind is asserted before the text is read, since the match has to be a string and not
        // an object reference. Both texts are then copied into std::string, which makes the
        // comparison one of characters and not of pointers.
        const Val match = Of(Placed(n))[bgParallaxMatch];
        ASSERT_TRUE(IsString(match)) << "routine " << n;
        const Val name = F().Call(fn::object_get_name, Obj(object));
        EXPECT_EQ(std::string(Value_GetText(match.get())), std::string(Value_GetText(name.get()))) << "routine " << n;
    }
    // A list of objects written element by element.
    void ExpectList(int n, const std::vector<int32_t>& objects) {
        Val list = Of(Placed(n))[target_Object];
        // Kind and length are asserted, not merely expected, so that the loop below indexes an
        // array that has an element for each object in the table. The order of the objects counts
        // as well, because element k is compared with entry k.
        ASSERT_EQ(Value_Kind(list.get()), 2) << "routine " << n;
        ASSERT_EQ(ToReal(F().Call(fn::array_length, list)), double(objects.size())) << "routine " << n;
        for (size_t k = 0; k < objects.size(); ++k) {
            EXPECT_TRUE(IsRef(list[int(k)], REF_OBJECT, objects[k])) << "routine " << n << " element " << k;
        }
    }
    // The sway drawn from the random generator: a phase past the layer's
    // own x, a height and a speed in their ranges.
    void ExpectSway(int n) {
        const Val inst = Placed(n);
        // The layer's own x is taken off first, because the stored offset includes it: with x at
        // 200 and an offset of 350 the phase is 150, which lies in the range 1 to 600. The values
        // are random, so ranges are checked instead of fixed numbers.
        const double phase = V(inst, sinOffset) - V(inst, x);
        EXPECT_GE(phase, 1) << "routine " << n;
        EXPECT_LE(phase, 600) << "routine " << n;
        // The cast drops any fraction, so equality holds only for a whole number; 150.5 would
        // become 150 and fail. The height below is tested the same way.
        EXPECT_EQ(phase, double(int(phase))) << "routine " << n;
        const double height = V(inst, sinHeight);
        EXPECT_TRUE(height >= 25 && height <= 32 && height == double(int(height))) << height;
        const double speed = V(inst, speed_H);
        // The products are spelled out because the comparison is exact: in double arithmetic 3 *
        // 0.1 gives 0.30000000000000004, which is not equal to the literal 0.3.
        EXPECT_TRUE(speed == 3 * 0.1 || speed == 4 * 0.1 || speed == 5 * 0.1) << speed;
        EXPECT_EQ(V(inst, customScroll), 1);
    }
    // The weather globals as the room-entry script leaves them outside a
    // bonus room, where the room routine does not write them.
    void ExpectEntryWeather(bool backlight, bool fog, bool wind) {
        // Each flag asks for one global to be checked against the entry script's value. A caller
        // passes false for a global that the room overwrites and checks that one itself: s53 sets
        // fog and wind, so it passes true, false, false.
        if (backlight) EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 1);
        if (fog) EXPECT_EQ(ToReal(global[g::weather_Fog]), 15);
        if (wind) EXPECT_EQ(ToReal(global[g::weather_Wind]), 10);
    }
};

// Builds the text the spy is expected to note for a mount, with the object written as a reference:
// object number 12 would give set_MountTransformation(1,ref12). The string is compared character
// by character, so it must follow the spy's format exactly.
std::string Mount(int32_t object) { return "set_MountTransformation(1,ref" + std::to_string(object) + ")"; }

}  // namespace

namespace {

// ---- stages 53, 45 and 49 and their bonus rooms ----

// Each room that puts the players on a mount plays in a run of its own: the
// collector has been seen to crash in the room entered after one of them.
TEST_F(Rooms, StageFiftyThreeAndTheBonusRoomsWithoutAMountSetTheirInstances) {
    // Boot gets the rooms in which a player is to be present and, through Hooked, the name and
    // routine count of each. A room added to this test has to be added to both lists.
    Boot(WithPlayers({a::s53, a::s53b1, a::s51b1}, Hooked({{"s53", 35}, {"s53b1", 3}, {"s51b1", 2}}, {})));
    if (HasFatalFailure()) return;

    {
        // The braces limit the trace to this room, so a failure in a later room is not labelled
        // s53.
        SCOPED_TRACE("s53");
        EnterRoom({a::s53, {"room_Enter(4,0)"}, 35}, {});
        if (HasFatalFailure()) return;
        EXPECT_EQ(ToReal(global[g::weather_Wind]), -10);
        EXPECT_EQ(ToReal(global[g::weather_Fog]), 10);
        ExpectEntryWeather(true, false, false);
        ExpectSame({{&type, 5, {0, 3, 5, 14}},
                    {&type, 7, {1, 4, 7, 11, 12, 13}},
                    {&type, 8, {9, 10}},
                    {&type, 10, {2, 6, 8, 32, 34}},
                    {&waterType, 2, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
                    {&timeOfDay, 0.11764705882352941, {33}}});
        ExpectCoins({26, 27, 28, 29, 30});
        // Routine 31 is the warp to the bonus room. It is checked both for the room it leads to
        // and for the instance in this stage that it names as the way back.
        ExpectRefs({{31, &target_Room, REF_ROOM, a::s53b1}, {31, &target_WarpBack, REF_INSTANCE, 144335}});
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    // The bonus rooms: their countdowns, their zones and water.
    struct Bonus {
        // Pairs what EnterRoom needs with the values to look for afterwards, so that one loop can
        // serve both rooms.
        Entry entry;
        std::vector<Same> values;
    };
    const Bonus bonuses[] = {
        {{a::s53b1, {"room_Enter(4,40)"}, 3}, {{&type, 5, {0}}, {&type, 7, {1}}, {&waterType, 2, {2}}}},
        {{a::s51b1, {"room_Enter(4,20)"}, 2}, {{&type, 8, {0}}, {&type, 10, {1}}}}};
    // The rooms are entered one after another in the same run, so a fatal failure ends the test
    // instead of entering the next room from a broken state.
    for (const Bonus& b : bonuses) {
        SCOPED_TRACE("room " + std::to_string(b.entry.room));
        EnterRoom(b.entry, {});
        if (HasFatalFailure()) return;
        ExpectSame(b.values);
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
}

TEST_F(Rooms, StageFortyFiveGoesOnItsMountAndSetsItsInstances) {
    Boot(WithPlayers({a::s45}, Hooked({{"s45", 32}}, {})));
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("s45");
        // With the call EnterRoom adds, three calls are expected in this order: entry, removal of
        // any mount, then this mount. If the mount were set before the removal, the player would
        // lose it again.
        EnterRoom({a::s45, {"room_Enter(4,0)", Mount(a::kZader)}, 32}, {});
        if (HasFatalFailure()) return;
        // Routines 24 to 26 appear in three rows: they share an easing speed and dontDestroy,
        // while the colour of 24 differs from that of 25 and 26. The exit, routine 29, has two
        // rows here and its targets among the references below.
        ExpectSame({{&type, 5, {12, 14, 17, 20, 21, 30}},
                    {&type, 7, {6, 7, 8, 15, 18, 19, 22}},
                    {&type, 8, {3, 9, 31}},
                    {&type, 10, {16, 23}},
                    {&ignoreY, 1, {5, 13}},
                    {&backgroundColour, 8535825, {24}},
                    {&backgroundColour, 14395727, {25, 26}},
                    {&speed_BackgroundColour, 0.1, {24, 25, 26}},
                    {&dontDestroy, 1, {24, 25, 26}},
                    {&timeOfDay, 0.6470588235294118, {27}},
                    {&canRandomize, 0, {28}},
                    {&clearCheckpoint, 1, {29}},
                    {&resetTimer, -1, {29}}});
        ExpectCoins({0, 10, 11, 1, 2});
        ExpectRefs({{4, &target_Room, REF_ROOM, a::s45b1}, {4, &target_WarpBack, REF_INSTANCE, 145098},
                    {29, &target_Room, REF_ROOM, a::s45x}, {29, &target_WarpBack, REF_INSTANCE, 145207}});
        // The secret exit clears the checkpoint; the bonus warp does not.
        EXPECT_FALSE(Has(Placed(4), clearCheckpoint));
        RunsCleanlyWithAPlayer();
    }
}

TEST_F(Rooms, StageFortyNineGoesOnItsMountAndSetsItsInstances) {
    Boot(WithPlayers({a::s49}, Hooked({{"s49", 31}}, {})));
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("s49");
        // The same mount object is expected in this stage's bonus room, s49b1, which has its own
        // test below.
        EnterRoom({a::s49, {"room_Enter(4,0)", Mount(a::kRirar)}, 31}, {});
        if (HasFatalFailure()) return;
        ExpectSame({{&type, 5, {6, 8, 12, 26}},
                    {&type, 8, {11, 13}},
                    {&type, 10, {7, 9, 10, 14, 15, 16, 27}},
                    {&waterType, 1, {4}},
                    {&timeOfDay, 0.11764705882352941, {17}},
                    {&backgroundColour, 7763681, {18}},
                    {&image_alpha, 0.75, {19, 20, 21, 22, 23, 24, 25}},
                    {&canRandomize, 0, {29}},
                    {&clearCheckpoint, 1, {30}},
                    {&resetTimer, -1, {30}}});
        ExpectCoins({28, 0, 1, 2, 5});
        ExpectRefs({{3, &target_Room, REF_ROOM, a::s49b1}, {3, &target_WarpBack, REF_INSTANCE, 145881},
                    {30, &target_Room, REF_ROOM, a::s49x}, {30, &target_WarpBack, REF_INSTANCE, 145906}});
        RunsCleanlyWithAPlayer();
    }
}

// The two bonus rooms played on their stage's mount: their countdowns, and
// no instance routines.
TEST_F(Rooms, BonusRoomFortyNineOneGoesOnTheMountOfItsStage) {
    // With a count of 0 there is no instance to look up, so the test rests on the entry calls, the
    // empty creation order and the frames played with a player.
    Boot(WithPlayers({a::s49b1}, Hooked({{"s49b1", 0}}, {})));
    if (HasFatalFailure()) return;
    EnterRoom({a::s49b1, {"room_Enter(4,60)", Mount(a::kRirar)}, 0}, {});
    if (HasFatalFailure()) return;
    RunsCleanlyWithAPlayer();
}

TEST_F(Rooms, BonusRoomFortyFiveOneGoesOnTheMountOfItsStage) {
    Boot(WithPlayers({a::s45b1}, Hooked({{"s45b1", 0}}, {})));
    if (HasFatalFailure()) return;
    EnterRoom({a::s45b1, {"room_Enter(4,20)", Mount(a::kZader)}, 0}, {});
    if (HasFatalFailure()) return;
    RunsCleanlyWithAPlayer();
}

}  // namespace

namespace {

// ---- stages 57, 54 and 52, their bonus rooms and s52x ----

TEST_F(Rooms, StagesFiftySevenFiftyFourAndFiftyTwoTheirBonusRoomsAndTheSecretExitSetTheirInstances) {
    // Seven rooms share this one start, which works because none of them expects a mount call.
    // They are not played in the order listed: the stages come first, then s52x, and the bonus
    // rooms last.
    Boot(WithPlayers({a::s57, a::s57b1, a::s54, a::s54b1, a::s52, a::s52b1, a::s52x},
                     Hooked({{"s57", 23}, {"s57b1", 0}, {"s54", 28}, {"s54b1", 0}, {"s52", 13}, {"s52b1", 0},
                             {"s52x", 2}},
                            {})));
    if (HasFatalFailure()) return;

    {
        SCOPED_TRACE("s57");
        EnterRoom({a::s57, {"room_Enter(4,0)"}, 23}, {});
        if (HasFatalFailure()) return;
        // The room writes fog and backlight itself, which leaves wind as the one value still
        // expected from the entry script, hence the flags false, false, true below.
        EXPECT_EQ(ToReal(global[g::weather_Fog]), 3);
        EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 1.25);
        ExpectEntryWeather(false, false, true);
        ExpectSame({{&type, 10, {3, 18, 19, 21, 22}},
                    {&type, 5, {5, 8, 15, 16, 17}},
                    {&type, 7, {20}},
                    {&timeOfDay, 0.5882352941176471, {9}},
                    {&backgroundColour, 5705892, {10, 11, 12, 13, 14}}});
        ExpectCoins({0, 1, 2, 6, 7});
        ExpectRefs({{4, &target_Room, REF_ROOM, a::s57b1}, {4, &target_WarpBack, REF_INSTANCE, 146462}});
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("s54");
        EnterRoom({a::s54, {"room_Enter(4,0)"}, 28}, {});
        if (HasFatalFailure()) return;
        // This room writes all three globals that ExpectEntryWeather covers, so that helper is not
        // called here.
        EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 1.25);
        EXPECT_EQ(ToReal(global[g::weather_Wind]), -50);
        EXPECT_EQ(ToReal(global[g::weather_Fog]), 5);
        ExpectSame({{&type, 7, {6, 8, 10, 11, 12, 16, 21}},
                    {&type, 5, {7, 9, 14, 17, 20, 27}},
                    {&type, 8, {15, 18}},
                    {&type, 10, {19}},
                    {&timeOfDay, 0.6470588235294118, {22}},
                    {&scrollSpeedX, -0.1, {23}},
                    {&scrollSpeedY, 0.05, {23}},
                    {&speed_H, 0.1, {25}},
                    {&sinSpeed, 0.25, {25}},
                    {&scrollSpeedX, -0.075, {26}},
                    {&scrollSpeedY, 0.04, {26}}});
        ExpectCoins({0, 1, 2, 3, 4});
        // Routine 13 stores two object references, redeemMount and coinObject. They go through
        // ExpectRefs because it also takes the kind of reference, which a row of plain numbers
        // cannot state.
        ExpectRefs({{5, &target_Room, REF_ROOM, a::s54b1}, {5, &target_WarpBack, REF_INSTANCE, 147306},
                    {13, &redeemMount, REF_OBJECT, a::kZader}, {13, &coinObject, REF_OBJECT, a::kZiv}});
        ExpectMatch(23, a::kFollowedLayerA);
        ExpectMatch(26, a::kFollowedLayerB);
        EXPECT_EQ(V(Placed(24), sprite_index), a::kSpriteS54Layer);
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("s52");
        EnterRoom({a::s52, {"room_Enter(4,0)"}, 13}, {});
        if (HasFatalFailure()) return;
        EXPECT_EQ(ToReal(global[g::weather_Snow]), 10);
        // Snow is the room's own write and is not among the globals this helper covers, so the
        // other three must still hold the entry script's values.
        ExpectEntryWeather(true, true, true);
        ExpectSame({{&isMoving_Set, 54, {6, 7}},
                    {&type, 7, {8}},
                    {&resetTimer, -1, {9}},
                    {&scrollSpeedX, -0.075, {11}},
                    {&scrollSpeedY, 0.02, {11}},
                    {&timeOfDay, 0.5882352941176471, {12}}});
        // Both routines store 54 in isMoving_Set, so the table alone could not tell one instance
        // found twice from two instances. Their ids have to differ.
        EXPECT_NE(ToInt(Of(Placed(6))[id]), ToInt(Of(Placed(7))[id]));
        ExpectCoins({0, 1, 2, 3, 4});
        ExpectRefs({{5, &target_Room, REF_ROOM, a::s52b1}, {5, &target_WarpBack, REF_INSTANCE, 147664},
                    {9, &target_Room, REF_ROOM, a::s52x}, {10, &coinObject, REF_OBJECT, a::oCoin_Cluster}});
        ExpectMatch(11, a::kFollowedLayerB);
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("s52x");
        global[g::weather_Snow] = 7;
        EnterRoom({a::s52x, {"room_Enter(4,0)"}, 2}, {});
        if (HasFatalFailure()) return;
        ExpectEntryWeather(true, true, true);
        ExpectSame({{&resetTimer, -1, {0}}, {&timeOfDay, 0.5588235294117647, {1}}});
        ExpectRefs({{0, &target_Room, REF_ROOM, a::s52}});
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    // The bonus rooms only start their countdowns.
    const Entry bonuses[] = {{a::s57b1, {"room_Enter(4,25)"}, 0},
                             {a::s54b1, {"room_Enter(4,25)"}, 0},
                             {a::s52b1, {"room_Enter(4,60)"}, 0}};
    for (const Entry& b : bonuses) {
        SCOPED_TRACE("room " + std::to_string(b.room));
        EnterRoom(b, {});
        if (HasFatalFailure()) return;
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

// ---- stages 59 and 60 ----

// A weather zone: what it applies and the factors its easing speeds are
// scaled by (0: left as the create event gave it). A negative darkness or
// snow is one the zone does not write.
struct Zone {
    int n;
    double newTime, darkness, colour, backlight, snow;
    // Each factor multiplies the matching base speed above. With 5, 5, 5 and 10 the expected
    // speeds are darkness 1 * 5 = 5, colour 0.01 * 5 = 0.05, backlight 0.005 * 5 = 0.025 and snow
    // 1 * 10 = 10. A 0 here means unscaled, whereas a darkness or snow of 0 above is a real value
    // that is checked.
    double darknessBy, colourBy, backlightBy, snowBy;
};
// A list of objects and the isActive written after it (-1: none).
struct List {
    int n;
    std::vector<int32_t> objects;
    // A stored 0 would be a value to check, so the marker for none is negative.
    double active;
};
// A statement of instance routine n that scales var, and the line within
// the routine that an error there reports.
struct Line {
    int n;
    const kwl::Var* var;
    int line;
};

struct Stage {
    int32_t room;
    const char* name;
    int routines;
    // Handed to FirstThen together with the routine count to form the expected creation order. It
    // is empty for both stages tested here.
    std::vector<int> firstPlaced;  // routines whose instances are placed before the rest
    std::vector<Same> values;
    std::vector<Zone> zones;
    std::vector<List> lists;
    int match, sway, see, frame;  // the routines of the matched layer, the sway, see-through and frame
    std::vector<int> coins;
    int warpA, warpB;
    int32_t warpBackA, warpBackB;
    std::vector<Line> lines;  // statements whose line an error reports
};

// Runs one table-driven check for a large stage. A test fills a Stage completely and then calls
// Play once; Play does its own boot, so the test must not boot as well.
class StageRooms : public Rooms {
protected:
    // The order of the steps matters. Stored values are read first, while the instances are as
    // entry left them. The lists are then rebuilt and checked again, the frames are played, and
    // the runs that fail on purpose come last, because they leave instances with altered speeds.
    void Play(const Stage& s) {
        Boot(WithPlayers({s.room}, Hooked({{s.name, s.routines}}, {})));
        if (HasFatalFailure()) return;
        const std::vector<int> order = FirstThen(s.firstPlaced, s.routines);
        // A value other than the entry script's 10 is planted beforehand. If entry did not write
        // the wind, the check below would read 3 and fail, instead of passing on a leftover.
        global[g::weather_Wind] = 3;
        EnterRoom({s.room, {"room_Enter(4,0)"}, s.routines}, order);
        if (HasFatalFailure()) return;
        // No global is written after the entry script's own.
        ExpectEntryWeather(true, true, true);
        ExpectSame(s.values);
        for (const Zone& z : s.zones) {
            SCOPED_TRACE("zone " + std::to_string(z.n));
            const Val inst = Placed(z.n);
            // These five variables are expected of every zone in the table. Darkness and snow
            // follow under a condition, because some zones do not write them.
            ExpectSame({{&newTime, z.newTime, {z.n}}, {&spotlight, 0, {z.n}}, {&backgroundColour, z.colour, {z.n}},
                        {&backlightIntensity, z.backlight, {z.n}}, {&dontDestroy, 1, {z.n}}});
            if (z.darkness >= 0) ExpectSame({{&darkness, z.darkness, {z.n}}});
            if (z.snow >= 0) ExpectSame({{&snow, z.snow, {z.n}}});
            // A factor of 0 yields the base itself, not a speed of 0: zone 60 of s59 keeps
            // darkness at 1, while its colour speed becomes 0.01 * 0.15 = 0.0015.
            auto scaled = [](double base, double by) { return by == 0 ? base : base * by; };
            // The speeds are products of doubles, so these checks allow a few units in the last
            // place, which an exact comparison would not.
            EXPECT_DOUBLE_EQ(V(inst, speed_Darkness), scaled(kDarknessSpeed, z.darknessBy));
            EXPECT_DOUBLE_EQ(V(inst, speed_BackgroundColour), scaled(kColourSpeed, z.colourBy));
            EXPECT_DOUBLE_EQ(V(inst, speed_BacklightIntensity), scaled(kBacklightSpeed, z.backlightBy));
            EXPECT_DOUBLE_EQ(V(inst, speed_Snow), scaled(kSnowSpeed, z.snowBy));
        }
        for (const List& l : s.lists) {
            ExpectList(l.n, l.objects);
            if (l.active >= 0) ExpectSame({{&isActive, l.active, {l.n}}});
        }
        // On an instance whose list is a number, the routine makes the list
        // under the lists' owner, not the instance.
        for (const List& l : s.lists) {
            const Val inst = Placed(l.n);
            // Replacing the list with a number forces the routine to make a new array; otherwise
            // it could write its elements into the one it made on entry, and the owner check would
            // not cover an array made in this run.
            Of(inst)[target_Object] = 0;
            const std::string name = "kwl_RoomCC_" + std::string(s.name) + "_" + std::to_string(l.n) + "_Create";
            // For routine 66 of s59 the name is kwl_RoomCC_s59_66_Create. An empty result means
            // that the routine ran through without an error.
            EXPECT_EQ(RunForError(name, inst), "");
            ExpectList(l.n, l.objects);
            const Val list = Of(inst)[target_Object];
            // The kind has to be certain before the next line follows the array pointer. The owner
            // there is compared as an address and is never dereferenced.
            ASSERT_EQ(Value_Kind(list.get()), VALUE_ARRAY);
            EXPECT_EQ(list.get()->arr->owner, reinterpret_cast<ZBObjectBase*>(uintptr_t(0xfffa))) << name;
        }
        ExpectMatch(s.match, a::kSceneryChangeA2);
        ExpectSway(s.sway);
        // Compared at float precision, so the check passes whether the value was stored as the
        // float 0.66 or as the double.
        EXPECT_FLOAT_EQ(V(Placed(s.see), image_alpha), 0.66f);
        ExpectCoins(s.coins);
        // Both warps lead back into the stage itself, each with its own instance to return to,
        // unlike the warps of the smaller stages, which lead to another room.
        ExpectRefs({{s.warpA, &target_Room, REF_ROOM, s.room}, {s.warpA, &target_WarpBack, REF_INSTANCE, s.warpBackA},
                    {s.warpB, &target_Room, REF_ROOM, s.room}, {s.warpB, &target_WarpBack, REF_INSTANCE, s.warpBackB}});
        ExpectSame({{&resetTimer, -1, {s.warpA, s.warpB}}});
        RunsCleanlyWithAPlayer();
        // A scaled speed that holds a text fails its statement: the error's
        // stack names the line of that statement within the routine.
        for (const Line& l : s.lines) {
            const std::string name = "kwl_RoomCC_" + std::string(s.name) + "_" + std::to_string(l.n) + "_Create";
            const Val inst = Placed(l.n);
            // A text cannot be multiplied, so the run stops at the statement that scales this
            // variable. That works only for a speed the routine really scales, so an entry in
            // lines needs a factor other than 0 in its zone.
            Of(inst)[*l.var] = "fast"_s;
            EXPECT_EQ(RunForError(name, inst), name + " (line " + std::to_string(l.line) + ")");
            Of(inst)[*l.var] = 1;
        }
    }
};

TEST_F(StageRooms, StageFiftyNineSetsItsZonesLayersWeatherScenerySwitchesPromptAndWarps) {
    // The fields are set by position: after the four empty lists come the matched layer 65, the
    // sway 116 and the see-through layer 14. The coin routines and the two warps, 129 and 130,
    // follow with their return instances. The larger tables are assigned below, where the field
    // names can be read.
    Stage s{a::s59, "s59", 131, {}, {}, {}, {}, 65, 116, 14, 27, {5, 0, 1, 2, 3}, 129, 130, 149157, 149159, {}};
    // Rows overlap on purpose. The twelve routines with a depth of -2 split into six that scroll
    // at -0.15 and six at 0.15 vertically, and all twelve return in the bgBacklight row. A routine
    // that changes its number has to be changed in every row that lists it.
    s.values = {
        {&type, 7, {4, 17, 18, 20, 25, 33, 45, 46, 51, 59, 68, 73, 74, 77, 81, 83, 88, 110, 114, 120}},
        {&type, 5, {7, 34, 39, 43, 44, 49, 52, 54, 62, 70, 76, 79, 85, 87, 119, 121, 128}},
        {&type, 8, {19, 24, 40, 50, 72, 78, 80, 82, 84}},
        {&type, 10, {22, 23, 30, 31, 32, 38, 41, 42, 47, 48, 53, 55, 58, 63, 64, 111, 113, 115, 122}},
        {&forceDirection, -1, {6, 69}},
        {&waterType, 2, {67, 71, 75}},
        {&scrollSpeedX, -0.05, {9}},
        {&scrollSpeedX, -0.1, {10}},
        {&scrollSpeedX, -0.3, {11, 104}},
        {&scrollSpeedX, -0.0125, {12}},
        {&scrollSpeedX, -0.00625, {13}},
        {&scrollSpeedX, -0.15, {14, 15, 16, 35, 36}},
        {&scrollSpeedX, -0.125, {92}},
        {&scrollSpeedX, 0.15, {95, 96, 97, 98}},
        {&scrollSpeedX, 0.3, {103}},
        {&scrollSpeedX, 0.05, {117}},
        {&scrollSpeedX, 0.025, {118}},
        {&bgParallaxDepth, 6, {26, 27, 28, 29}},
        {&image_index, 0.5, {27, 29}},
        {&bgParallaxDepth, -2, {56, 57, 90, 91, 123, 124, 93, 94, 99, 100, 125, 126}},
        {&scrollSpeedY, -0.15, {56, 57, 90, 91, 123, 124}},
        {&scrollSpeedY, 0.15, {93, 94, 99, 100, 125, 126}},
        {&bgBacklight, 1, {15, 16, 35, 36, 56, 57, 90, 91, 123, 124, 93, 94, 99, 100, 125, 126, 95, 96, 97, 98,
                           102, 105, 106, 107}},
        {&isActive, 0, {89}},
        {&buttonPrompt, 159, {127}},
        {&collisionClear_Window, 1, {127}},
        {&collisionClear, 1, {127}},
        {&condition, 7, {127}},
        {&offset_Y, -40, {127}}};
    // One operand of each fraction is written as a double, since 13 / 17 in whole numbers would be
    // 0. Zone 109 has -1 for darkness and snow, so neither is checked, while its speeds still are.
    s.zones = {{8, 13.0 / 17, 0, 14395727, 1.5, 0, 5, 5, 5, 10},
               {21, 27.0 / 34, 15, 3808542, 1.25, 10, 5, 5, 5, 10},
               {37, 14.0 / 17, 0, 12816076, 1.5, 0, 5, 5, 5, 10},
               {60, 14.0 / 17, 0, 12816076, 1.5, 0, 0, 0.15, 0.1, 0},
               {61, 14.0 / 17, 0, 3808542, 2, 0, 0, 0.1, 0, 0},
               {86, 29.0 / 34, 0, 723841, 1.5, 0, 0, 5, 5, 0},
               {101, 15.0 / 17, 0, 8535825, 1, 0, 0, 5, 5, 0},
               {109, 31.0 / 34, -1, 3808542, 1.5, -1, 0, 5, 5, 0}};
    s.lists = {{66, {a::kListedObjectA, a::kListedObjectB, a::kFollowedLayerA, a::kListedObjectC}, -1},
               {108, {a::kListedObjectD, a::kAuroraBackground}, 1},
               {112, {a::kSceneryChangeB1, a::kSceneryChangeB2, a::kSceneryChangeB3, a::kSceneryChangeB4,
                      a::kListedObjectE},
                2}};
    // The numbers count lines within each routine, so the same variable can fail at different
    // lines: backlight is at 10 in routine 60 but at 8 in routine 109. A statement added to a
    // routine above one of these shifts its number.
    s.lines = {{8, &speed_Darkness, 5}, {8, &speed_Snow, 14},  {60, &speed_BackgroundColour, 7},
               {60, &speed_BacklightIntensity, 10}, {61, &speed_BackgroundColour, 7},
               {109, &speed_BacklightIntensity, 8}};
    Play(s);
}

TEST_F(StageRooms, StageSixtySetsItsZonesLayersWeatherScenerySwitchesAndWarps) {
    // Laid out like s59 but with other routine numbers: the matched layer is 63, the sway 113 and
    // the warps 128 and 129. Numbers cannot be carried over from one stage to the other, even
    // where the values agree.
    Stage s{a::s60, "s60", 130, {}, {}, {}, {}, 63, 113, 14, 27, {5, 0, 1, 2, 3}, 128, 129, 151281, 151283, {}};
    s.values = {
        {&type, 7, {4, 17, 18, 20, 25, 33, 45, 46, 51, 59, 65, 70, 71, 74, 78, 80, 85, 107, 111, 117, 126}},
        {&type, 5, {7, 34, 39, 43, 44, 49, 52, 54, 60, 67, 73, 76, 82, 84, 116, 118, 125, 127}},
        {&type, 8, {19, 24, 40, 50, 69, 75, 77, 79, 81}},
        {&type, 10, {22, 23, 30, 31, 32, 38, 41, 42, 47, 48, 53, 55, 58, 61, 62, 108, 110, 112, 119}},
        {&forceDirection, -1, {6, 66}},
        {&waterType, 2, {64, 68, 72}},
        {&scrollSpeedX, -0.05, {9}},
        {&scrollSpeedX, -0.1, {10}},
        {&scrollSpeedX, -0.3, {11, 101}},
        {&scrollSpeedX, -0.0125, {12}},
        {&scrollSpeedX, -0.00625, {13}},
        {&scrollSpeedX, -0.15, {14, 15, 16, 35, 36}},
        {&scrollSpeedX, -0.125, {89}},
        {&scrollSpeedX, 0.15, {92, 93, 94, 95}},
        {&scrollSpeedX, 0.3, {100}},
        {&scrollSpeedX, 0.05, {114}},
        {&scrollSpeedX, 0.025, {115}},
        {&bgParallaxDepth, 6, {26, 27, 28, 29}},
        {&image_index, 0.5, {27, 29}},
        {&bgParallaxDepth, -2, {56, 120, 57, 87, 88, 121, 90, 91, 96, 97, 122, 123}},
        {&scrollSpeedY, -0.15, {56, 120, 57, 87, 88, 121}},
        {&scrollSpeedY, 0.15, {90, 91, 96, 97, 122, 123}},
        {&bgBacklight, 1, {15, 16, 35, 36, 57, 87, 88, 121, 90, 91, 96, 97, 122, 123, 92, 93, 94, 95, 99, 102,
                           103, 104}},
        {&isActive, 0, {86}}};
    // Here every zone has the time 0 and the same colour. The zones differ in darkness, backlight
    // and snow and in which speeds they scale.
    s.zones = {{8, 0, 0, 3808542, 1, 0, 5, 5, 5, 10},
               {21, 0, 15, 3808542, 1, 20, 5, 5, 5, 10},
               {37, 0, 0, 3808542, 2.25, 0, 5, 5, 5, 10},
               {83, 0, 0, 3808542, 1, 0, 0, 5, 5, 0},
               {98, 0, 0, 3808542, 1, 0, 0, 5, 5, 0},
               {106, 0, -1, 3808542, 1, -1, 0, 5, 5, 0}};
    // The same three object lists as in s59, made by routines 105, 109 and 124 instead of 108, 112
    // and 66.
    s.lists = {{105, {a::kListedObjectD, a::kAuroraBackground}, 1},
               {109, {a::kSceneryChangeB1, a::kSceneryChangeB2, a::kSceneryChangeB3, a::kSceneryChangeB4,
                      a::kListedObjectE},
                2},
               {124, {a::kListedObjectA, a::kListedObjectB, a::kFollowedLayerA, a::kListedObjectC}, -1}};
    s.lines = {{21, &speed_Darkness, 5}, {37, &speed_BacklightIntensity, 11}, {83, &speed_BackgroundColour, 7},
               {98, &speed_BacklightIntensity, 10}, {106, &speed_BacklightIntensity, 8}};
    Play(s);
}

}  // namespace

namespace {

// ---- the secret exits s45x to s49x, and s18x ----

TEST_F(Rooms, TheSecretExitsSetTheirWeatherLayersAndWayOut) {
    Boot(WithPlayers({a::s45x, a::s46x, a::s47x, a::s48x, a::s49x, a::s18x},
                     Hooked({{"s45x", 6}, {"s46x", 6}, {"s47x", 6}, {"s48x", 6}, {"s49x", 6}, {"s18x", 9}}, {})));
    if (HasFatalFailure()) return;
    // The weather each room leaves: its own writes after the entry script's
    // backlight 1, fog 15 and wind 10; NaN where neither writes.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // The fields follow the order backlight, fog, wind, snow, darkness. NaN marks a value to skip,
    // because 0 and negative numbers are real expectations here; it has to be tested with isnan,
    // as NaN is not equal even to itself.
    struct Case {
        int32_t room;
        double backlight, fog, wind, snow, darkness;
        int32_t wayOut;
    };
    const Case cases[] = {{a::s45x, 1, 15, 10, none, none, a::s45},
                          {a::s46x, 1, 15, 10, none, none, a::s46},
                          {a::s47x, 1, 15, -20, 40, 0, a::s47},
                          {a::s48x, 1, 15, -5, -30, none, a::s48},
                          {a::s49x, 1, 5, 10, none, none, a::s49}};
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        // Set before entry so that a darkness of 0, as expected for s47x, must come from a write
        // made during entry and cannot be left from an earlier room.
        global[g::weather_Darkness] = 7;
        EnterRoom({c.room, {"room_Enter(4,0)"}, 6}, {});
        if (HasFatalFailure()) return;
        EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), c.backlight);
        EXPECT_EQ(ToReal(global[g::weather_Fog]), c.fog);
        EXPECT_EQ(ToReal(global[g::weather_Wind]), c.wind);
        if (!std::isnan(c.snow)) EXPECT_EQ(ToReal(global[g::weather_Snow]), c.snow);
        if (!std::isnan(c.darkness)) EXPECT_EQ(ToReal(global[g::weather_Darkness]), c.darkness);
        EXPECT_EQ(V(Placed(0), sprite_index), a::kSpriteXRoomProp);
        EXPECT_EQ(ToReal(Of(Placed(0))[names::alarm][0]), 0);
        ExpectSame({{&includeRainbow, 1, {1}}, {&scrollSpeedX, -0.05, {2}}, {&scrollSpeedX, -0.025, {4}}});
        ExpectMatch(2, a::kSceneryChangeA2);
        ExpectMatch(4, a::kFollowedLayerB);
        ExpectSway(3);
        // The exit leads back to the stage the room belongs to, so s47x is expected to name s47.
        ExpectRefs({{5, &target_Room, REF_ROOM, c.wayOut}});
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }

    SCOPED_TRACE("s18x");
    EnterRoom({a::s18x, {"room_Enter(4,0)"}, 9}, {});
    if (HasFatalFailure()) return;
    // The global wind is 20, while both zones below hold a wind of -30 of their own. Since the
    // room writes this global, the last flag on the next line is false.
    EXPECT_EQ(ToReal(global[g::weather_Wind]), 20);
    ExpectEntryWeather(true, true, false);
    // 1/17 * 1.5 in double arithmetic, a unit in the last place below the
    // double nearest 3/34.
    const double later = 0.08823529411764705;
    // Confirms that the literal above really is a different double from 3.0 / 34, so that writing
    // the fraction in its place would change the expected value.
    EXPECT_NE(later, 3.0 / 34);
    // Routines 0 and 1 are two weather zones that agree on wind and spotlight and differ in rain,
    // darkness and dontDestroy. The time of zone 1 is also stored by routine 8.
    ExpectSame({{&timeOfDay, 1.0 / 17, {0}},
                {&rain, 100, {0}},
                {&wind, -30, {0, 1}},
                {&darkness, 20, {0}},
                {&spotlight, 0, {0, 1}},
                {&dontDestroy, 1, {0}},
                {&timeOfDay, later, {1, 8}},
                {&rain, 20, {1}},
                {&darkness, 0, {1}},
                {&dontDestroy, 0, {1}},
                {&scrollSpeedX, -0.125, {2}},
                {&scrollSpeedX, -0.05, {3}},
                {&scrollSpeedX, -0.1, {4}},
                {&scrollSpeedX, -0.0125, {5}},
                {&scrollSpeedX, -0.00625, {6}},
                {&image_index, 0, {7}}});
    // The zones' easing speeds, scaled from the create event's.
    EXPECT_DOUBLE_EQ(V(Placed(0), speed_Rain), kRainSpeed * 50);
    EXPECT_DOUBLE_EQ(V(Placed(0), speed_Wind), kWindSpeed * 50);
    EXPECT_DOUBLE_EQ(V(Placed(0), speed_Darkness), kDarknessSpeed);
    // Zone 1 eases rain at 1 * 10 = 10, against 50 in zone 0, and darkness at 1 * 0.01 = 0.01,
    // where zone 0 keeps the unscaled 1. Wind is scaled by 50 in both.
    EXPECT_DOUBLE_EQ(V(Placed(1), speed_Rain), kRainSpeed * 10);
    EXPECT_DOUBLE_EQ(V(Placed(1), speed_Wind), kWindSpeed * 50);
    EXPECT_DOUBLE_EQ(V(Placed(1), speed_Darkness), kDarknessSpeed * 0.01);
    EXPECT_EQ(V(Placed(7), sprite_index), a::kSpriteS18xProp);
    RunsCleanlyWithAPlayer();
}

}  // namespace
