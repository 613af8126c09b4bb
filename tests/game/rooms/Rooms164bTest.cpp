// The creation code of stages 16 to 22, of the secret-exit rooms s1x, s23x,
// s31x, s37x and pSecretExit and of the bonus rooms of stages 26, 30, 36, 37,
// 47, 50, 55 and 61, each room entered through the real start-up: the
// room-entry call, the globals and calls the room routine makes after it, the
// values the instance routines store, and 120 frames with a player in the
// room without a runtime error.
#include <gtest/gtest.h>

#include <algorithm>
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
using roomtest::Upto;
using roomtest::Hooked;
using roomtest::IsRef;
using roomtest::Number;
using roomtest::Ref;
using roomtest::RoomCode;
using roomtest::Routines;
using roomtest::Spy;
using roomtest::WithPlayers;

// A global as the room routine leaves it.
struct Global {
    // Key into the fixture's globals: EnterAndCheck reads global[*w.global] and prints the key's
    // text when the value differs.
    const kwl::Global* global;
    // Compared with == after ToReal, so the literal has to be the exact double. A global that ends
    // as a reference, such as keepActive in s36b2, does not fit here and is checked in the test
    // body instead.
    double value;
};

// One room: what its entry call passes, the order its instance routines run
// in, and what they and the room routine leave behind.
struct Room {
    int32_t room;
    // Compared as a whole, arguments included, while the search for the call uses just the prefix
    // "room_Enter(". A wrong argument therefore shows up as a text difference and not as a missing
    // entry.
    const char* enter;
    // Routine indices in the order they are expected to run. A room hooked with a count of 0, such
    // as s19b1, has an empty list.
    std::vector<int> order;
    // One entry per variable, so a routine may appear several times and the rows need not be
    // sorted by routine. The list does not have to be complete: several tests check runs of
    // similar routines with their own tables after EnterAndCheck returns.
    std::vector<Number> numbers;
    std::vector<Ref> refs;
    // Room-wide values compared after the instance routines' own. An empty list checks no global
    // for that room.
    std::vector<Global> globals;
};

// A test boots the game once and then enters its rooms one after the other in that same run, so a
// global keeps its value from room to room until an entry, a routine or the test replaces it.
// EnterAndCheck compares the state right after an entry; EachRoom adds the running frames.
class Rooms : public RoomCode {
protected:
    // The same value of one variable on each of a run of routines.
    void ExpectAll(const std::vector<int>& routines, const kwl::Var& var, double value) {
        // EXPECT and not ASSERT, so that one wrong routine does not hide the others; the message
        // names the routine and the variable.
        for (int n : routines) EXPECT_EQ(V(Placed(n), var), value) << "routine " << n << " " << var.text;
    }
    // Enters the room with the weather globals the room routines write set
    // to values no routine writes, then checks the entry call, the creation
    // order and what the routines left.
    void EnterAndCheck(const Room& c) {
        // A weather value listed in a case can match only if something wrote it during the entry.
        // For s16b3 the expected weather_Darkness is 0, which a global left at 0 by the previous
        // room would also satisfy; with 777 in place the zero has to be written. Other globals a
        // case lists, such as everythingIsIce, get no such marker here.
        for (const kwl::Global* w : {&g::weather_Fog, &g::weather_Wind, &g::weather_Rain, &g::weather_Snow,
                                     &g::weather_Darkness}) {
            global[*w] = 777;
        }
        // Has to stand before Enter, because the call it records is made while the room starts.
        Spy enter(room_Enter, "room_Enter", true);
        Enter(c.room);
        // A failed ASSERT in a called function leaves that function alone, so the fatal state is
        // asked for here. Going on would compare the instances of a room that did not start.
        if (HasFatalFailure()) return;
        ExpectCreationOrder(c.order);
        // The entry is the room's first call (an instance's create event may
        // call a script before it).
        auto entry = std::find_if(Calls().begin(), Calls().end(),
                                  [](const std::string& call) { return call.rfind("room_Enter(", 0) == 0; });
        // Guards the dereference in the next line: without a recorded entry the iterator is the
        // end of the list.
        ASSERT_NE(entry, Calls().end());
        EXPECT_EQ(*entry, c.enter);
        ExpectNumbers(c.numbers);
        ExpectRefs(c.refs);
        for (const Global& w : c.globals) EXPECT_EQ(ToReal(global[*w.global]), w.value) << w.global->text;
    }
    void EachRoom(const std::vector<Room>& rooms) {
        for (const Room& c : rooms) {
            // The rooms share the same checking lines, so a failure needs the room's index in its
            // trace to be told apart.
            SCOPED_TRACE("room " + std::to_string(c.room));
            EnterAndCheck(c);
            if (HasFatalFailure()) return;
            // The frames come last because running instances may change what their creation code
            // stored; the comparison above has to see the values before that.
            RunsCleanlyWithAPlayer();
            if (HasFatalFailure()) return;
        }
    }
};

// ---- stage 19, the secret-exit rooms s1x and s23x, s26b1, pSecretExit ----

TEST_F(Rooms, StageNineteenAndTheSecretExitRoomsSetTheirWeatherDaysAndFlags) {
    // The hook list pairs a room's name with its number of instance routines. The 12 of s19
    // matches the range Routines(0, 11), which includes both ends. When a room gains a routine,
    // this count and the expected order have to change together.
    Boot(WithPlayers({a::s19, a::s19b1, a::s1x, a::s23x, a::s26b1, a::pSecretExit},
                     Hooked({{"s19", 12}, {"s19b1", 0}, {"s1x", 1}, {"s23x", 1}, {"s26b1", 1}, {"pSecretExit", 1}},
                            {})));
    if (HasFatalFailure()) return;
    // The times are seventeenths written out in full: 0.11764705882352941 is 2/17,
    // 0.2647058823529412 is 4.5/17 and 0.5588235294117647 is 9.5/17. Shortening the digits would
    // name a different double.
    EachRoom({
        {a::s19, "room_Enter(4,0)", Routines(0, 11),
         {{0, &coinNumber, 1}, {1, &coinNumber, 2}, {2, &coinNumber, 3}, {3, &coinNumber, 4}, {4, &coinNumber, 5},
          {6, &scrollSpeedX, -0.125}, {7, &scrollSpeedX, -0.05}, {8, &scrollSpeedX, -0.1},
          {9, &scrollSpeedX, -0.0125}, {10, &scrollSpeedX, -0.00625}, {11, &timeOfDay, 0.11764705882352941}},
         {{5, &target_Room, REF_ROOM, a::s19b1}, {5, &target_WarpBack, REF_INSTANCE, 124550}},
         {{&g::weather_Wind, -15}, {&g::weather_Fog, 20}}},
        {a::s19b1, "room_Enter(4,25)", {}, {}, {}, {{&g::weather_Fog, 10}}},
        {a::s1x, "room_Enter(4,0)", {0}, {{0, &timeOfDay, 0.2647058823529412}}, {}, {}},
        {a::s23x, "room_Enter(4,0)", {0}, {{0, &timeOfDay, 0.5588235294117647}}, {}, {}},
        // The instance's own flag; the entry clears the global of that name.
        {a::s26b1, "room_Enter(4,25)", {0}, {{0, &everythingIsIce, 1}}, {}, {{&g::everythingIsIce, 0}}},
        {a::pSecretExit, "room_Enter(4,0)", {0}, {{0, &secretExit, 1}}, {}, {}},
    });
}

// ---- stage 16 ----

TEST_F(Rooms, StageSixteenSetsItsSpireLightingWarpsPromptsAndZones) {
    Boot(WithPlayers({a::s16, a::s16b1, a::s16b2, a::s16b3},
                     Hooked({{"s16", 38}, {"s16b1", 1}, {"s16b2", 0}, {"s16b3", 0}}, {})));
    if (HasFatalFailure()) return;
    // Upto takes the count, 38 as in the hook list, and so ends at routine 37, while Routines
    // takes the last index itself.
    const std::vector<int> order = Upto(38);
    // A literal and not a quotient, because 12.0 / 17 rounds to the neighbouring double. Three
    // entries below share it: the timeOfDay of routine 21 and the newTime of routines 24 and 31.
    constexpr double kSpireTime = 0.7058823529411764;
    // Routines 24 and 31 store the same time and colour, and that time equals the room's own
    // timeOfDay. Routine 23 differs in both, with 0.6764705882352942 (11.5/17) and 13138502.
    EnterAndCheck({a::s16, "room_Enter(4,0)", order,
                   {{4, &destroyAll, 1}, {6, &destroyAll, 1}, {17, &buttonPrompt, 158}, {17, &offset_Y, -35},
                    {18, &buttonPrompt, 158}, {18, &offset_Y, -35}, {21, &timeOfDay, kSpireTime},
                    {22, &dontDestroy, 1}, {22, &darkness, 50}, {22, &spotlight, 2},
                    {23, &newTime, 0.6764705882352942}, {23, &backgroundColour, 13138502},
                    {24, &newTime, kSpireTime}, {24, &backgroundColour, 3808542},
                    {31, &newTime, kSpireTime}, {31, &backgroundColour, 3808542},
                    {25, &scrollSpeedX, -0.125}, {26, &scrollSpeedX, -0.05}, {27, &scrollSpeedX, -0.1},
                    {28, &scrollSpeedX, -0.0125}, {29, &scrollSpeedX, -0.00625}, {32, &forcedDespawn, 0}},
                   {{5, &target_Room, REF_ROOM, a::s16b1}, {5, &target_WarpBack, REF_INSTANCE, 122197},
                    {8, &target_Room, REF_ROOM, a::s16b2}, {8, &target_WarpBack, REF_INSTANCE, 122198},
                    {10, &target_Room, REF_ROOM, a::s16b3}, {10, &target_WarpBack, REF_INSTANCE, 122196},
                    {17, &condition, REF_OBJECT, a::kZader}, {17, &clearCondition, REF_OBJECT, a::kBouncingShot},
                    {18, &condition, REF_OBJECT, a::kZader}, {18, &clearCondition, REF_OBJECT, a::kBouncingShot}},
                   {}});
    if (HasFatalFailure()) return;
    // The time is the double just below 12/17, not 12/17 itself.
    EXPECT_NE(V(Placed(21), timeOfDay), 12.0 / 17);
    ExpectCoins({0, 1, 2, 20, 3});
    // Kept out of the spire's lighting: -1, not 0.
    ExpectAll({7, 9, 19, 30}, drawSpotlight, -1);
    // The zones that lift the darkness ask for none at all.
    for (const kwl::Var* v : {&ignoreMoth, &dontDestroy}) ExpectAll({23, 24, 31}, *v, 1);
    ExpectAll({23, 24, 31}, darkness, 0);
    // The same spotlight as routine 22, whose darkness is 50, so these three differ from it in
    // darkness and not in spotlight.
    ExpectAll({23, 24, 31}, spotlight, 2);
    // Pairs of routine and expected type. The array holds doubles so that the type compares
    // directly, which is why the routine index is cast back to int before Placed.
    const double zones[][2] = {{11, 10}, {12, 7}, {13, 10}, {14, 10}, {15, 10}, {16, 7},
                               {33, 7},  {34, 5}, {35, 7},  {36, 8},  {37, 7}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    ExpectZoneTarget(32, REF_OBJECT, a::oPShooterSide);
    // Placed reads the instances of the room that is running, so the stage has to be compared and
    // run before EachRoom moves on to its bonus rooms.
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;
    EachRoom({
        {a::s16b1, "room_Enter(4,40)", {0}, {{0, &type, 5}}, {}, {}},
        {a::s16b2, "room_Enter(4,40)", {}, {}, {}, {}},
        {a::s16b3, "room_Enter(4,60)", {}, {}, {}, {{&g::weather_Darkness, 0}}},
    });
}

// ---- stage 17 ----

TEST_F(Rooms, StageSeventeenSetsItsReturnPointsZonesLayersAndDespawnLists) {
    Boot(WithPlayers({a::s17, a::s17b1, a::s17b2}, Hooked({{"s17", 49}, {"s17b1", 0}, {"s17b2", 0}}, {})));
    if (HasFatalFailure()) return;
    // Routines 28 to 32 store the same five scroll speeds, in the same order, as routines 25 to 29
    // of stage 16 and 6 to 10 of stage 19.
    EnterAndCheck({a::s17, "room_Enter(4,0)", Routines(0, 48),
                   {{33, &bgParallaxDepth, 6}, {34, &timeOfDay, 0.6764705882352942}, {35, &scrollSpeedX, -0.15},
                    {47, &bgParallaxDepth, 5}, {48, &bgParallaxDepth, 5},
                    {28, &scrollSpeedX, -0.125}, {29, &scrollSpeedX, -0.05}, {30, &scrollSpeedX, -0.1},
                    {31, &scrollSpeedX, -0.0125}, {32, &scrollSpeedX, -0.00625}},
                   {{4, &target_Room, REF_ROOM, a::s17b1}, {4, &target_WarpBack, REF_INSTANCE, 126842},
                    {5, &target_Room, REF_ROOM, a::s17b2}, {5, &target_WarpBack, REF_INSTANCE, 126844},
                    {37, &coinObject, REF_OBJECT, a::oRecord}},
                   {{&g::weather_Fog, 10}}});
    if (HasFatalFailure()) return;
    ExpectCoins({0, 1, 2, 38, 3});
    // Pairs of routine and forceDirection. The sign is the point of the table: routine 7 stores 1
    // and its neighbour 8 stores -1.
    const double directions[][2] = {{6, 1}, {7, 1}, {8, -1}, {9, -1}, {10, 1}, {11, -1}, {12, -1}, {13, -1}, {25, 1}};
    for (const auto& d : directions) EXPECT_EQ(V(Placed(int(d[0])), forceDirection), d[1]) << "routine " << d[0];
    const double zones[][2] = {{14, 10}, {15, 7}, {16, 10}, {17, 8}, {18, 10}, {19, 10},
                               {20, 8},  {21, 10}, {22, 5}, {23, 10}, {27, 10}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    // Pairs of routine and scroll speed. The eight layers differ just in the sign of 1.2, so the
    // depth of 9999 and the backlight of 0.3 are written once in the loop.
    const double front[][2] = {{39, 1.2}, {40, 1.2}, {41, -1.2}, {42, -1.2}, {43, -1.2}, {44, -1.2}, {45, 1.2}, {46, 1.2}};
    for (const auto& l : front) {
        EXPECT_EQ(V(Placed(int(l[0])), scrollSpeedX), l[1]) << "routine " << l[0];
        EXPECT_EQ(V(Placed(int(l[0])), bgParallaxDepth), 9999) << "routine " << l[0];
        EXPECT_EQ(V(Placed(int(l[0])), bgBacklight), 0.3) << "routine " << l[0];
    }
    // image_alpha goes through the instance's own setter, which keeps a float.
    EXPECT_FLOAT_EQ(V(Placed(35), image_alpha), 0.66f);
    // The matched layer is named, not referred to.
    const Val match = Of(Placed(47))[bgParallaxMatch];
    // ASSERT, because the next line builds a std::string from the value's text and needs a string
    // value to do so.
    ASSERT_TRUE(IsString(match));
    EXPECT_EQ(std::string(Value_GetText(match.get())), "object80");
    // The single targets are wrapped by the zones; the two written as
    // elements stay a list of two, in order.
    ExpectZoneTarget(24, REF_INSTANCE, 126763);
    ExpectZoneTarget(26, REF_OBJECT, a::kTrackReplacement);
    Val both = Of(Placed(36))[target_Object];
    // Kind 2 is an array, and a plain reference would have another kind. The test stops here if it
    // is not one, since both[0] and both[1] below index it.
    ASSERT_EQ(Value_Kind(both.get()), 2);
    // The length is asked of the game's own array_length. Comparing the two elements alone would
    // not notice a third.
    EXPECT_EQ(ToReal(F().Call(fn::array_length, both)), 2);
    EXPECT_TRUE(IsRef(both[0], REF_OBJECT, a::oPShooterSide));
    EXPECT_TRUE(IsRef(both[1], REF_OBJECT, a::kBreakingShot));
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;
    EachRoom({
        {a::s17b1, "room_Enter(4,25)", {}, {}, {}, {}},
        {a::s17b2, "room_Enter(4,25)", {}, {}, {}, {}},
    });
}

// ---- stage 18 and the bonus and secret-exit rooms of stages 30, 31, 36, 37 ----

TEST_F(Rooms, StageEighteenSetsItsStormLayersAndWeatherZones) {
    Boot(WithPlayers({a::s18}, Hooked({{"s18", 38}}, {})));
    if (HasFatalFailure()) return;
    // Routine 22's rates are plain products, 1 * 10 = 10, and exact in a double, so they are
    // listed as 10. The time 0.058823529411764705 is 1/17.
    EnterAndCheck({a::s18, "room_Enter(4,0)", Routines(0, 37),
                   {{9, &ignoreY, 1}, {10, &cutsceneLink, -2}, {11, &bgParallaxDepth, 2}, {11, &scrollSpeedX, -0.8},
                    {12, &timeOfDay, 0.058823529411764705},
                    {22, &spotlight, 0}, {22, &darkness, 0}, {22, &rain, 0}, {22, &snow, 40}, {22, &wind, -20},
                    {22, &lightning, 0},
                    // The weather zone's own rates of 1, scaled by 10.
                    {22, &speed_Rain, 10}, {22, &speed_Snow, 10},
                    {24, &spotlight, 0}, {24, &rain, 20}, {24, &snow, 20},
                    {23, &bgParallaxDepth, 5}, {25, &bgParallaxDepth, 5}, {26, &damageEnemies, 1},
                    {29, &fadeDistance, 500}, {29, &stopOnCollide, 1}, {29, &dontDestroy, 0},
                    {29, &checkDirection, 2}, {36, &bgParallaxDepth, 5},
                    {37, &darkness, 20}, {37, &spotlight, 0}, {37, &rain, 50}, {37, &wind, -40}},
                   {{26, &damageSound, REF_OBJECT, a::oCaptPipt}},
                   {{&g::weather_Wind, -30}, {&g::weather_Rain, 60}}});
    if (HasFatalFailure()) return;
    const double zones[][2] = {{0, 10}, {1, 5},  {2, 7},  {3, 5},  {4, 10}, {5, 7},  {6, 5},  {7, 10}, {8, 10},
                               {27, 10}, {28, 7}, {30, 5}, {31, 10}, {32, 5}, {33, 10}, {34, 10}, {35, 7}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    // The layers alternate by parity: odd routines have depth 4 and speed -0.6, even ones depth 2
    // and speed -0.8. Routine 13 therefore expects 4 and -0.6, routine 14 expects 2 and -0.8.
    for (int n : Routines(13, 21)) {
        const double depth = n % 2 == 1 ? 4 : 2;
        EXPECT_EQ(V(Placed(n), bgParallaxDepth), depth) << "routine " << n;
        EXPECT_EQ(V(Placed(n), scrollSpeedX), depth == 2 ? -0.8 : -0.6) << "routine " << n;
    }
    // Compared exactly, unlike image_alpha, because 0.5 has the same value as a float and as a
    // double.
    EXPECT_EQ(V(Placed(36), image_index), 0.5);
    RunsCleanlyWithAPlayer();
}

TEST_F(Rooms, TheBonusAndSecretExitRoomsOfStagesThirtyToThirtySevenStartTheirCountdowns) {
    Boot(WithPlayers({a::s30b1, a::s30b2, a::s31x, a::s36b2, a::s36b3, a::s37x, a::s37b1, a::s37b2},
                     Hooked({{"s30b1", 2}, {"s30b2", 2}, {"s31x", 1}, {"s36b2", 0}, {"s36b3", 2}, {"s37x", 0},
                             {"s37b1", 1}, {"s37b2", 0}},
                            {})));
    if (HasFatalFailure()) return;
    global[g::keepActive] = 3;
    // Rooms with empty lists, such as s36b2 and s37x, are still checked for their entry call, for
    // an empty creation order and for the frames that follow.
    EachRoom({
        {a::s30b1, "room_Enter(4,20)", {0, 1}, {{0, &waterType, 2}, {1, &scrollSpeedY, 0.05}}, {}, {}},
        {a::s30b2, "room_Enter(4,25)", {0, 1}, {{0, &waterType, 2}, {1, &scrollSpeedY, 0.05}}, {}, {}},
        {a::s31x, "room_Enter(4,0)", {0}, {{0, &timeOfDay, 0.5294117647058824}}, {}, {}},
        {a::s36b2, "room_Enter(4,15)", {}, {}, {}, {}},
        {a::s36b3, "room_Enter(4,25)", {0, 1}, {{0, &type, 7}, {1, &type, 8}}, {}, {}},
        {a::s37x, "room_Enter(4,0)", {}, {}, {}, {}},
        {a::s37b1, "room_Enter(4,25)", {0}, {{0, &type, 10}}, {}, {}},
        {a::s37b2, "room_Enter(4,60)", {}, {}, {}, {}},
    });
    if (HasFatalFailure()) return;
    // s36b2 keeps its bonus collectibles active: a reference, not the
    // entry's -1; the next room's entry resets it.
    Enter(a::s36b2);
    if (HasFatalFailure()) return;
    // The rooms that follow s36b2 in the list above have replaced this global since, which is why
    // the room is entered a second time before the reference is read.
    EXPECT_TRUE(IsRef(global[g::keepActive], REF_OBJECT, a::oBonus_Collectible));
    Enter(a::s37x);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ToReal(global[g::keepActive]), -1);
}

// ---- stage 20 ----

TEST_F(Rooms, StageTwentyStartsItsSnowAndAmbienceAndPlacesItsPromptsForTheLastDevice) {
    Boot(WithPlayers({a::s20, a::s20b1, a::s20b2}, Hooked({{"s20", 29}, {"s20b1", 3}, {"s20b2", 3}}, {})));
    if (HasFatalFailure()) return;
    // The last used input device and what it changes in the two prompts: the horizontal offsets
    // are absolute, while offsetY28 is added to the prompt's own offset_Y.
    struct Case {
        double device, offsetX27, offsetX28, offsetY28;
    };
    double promptY = 0;  // the prompt's own offset_Y, as its create event gives it
    // Device 1 has to come first, since its pass records promptY for the other two. With device 0,
    // routine 28 is then expected at promptY - 15, while routine 27 stays at promptY.
    for (const Case& c : {Case{1, 9, -9, 0}, Case{0, 0, 0, -15}, Case{2, 0, 0, -15}}) {
        SCOPED_TRACE("device " + std::to_string(c.device));
        // Set before the entry, because the routines pick their offsets while the room is being
        // created.
        global[g::controls_LastDevice] = c.device;
        // Stands before EnterAndCheck so that the call made during the entry is recorded. The
        // volume in the expected text, 0.69999999999999996, is 0.7 printed with 17 digits.
        Spy ambience(sound_Ambience, "sound_Ambience", false);
        EnterAndCheck({a::s20, "room_Enter(4,0)", Routines(0, 28),
                       {{27, &buttonPrompt, 156}, {27, &offset_X, c.offsetX27}, {28, &buttonPrompt, 155},
                        {28, &offset_X, c.offsetX28}},
                       {{27, &condition, REF_OBJECT, a::kRivaza}, {28, &condition, REF_OBJECT, a::kRivaza}},
                       {{&g::weather_Snow, 20}, {&g::weather_Wind, -10}}});
        if (HasFatalFailure()) return;
        // The ambience starts last, after the entry.
        EXPECT_EQ(Calls().back(), "sound_Ambience(ref80,u,u,u,0.69999999999999996,u)");
        if (c.device == 1) promptY = V(Placed(28), offset_Y);
        EXPECT_EQ(V(Placed(28), offset_Y), promptY + c.offsetY28);
        EXPECT_EQ(V(Placed(27), offset_Y), promptY);
    }
    // Read from the third entry of the loop above, device 2, whose instances are the ones now in
    // the room. These two store a string in condition, where the prompts of routines 27 and 28
    // store an object reference in the variable of the same name.
    for (int n : {4, 24}) {
        const Val mount = Of(Placed(n))[condition];
        ASSERT_TRUE(IsString(mount)) << "routine " << n;
        EXPECT_EQ(std::string(Value_GetText(mount.get())), "MOUNT");
        ExpectNumbers({{n, &newTime, 0.4117647058823529}, {n, &wind, -70}, {n, &snow, 20},
                       {n, &backgroundColour, 6372918}, {n, &speed_BackgroundColour, 0.01}});
    }
    ExpectNumbers({{5, &timeOfDay, 0.38235294117647056}, {6, &destroyAll, 1}, {7, &destroyAll, 1},
                   {22, &bgParallaxDepth, 0}, {22, &bgBacklight, 0.6}, {22, &scrollSpeedX, -1},
                   {22, &scrollSpeedY, 0.5}, {23, &bgParallaxDepth, 0}, {23, &bgBacklight, 0.6},
                   {23, &scrollSpeedX, -1.25}, {23, &scrollSpeedY, -0.45},
                   {27, &collisionClear, 1}, {27, &collisionClear_Window, 1},
                   {28, &collisionClear, 1}, {28, &collisionClear_Window, 1}});
    EXPECT_FLOAT_EQ(V(Placed(22), image_alpha), 0.015f);
    // Routine, type, and whether dontDestroy is checked too. Routine 10 has 0 in the third column,
    // so its dontDestroy is left out of the comparison.
    const double zones[][3] = {{8, 5, 1}, {9, 7, 1}, {10, 7, 0}, {11, 5, 1}, {12, 7, 1}, {14, 7, 1}};
    for (const auto& z : zones) {
        EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
        if (z[2] != 0) {
            EXPECT_EQ(V(Placed(int(z[0])), dontDestroy), 1) << "routine " << z[0];
        }
    }
    const double layers[][2] = {{15, -0.1}, {16, -0.3}, {17, -0.4}, {18, -0.6}, {19, -0.8}, {20, -0.075}, {21, -1.3}};
    for (const auto& l : layers) EXPECT_EQ(V(Placed(int(l[0])), scrollSpeedX), l[1]) << "routine " << l[0];
    ExpectCoins({0, 26, 1, 2, 3});
    ExpectRefs({{13, &target_Room, REF_ROOM, a::s20b2}, {13, &target_WarpBack, REF_INSTANCE, 120878},
                {25, &target_Room, REF_ROOM, a::s20b1}, {25, &target_WarpBack, REF_INSTANCE, 120914}});
    // The loop above ends with device 2; the running frames and the bonus rooms start from device
    // 0.
    global[g::controls_LastDevice] = 0;
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;
    // The three layers of s20b1 repeat those of routines 21, 22 and 23 of the stage, with the same
    // speeds and depths.
    EachRoom({
        {a::s20b1, "room_Enter(4,25)", {0, 1, 2},
         {{0, &scrollSpeedX, -1.3}, {1, &bgParallaxDepth, 0}, {1, &bgBacklight, 0.6}, {1, &scrollSpeedX, -1},
          {1, &scrollSpeedY, 0.5}, {2, &bgParallaxDepth, 0}, {2, &bgBacklight, 0.6}, {2, &scrollSpeedX, -1.25},
          {2, &scrollSpeedY, -0.45}},
         {}, {}},
        {a::s20b2, "room_Enter(4,40)", {0, 1, 2}, {{0, &type, 8}, {1, &type, 7}, {2, &type, 5}}, {}, {}},
    });
}

// ---- stage 21 ----

TEST_F(Rooms, StageTwentyOneSetsItsLayersWeatherScaledRatesAndMusicZones) {
    Boot(WithPlayers({a::s21, a::s21b1}, Hooked({{"s21", 48}, {"s21b1", 1}}, {})));
    if (HasFatalFailure()) return;
    // The music zones stand in the room before the rest of its instances.
    const std::vector<int> order = Upto(48);
    // The warp of routine 3 stores coin number 3 and leads to s21b1, whose own routine stores
    // coinNumber 3 as well. The two have to change together.
    EnterAndCheck({a::s21, "room_Enter(4,0)", order,
                   {{0, &ignoreMoth, 1}, {3, &hasCoinNumber, 3}, {3, &isActive, 0}, {30, &coinNumber, 20},
                    {13, &newTime, 0.6764705882352942}, {13, &backgroundColour, 13138502}, {13, &wind, -50},
                    {17, &backgroundColour, 5705892},
                    {25, &timeOfDay, 0.38235294117647056},
                    {31, &newTime, 0.38235294117647056}, {31, &backgroundColour, 6704188}, {31, &wind, -20},
                    {31, &snow, 30}, {43, &bgParallaxDepth, 3},
                    {45, &scene, 3}, {46, &scene, 1}, {47, &scene, 2}},
                   {{3, &target_Room, REF_ROOM, a::s21b1}, {3, &target_WarpBack, REF_INSTANCE, 131561},
                    {3, &hasCoin, REF_OBJECT, a::oCometShard}, {34, &coinObject, REF_OBJECT, a::oCoin_Cluster}},
                   {}});
    if (HasFatalFailure()) return;
    // Rates scaled from the weather zone's own defaults, not set.
    EXPECT_EQ(V(Placed(17), speed_BackgroundColour), 0.01 * 3);
    // Written as a product so that the test rounds in the same way as the scaling it mirrors; an
    // exact comparison could fail against a decimal typed by hand.
    EXPECT_EQ(V(Placed(31), speed_BackgroundColour), 0.01 * 2);
    EXPECT_EQ(V(Placed(31), speed_Wind), 0.1 * 10);
    EXPECT_EQ(V(Placed(31), speed_Snow), 1.0 * 10);
    ExpectCoins({1, 21, 4, 22, 20});
    const double zones[][2] = {{2, 10}, {5, 5}, {10, 7}, {32, 10}, {33, 5}, {35, 10}, {36, 5}, {44, 7}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    // These thirteen layers share depth -2. The two tables below split them by direction: eight
    // with a vertical speed and five with a horizontal one.
    for (int n : {6, 7, 8, 9, 11, 12, 14, 15, 16, 18, 19, 23, 24}) {
        EXPECT_EQ(V(Placed(n), bgParallaxDepth), -2) << "routine " << n;
    }
    // The layers come in pairs, the first of each at 0.5 and the second at -0.25, such as routines
    // 6 and 7.
    const double rising[][2] = {{6, 0.5}, {7, -0.25}, {11, 0.5}, {12, -0.25}, {18, 0.5}, {19, -0.25},
                                {23, 0.5}, {24, -0.25}};
    for (const auto& l : rising) {
        EXPECT_EQ(V(Placed(int(l[0])), scrollSpeedY), l[1]) << "routine " << l[0];
        EXPECT_EQ(V(Placed(int(l[0])), bgBacklight), 1) << "routine " << l[0];
    }
    const double sliding[][2] = {{8, -1.75}, {9, -2}, {14, -1.25}, {15, -0.65}, {16, -0.25}};
    for (const auto& l : sliding) EXPECT_EQ(V(Placed(int(l[0])), scrollSpeedX), l[1]) << "routine " << l[0];
    ExpectAll(Routines(37, 42), ignorePlayer, 1);
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;
    EachRoom({{a::s21b1, "room_Enter(4,40)", {0}, {{0, &coinNumber, 3}}, {}, {}}});
}

// ---- stage 22 and the bonus rooms of stages 47, 50, 55 and 61 ----

TEST_F(Rooms, StageTwentyTwoSetsItsCaveDarknessStatueWarpsAndSlowedDay) {
    Boot(WithPlayers({a::s22, a::s22b1, a::s22b2, a::s22b3},
                     Hooked({{"s22", 36}, {"s22b1", 2}, {"s22b2", 1}, {"s22b3", 2}}, {})));
    if (HasFatalFailure()) return;
    // The darkness falls from 60 in routine 6 to 30 in routine 7 and 0 in routine 8, while the
    // time goes from 0.5 over 8/17 to 7.5/17. That last value is also the timeOfDay routine 30
    // stores, so routine 8 leads back to the room's own time.
    EnterAndCheck({a::s22, "room_Enter(4,0)", Routines(0, 35),
                   {{6, &newTime, 0.5}, {6, &backgroundColour, 9070418}, {6, &backlightIntensity, 1.75},
                    {6, &darkness, 60}, {6, &spotlight, 2}, {6, &dontDestroy, 1},
                    {7, &newTime, 0.47058823529411764}, {7, &backgroundColour, 9070418}, {7, &backlightIntensity, 1.5},
                    {7, &darkness, 30}, {7, &spotlight, 2}, {7, &dontDestroy, 1},
                    {8, &newTime, 0.4411764705882353}, {8, &darkness, 0}, {8, &spotlight, 0}, {8, &dontDestroy, 1},
                    {22, &darkness, 0}, {22, &spotlight, 0}, {22, &dontDestroy, 1},
                    {23, &darkness, 30}, {23, &spotlight, 2}, {23, &dontDestroy, 1},
                    {18, &drawSpotlight, 1}, {27, &image_index, 0.5}, {28, &image_index, 0.5},
                    {30, &timeOfDay, 0.4411764705882353}, {33, &scrollSpeedX, 0.3}, {34, &scrollSpeedX, -0.3}},
                   {{3, &coinObject, REF_OBJECT, a::oCometShard}, {3, &redeemMount, REF_OBJECT, a::oVorido},
                    {4, &target_Room, REF_ROOM, a::s22b2}, {4, &target_WarpBack, REF_INSTANCE, 130752},
                    {18, &target_Room, REF_ROOM, a::s22b3}, {18, &target_WarpBack, REF_INSTANCE, 130739},
                    {18, &hasCoin, REF_OBJECT, a::oCloudCoin},
                    {32, &target_Room, REF_ROOM, a::s22b1}, {32, &target_WarpBack, REF_INSTANCE, 130767}},
                   {}});
    if (HasFatalFailure()) return;
    ExpectCoins({5, 0, 1, 3, 2});
    // Rates scaled from the zone's and the day's own defaults.
    for (int n : {6, 7, 8, 22, 23}) EXPECT_EQ(V(Placed(n), speed_Darkness), 1 * 0.1) << "routine " << n;
    // Just the two zones that set a backlightIntensity are checked for its rate; routines 8, 22
    // and 23 list none above.
    for (int n : {6, 7}) EXPECT_EQ(V(Placed(n), speed_BacklightIntensity), 0.005 * 0.1) << "routine " << n;
    EXPECT_EQ(V(Placed(30), timeSpeed), 0.001 * 0.08);
    const double zones[][2] = {{9, 7},  {10, 5}, {11, 5}, {12, 7}, {13, 5}, {14, 5}, {15, 7},
                               {16, 5}, {17, 8}, {19, 10}, {20, 8}, {21, 7}, {31, 7}, {35, 10}};
    for (const auto& z : zones) EXPECT_EQ(V(Placed(int(z[0])), type), z[1]) << "routine " << z[0];
    ExpectAll(Routines(24, 29), bgBacklight, 1);
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;
    // In s22b1 the instance holds 1 while the global of the same name is still 0, so the two
    // entries do not contradict each other.
    EachRoom({
        {a::s22b1, "room_Enter(4,25)", {0, 1}, {{0, &everythingIsIce, 1}, {1, &spotlight, 0}}, {},
         {{&g::everythingIsIce, 0}}},
        {a::s22b2, "room_Enter(4,40)", {0}, {{0, &spotlight, 2}}, {}, {}},
        {a::s22b3, "room_Enter(4,15)", {0, 1}, {{1, &spotlight, 2}}, {{0, &redeemMount, REF_OBJECT, a::kRirar}}, {}},
    });
}

TEST_F(Rooms, TheBonusRoomsOfStagesFortySevenToSixtyOneSetTheirMountStageAndRetry) {
    Boot(WithPlayers({a::s47b1, a::s50b1, a::s55b1, a::s61b1},
                     Hooked({{"s47b1", 0}, {"s50b1", 0}, {"s55b1", 2}, {"s61b1", 4}}, {})));
    if (HasFatalFailure()) return;
    {
        // The mount is set after the entry, with a number and an object.
        Spy mount(set_MountTransformation, "set_MountTransformation", true);
        EnterAndCheck({a::s47b1, "room_Enter(4,25)", {}, {}, {}, {}});
        if (HasFatalFailure()) return;
        // The last recorded call, so nothing watched may follow it. The spy of this block goes
        // away with the closing brace, before the remaining rooms are entered.
        EXPECT_EQ(Calls().back(), "set_MountTransformation(1,ref476)");
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    EachRoom({
        {a::s50b1, "room_Enter(4,60)", {}, {}, {}, {}},
        {a::s55b1, "room_Enter(4,25)", {0, 1}, {{0, &type, 5}, {1, &type, 10}}, {}, {}},
        // The room runs as stage 61, with a second try.
        {a::s61b1, "room_Enter(4,120)", Routines(0, 3), {{1, &type, 10}, {2, &type, 7}, {3, &type, 5}},
         {{0, &coinObject, REF_OBJECT, a::oMoonCoin}}, {{&g::stageNumber, 61}, {&g::isBonus_TryAgain, 2}}},
    });
}

}  // namespace
