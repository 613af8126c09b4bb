// The creation code of the overworld maps w1 to w8 and the overworld template
// room, and of the rooms of stages 10 to 13 and 15 with their bonus and
// secret-exit rooms, each room entered through the real start-up: the
// room-entry call, the globals the room routine sets after it, the values
// the instance routines store, and 120 frames with a player in the room
// without a runtime error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Hooked;
using roomtest::HookedRoom;
using roomtest::Inst;
using roomtest::IsRef;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;

// Where the overworld token stands on a map: the lower right, clear of the
// instances the package writer lays out from the upper left.
constexpr int32_t kTokenX = 1200, kTokenY = 640;

// The game's package with a player in each room of `stages` (the first
// player on a floor across the room, with the batcher that moves it) and the
// overworld token on each map of `maps`; the rooms' own instances come
// first, so their creation order is the game's. `leaveOut` drops one placed
// instance of the game's table by its id.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& stages, const std::vector<int32_t>& maps,
                                 const game::PackageOptions& options, int32_t leaveOut = 0) {
    std::vector<a::InstanceRow> instances;
    for (const a::InstanceRow& row : a::Game().instances) {
        if (leaveOut == 0 || row.id != leaveOut) instances.push_back(row);
    }
    for (int32_t room : stages) roomtest::AddPlayer(instances, room);
    for (int32_t room : maps) instances.push_back({room, 0, a::oOverworldPlayer, a::noCode, true, kTokenX, kTokenY});
    return roomtest::WithInstances(instances, options);
}

// The weather globals a room routine may set, in this order.
kwl::Global* const kWeather[] = {&g::weather_Wind, &g::weather_Rain, &g::weather_Lightning, &g::weather_Darkness,
                                 &g::weather_Snow, &g::weather_BacklightIntensity, &g::weather_Fog};
constexpr size_t kWeatherCount = std::size(kWeather);
constexpr size_t kLightning = 2;
// A value no room sets, to see which globals a room leaves alone.
constexpr double kUntouched = 7;

class OverworldAndStageRooms : public RoomCode {
protected:
    // Rooms that routines 0 .. n lead to, in order; -1 skips a routine.
    void ExpectTargets(const std::vector<std::pair<int, int32_t>>& targets) {
        for (const auto& [n, room] : targets) {
            EXPECT_TRUE(IsRef(Of(Placed(n))[target_Room], REF_ROOM, room)) << "routine " << n;
        }
    }
    void SetWeather(double value) {
        for (kwl::Global* w : kWeather) global[*w] = value;
    }
    std::vector<double> Weather() {
        std::vector<double> values;
        for (kwl::Global* w : kWeather) values.push_back(ToReal(global[*w]));
        return values;
    }
    // Enters room with the weather globals untouched-marked and the entry
    // script spied on; the weather as the room start left it.
    std::vector<double> EnterMarked(int32_t room) {
        SetWeather(kUntouched);
        Spy enter(room_Enter, "room_Enter", true);
        Spy achievement(achievement_Update, "achievement_Update", true);
        Enter(room);
        return Weather();
    }
};

// ---- the overworld maps ----

const std::vector<HookedRoom> kMaps = {{"w1", 31}, {"w2", 16}, {"w3", 16}, {"w4", 19}, {"w5", 17},
                                       {"w6", 7},  {"w7", 19}, {"w8", 18}, {"pOverworld", 0}};
const std::vector<int32_t> kMapRooms = {a::w1, a::w2, a::w3, a::w4, a::w5, a::w6, a::w7, a::w8, a::pOverworld};

std::vector<uint8_t> Maps() { return WithPlayers({}, kMapRooms, Hooked(kMaps, {})); }

TEST_F(OverworldAndStageRooms, EveryMapEntersAsAMapSetsItsWeatherAndItsMarkersAndRunsWithTheToken) {
    Boot(Maps());
    if (HasFatalFailure()) return;
    // What the entry alone leaves of the weather: the template room does
    // nothing after it.
    const std::vector<double> entered = EnterMarked(a::pOverworld);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(3,0)"});
    // Stage 41 is not cleared: w1 raises no storm.
    global[g::array_StageClears][80] = 0;
    auto with = [&](std::vector<std::pair<size_t, double>> set) {
        std::vector<double> w = entered;
        for (const auto& [k, v] : set) w[k] = v;
        return w;
    };
    struct Case {
        int32_t room;
        int routines;
        std::vector<double> weather;  // wind, rain, lightning, darkness, snow, backlight, fog
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // w1's own first player brings the stage manager, whose start
        // calms the rain, the darkness and the snow.
        {a::w1, 31, with({{1, 0}, {3, 0}, {4, 0}}), {"room_Enter(3,0)"}},
        {a::w2, 16, with({{0, 50}}), {"room_Enter(3,0)"}},
        {a::w3, 16, with({{0, -10}, {4, 30}, {5, 1.5}}), {"room_Enter(3,0)"}},
        {a::w4, 19, with({{0, 10}, {4, -20}}), {"room_Enter(3,0)"}},
        {a::w5, 17, entered, {"room_Enter(3,0)"}},
        {a::w6, 7, with({{0, -30}, {1, 60}, {2, 1}, {3, 30}}), {"room_Enter(3,0)"}},
        {a::w7, 19, entered, {"room_Enter(3,0)"}},
        {a::w8, 18, entered, {"room_Enter(3,0)", "achievement_Update(13,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        const std::vector<double> weather = EnterMarked(c.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(Upto(c.routines));
        EXPECT_EQ(Calls(), c.calls);
        // Lightning is left to the weather objects where the room sets none.
        for (size_t k = 0; k < kWeatherCount; ++k) {
            if (k == kLightning && c.weather[k] != 1) continue;
            EXPECT_EQ(weather[k], c.weather[k]) << kWeather[k]->text;
        }
        // Every room reference stays a reference, and the flags are reals.
        switch (c.room) {
            case a::w1:
                ExpectTargets({{0, a::s1}, {1, a::s2}, {2, a::s3}, {3, a::s5}, {4, a::s4}, {5, a::s6}, {6, a::m1},
                               {7, a::s7}, {8, a::s8}, {12, a::w2}, {17, a::s61}, {18, a::w5}, {19, a::w6},
                               {29, a::w8}});
                ExpectNumbers({{0, &secretExit, 1}, {0, &visible, 1}, {9, &isSecret, 1}, {10, &stage, -9999},
                               {13, &stage, -9999}, {16, &stage, -9999}, {17, &drawBroke, 0},
                               {17, &drawPacifist, 0}, {20, &ignoreDepth, 1}, {22, &isSecret, 1},
                               {25, &ignoreDepth, 1}, {27, &stage, -9999}, {30, &timeOfDay, 4.0 / 17}});
                break;
            case a::w2:
                ExpectTargets({{0, a::s11}, {1, a::s12}, {2, a::s13}, {3, a::s14}, {4, a::s15}, {5, a::m2},
                               {6, a::s16}, {7, a::s17}, {9, a::s10}, {11, a::w1}, {12, a::w3}});
                ExpectNumbers({{2, &secretExit, 1}, {9, &visible, 1}, {10, &isSecret, 1}, {13, &stage, -9999},
                               {14, &stage, -9999}, {15, &timeOfDay, 23.0 / 34}});
                break;
            case a::w3:
                ExpectTargets({{1, a::s20}, {2, a::s21}, {3, a::s22}, {4, a::m03}, {5, a::s23}, {6, a::s24},
                               {7, a::m3}, {8, a::s25}, {9, a::w2}, {10, a::w4}});
                ExpectNumbers({{0, &isSecret, 1}, {1, &visible, 1}, {4, &drawBroke, 0}, {4, &drawPacifist, 0},
                               {5, &secretExit, 1}, {11, &stage, -9999}, {12, &stage, -9999},
                               {13, &timeOfDay, 15.0 / 34}, {14, &bgParallaxDepth, 2}, {15, &bgParallaxDepth, 2}});
                // Between two frames, as the runner keeps it.
                EXPECT_EQ(V(Placed(15), image_index), 0.5);
                break;
            case a::w4:
                ExpectTargets({{0, a::s27}, {1, a::s28}, {2, a::s29}, {3, a::s30}, {4, a::m4}, {5, a::s32},
                               {6, a::s31}, {7, a::s33}, {8, a::s34}, {13, a::w3}, {14, a::w5}});
                ExpectNumbers({{6, &secretExit, 1}, {9, &isSecret, 1}, {10, &skipVisible, 1}, {11, &skipVisible, 1},
                               {12, &skipVisible, 1}, {15, &stage, -9999}, {16, &stage, -9999},
                               {17, &timeOfDay, 9.0 / 17}, {18, &skipVisible, 1}});
                break;
            case a::w5:
                ExpectTargets({{0, a::s36}, {1, a::w4}, {3, a::s37}, {4, a::m5}, {5, a::s38}, {6, a::s39},
                               {7, a::s40}, {8, a::s41}, {11, a::w1}});
                ExpectNumbers({{2, &stage, -9999}, {3, &secretExit, 1}, {9, &stage, -9999}, {10, &isSecret, 1},
                               {12, &timeOfDay, 10.0 / 17}});
                EXPECT_EQ(V(Placed(13), image_index), 2);
                EXPECT_EQ(V(Placed(14), image_index), 3);
                // 50 behind the depth the create event left, which routine
                // 13's instance of the same object keeps.
                EXPECT_EQ(V(Placed(15), depth), V(Placed(13), depth) + 50);
                EXPECT_EQ(V(Placed(16), depth), V(Placed(13), depth) + 50);
                break;
            case a::w6:
                ExpectTargets({{0, a::w1}, {2, a::w7}, {4, a::s44}, {5, a::s43}});
                ExpectNumbers({{1, &stage, -9999}, {3, &stage, -9999}, {6, &timeOfDay, 1.0 / 17}});
                break;
            case a::w7:
                ExpectTargets({{0, a::m1}, {1, a::m2}, {2, a::m3}, {3, a::m4}, {4, a::m5}, {5, a::s45x},
                               {6, a::s46x}, {7, a::s47x}, {8, a::s48x}, {9, a::s49x}, {12, a::w6}, {13, a::w8},
                               {17, a::w3}});
                ExpectNumbers({{10, &stage, -9999}, {11, &stage, -9999}, {14, &gameEvent, 5},
                               {15, &timeOfDay, 23.0 / 34}, {18, &stage, -9999}});
                EXPECT_EQ(V(Placed(16), image_alpha), 0.5);
                break;
            case a::w8:
                ExpectTargets({{0, a::w7}, {2, a::s50}, {3, a::s51}, {4, a::s52}, {5, a::s53}, {6, a::s54},
                               {7, a::s55}, {8, a::s56}, {9, a::s57}, {10, a::s58}, {12, a::s59}, {13, a::s60},
                               {17, a::w1}});
                ExpectNumbers({{1, &stage, -9999}, {11, &gameEvent, 6}, {14, &gameEvent, 7},
                               {15, &timeOfDay, 23.0 / 34}, {16, &stage, -9999}});
                // The achievement's entry is set, and set again on a later visit.
                EXPECT_EQ(ToReal(global[g::array_Scoreboard][12]), 2);
                break;
            default:
                break;
        }
        const double depth15 = c.room == a::w5 ? V(Placed(15), depth) : 0;
        RunsCleanlyWith(a::oOverworldPlayer);
        if (HasFatalFailure()) return;
        // The depth is moved once per room start, not every step.
        if (c.room == a::w5) {
            EXPECT_EQ(V(Placed(15), depth), depth15);
        }
    }
    EnterMarked(a::pOverworld);
    if (HasFatalFailure()) return;
    RunsCleanlyWith(a::oOverworldPlayer);
}

// w1's storm and dusk follow stage 41's normal clear (entry 80) until the
// fourth story event; the path start of routine 27 opens with the seventh.
TEST_F(OverworldAndStageRooms, TheFirstMapsStormDayNightAndGatedPathFollowTheStory) {
    Boot(Maps());
    if (HasFatalFailure()) return;
    struct Case {
        Val clear, event4, event7;
        bool storm;
        double unlock;
    };
    const Case cases[] = {{Val(0), Val(0), Val(0), false, 1},   {Val(1), Val(0), Val(3), true, 2},
                          {Val(1), Val(1), Val(-2), false, 0},  {Val(0.4), Val(0), Val(1), false, 2},
                          {Val(1), Val(0.4), Val(0), true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("clear " + std::to_string(ToReal(c.clear)) + " event 4 " + std::to_string(ToReal(c.event4)));
        global[g::array_StageClears][80] = c.clear;
        global[g::array_StageClears][81] = 0;
        global[g::array_Events][4] = c.event4;
        global[g::array_Events][7] = c.event7;
        global[g::layer_Water_Front] = -250;
        global[g::layer_Player] = -120;
        const std::vector<double> weather = EnterMarked(a::w1);
        if (HasFatalFailure()) return;
        if (c.storm) {
            EXPECT_EQ(weather[0], -30);
            EXPECT_EQ(weather[1], 60);
            EXPECT_EQ(weather[2], 1);
            EXPECT_EQ(weather[3], 20);
        } else {
            // The entry's own wind, and the calm the map's stage manager
            // starts with: the room routine raises no storm.
            EXPECT_EQ(weather[0], 10);
            EXPECT_EQ(weather[1], 0);
            EXPECT_EQ(weather[3], 0);
        }
        ExpectNumbers({{30, &timeOfDay, c.storm ? 1.0 / 17 : 4.0 / 17}, {27, &alternateUnlock, c.unlock},
                       {23, &setDepth, -150}, {26, &setDepth, -120}});
    }
    // The zones' depths were taken as the room started.
    global[g::layer_Water_Front] = 0;
    global[g::layer_Player] = 0;
    Frames(2);
    ExpectNumbers({{23, &setDepth, -150}, {26, &setDepth, -120}});
    global[g::array_StageClears][80] = 0;
    global[g::array_Events][4] = 0;
    global[g::array_Events][7] = 0;
}

// w2's marker of stage 18 leads to its boss room until the stage's normal
// clear (entry 34) or in a randomizer run; an entry that cannot be compared
// with 0 counts as not cleared.
TEST_F(OverworldAndStageRooms, TheSecondMapsStage18MarkerLeadsToTheStageOnceItIsClearedOrRandomized) {
    Boot(Maps());
    if (HasFatalFailure()) return;
    struct Case {
        double randomizer;
        Val clear;
        int32_t room;
    };
    const Case cases[] = {{0, Val(0), a::s18x},  {0, Val(1), a::s18},  {1, Val(0), a::s18},
                          {0, Val(-1), a::s18x}, {0, Val(), a::s18x},  {0, Val("x"_s), a::s18x},
                          {1, Val("x"_s), a::s18}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(k++));
        global[g::mode_Randomizer] = c.randomizer;
        global[g::array_StageClears][34] = c.clear;
        const int before = Errors();
        Enter(a::w2);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(IsRef(Of(Placed(8))[target_Room], REF_ROOM, c.room));
        // The map's stage manager totals the clears as numbers, which a
        // loaded slot always holds; only the entries no slot can hold make
        // it report.
        if (kwl::IsNumber(c.clear)) EXPECT_EQ(Errors(), before) << Error_LastText();
        // The marker passes the room through the randomizer only at its
        // alarm, 11 steps on; this reads what the routine stored.
    }
    global[g::mode_Randomizer] = 0;
    global[g::array_StageClears][34] = 0;
}

// ---- stages 10 to 13 and 15 ----

const std::vector<HookedRoom> kStages = {{"s10", 26},  {"s10b1", 0}, {"s10b2", 3}, {"s11b1", 1}, {"s11b2", 0},
                                         {"s12", 27},  {"s12b1", 0}, {"s12b2", 1}, {"s13", 21},  {"s13b1", 1},
                                         {"s13b2", 9}, {"s13x", 4},  {"s15", 21},  {"s15b1", 1}, {"s15b2", 1},
                                         {"s15b3", 6}};
const std::vector<int32_t> kStageRooms = {a::s10,  a::s10b1, a::s10b2, a::s11b1, a::s11b2, a::s12,
                                          a::s12b1, a::s12b2, a::s13,  a::s13b1, a::s13b2, a::s13x,
                                          a::s15,  a::s15b1, a::s15b2, a::s15b3};

// The stage rooms, or the bonus and secret-exit rooms, in one package that
// places a player in each.
class StageRooms : public OverworldAndStageRooms {
protected:
    void EnterEach(bool stageRooms);
};

void StageRooms::EnterEach(bool stageRooms) {
    Boot(WithPlayers(kStageRooms, {}, Hooked(kStages, {})));
    if (HasFatalFailure()) return;
    struct Case {
        int32_t room;
        const char* enter;
        std::vector<int> codes;  // in the room's creation order
    };
    const std::vector<int> s12 = Upto(27);
    const Case cases[] = {{a::s10, "room_Enter(4,0)", Upto(26)},   {a::s10b1, "room_Enter(4,25)", {}},
                          {a::s10b2, "room_Enter(4,25)", Upto(3)}, {a::s11b1, "room_Enter(4,40)", Upto(1)},
                          {a::s11b2, "room_Enter(4,45)", {}},     {a::s12, "room_Enter(4,0)", s12},
                          {a::s12b1, "room_Enter(4,40)", {}},     {a::s12b2, "room_Enter(4,60)", Upto(1)},
                          {a::s13, "room_Enter(4,0)", Upto(21)},   {a::s13b1, "room_Enter(4,25)", Upto(1)},
                          {a::s13b2, "room_Enter(7,40)", Upto(9)}, {a::s13x, "room_Enter(4,0)", Upto(4)},
                          {a::s15, "room_Enter(4,0)", Upto(21)},   {a::s15b1, "room_Enter(4,60)", Upto(1)},
                          {a::s15b2, "room_Enter(4,40)", Upto(1)}, {a::s15b3, "room_Enter(4,35)", Upto(6)}};
    for (const Case& c : cases) {
        const bool stage = c.room == a::s10 || c.room == a::s12 || c.room == a::s13 || c.room == a::s15;
        if (stage != stageRooms) continue;
        SCOPED_TRACE("room " + std::to_string(c.room));
        const std::vector<double> weather = EnterMarked(c.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(c.codes);
        EXPECT_EQ(Calls(), std::vector<std::string>{c.enter});
        switch (c.room) {
            case a::s10:
                ExpectCoins({0, 1, 2, 4, 24});
                ExpectRefs({{5, &target_Room, REF_ROOM, a::s10b2}, {5, &target_WarpBack, REF_INSTANCE, 123419},
                            {6, &target_Room, REF_ROOM, a::s10b1}, {6, &target_WarpBack, REF_INSTANCE, 123376}});
                ExpectNumbers({{3, &bridge_Length, 32}, {9, &bridge_Length, 32}, {16, &scrollSpeedX, -0.00625},
                               {17, &scrollSpeedX, -0.0125}, {18, &scrollSpeedX, -0.05}, {19, &scrollSpeedX, -0.1},
                               {20, &scrollSpeedX, -0.125}, {21, &scrollSpeedX, -0.15},
                               {22, &timeOfDay, 23.0 / 34}, {23, &bgParallaxDepth, 6}, {25, &scrollSpeedX, -0.3}});
                for (const auto& [n, kind] : std::vector<std::pair<int, double>>{
                         {7, 5}, {8, 6}, {10, 5}, {11, 5}, {12, 6}, {13, 6}, {14, 5}, {15, 6}}) {
                    ExpectNumbers({{n, &type, kind}, {n, &dontDestroy, 1}});
                }
                EXPECT_FLOAT_EQ(V(Placed(21), image_alpha), 0.66f);
                break;
            case a::s10b2:
                ExpectNumbers({{0, &type, 8}, {1, &type, 5}, {2, &type, 8}});
                break;
            case a::s11b1:
                ExpectNumbers({{0, &isAnimated, 0}});
                break;
            case a::s12:
                // The entry's wind of 10 gives way to the room's own.
                EXPECT_EQ(weather[0], -15);
                ExpectCoins({0, 1, 2, 3, 4});
                ExpectNumbers({{7, &coinNumber, 2}, {8, &type, 7}, {9, &type, 5}, {10, &type, 5}, {11, &type, 7},
                               {12, &type, 5}, {13, &type, 7}, {14, &type, 7}, {15, &type, 5}, {16, &type, 5},
                               {17, &timeOfDay, 23.0 / 34}, {18, &scrollSpeedX, -0.125}, {19, &scrollSpeedX, -0.05},
                               {20, &scrollSpeedX, -0.1}, {21, &bgParallaxDepth, 6}, {22, &scrollSpeedX, -0.0125},
                               {23, &scrollSpeedX, -0.00625}, {24, &scrollSpeedX, -0.15}, {25, &scrollSpeedX, -0.3},
                               {26, &forcedDespawn, 0}});
                EXPECT_FLOAT_EQ(V(Placed(24), image_alpha), 0.33f);
                ExpectRefs({{5, &target_Room, REF_ROOM, a::s12b2}, {5, &target_WarpBack, REF_INSTANCE, 124893},
                            {6, &target_Room, REF_ROOM, a::s12b1}, {6, &target_WarpBack, REF_INSTANCE, 124896}});
                ExpectZoneTarget(26, REF_OBJECT, a::kBreakingShot);
                break;
            case a::s12b2:
                // A reference to the solids, not the entry's -1 nor a number.
                EXPECT_TRUE(IsRef(global[g::keepActive], REF_OBJECT, a::kSolidFamily));
                ExpectNumbers({{0, &type, 10}});
                break;
            case a::s13:
                ExpectCoins({0, 14, 1, 3, 2});
                ExpectRefs({{4, &target_Room, REF_ROOM, a::s13b1}, {4, &target_WarpBack, REF_INSTANCE, 127633},
                            {5, &target_Room, REF_ROOM, a::s13b2}, {5, &target_WarpBack, REF_INSTANCE, 127635},
                            {6, &coinObject, REF_OBJECT, a::oRecord}, {13, &target_Room, REF_ROOM, a::s13x}});
                ExpectZoneTarget(12, REF_OBJECT, a::oPShooterSide);
                ExpectNumbers({{7, &type, 10}, {8, &type, 5}, {9, &type, 7}, {10, &type, 10}, {11, &type, 10},
                               {13, &target_X, 25}, {13, &target_Y, 135}, {13, &resetTimer, -1},
                               {15, &timeOfDay, 23.0 / 34}, {16, &bgParallaxDepth, 6}, {17, &type, 10},
                               {18, &type, 5}, {19, &bgParallaxDepth, 6}, {20, &scrollSpeedY, 0.05}});
                break;
            case a::s13b1:
                ExpectNumbers({{0, &scrollSpeedY, 0.05}});
                break;
            case a::s13b2:
                ExpectNumbers({{0, &type, 7}, {1, &type, 7}, {2, &type, 8}, {3, &type, 5}, {4, &type, 8},
                               {5, &type, 7}, {6, &type, 7}, {7, &type, 7}, {8, &scrollSpeedY, 0.05}});
                break;
            case a::s13x:
                ExpectNumbers({{0, &bgParallaxDepth, 6}, {1, &bgParallaxDepth, 6}, {2, &scrollSpeedY, 0.05},
                               {3, &timeOfDay, 23.0 / 34}});
                break;
            case a::s15:
                EXPECT_EQ(weather[5], 1.5);
                ExpectCoins({0, 2, 3, 4, 6});
                ExpectRefs({{1, &target_Room, REF_ROOM, a::s15b1}, {1, &target_WarpBack, REF_INSTANCE, 125900},
                            {5, &target_Room, REF_ROOM, a::s15b2}, {5, &target_WarpBack, REF_INSTANCE, 125928},
                            {17, &target_Room, REF_ROOM, a::s15b3}, {17, &target_WarpBack, REF_INSTANCE, 125943}});
                ExpectNumbers({{7, &type, 10}, {8, &type, 5}, {9, &type, 7}, {10, &type, 7}, {11, &type, 5},
                               {12, &bgParallaxDepth, 1}, {13, &type, 7}, {14, &type, 5},
                               {15, &timeOfDay, 5.0 / 34}, {16, &bgBacklight, 0.8}, {18, &type, 7}, {19, &type, 10},
                               {20, &scrollSpeedX, -0.3}});
                break;
            case a::s15b1:
            case a::s15b2:
                ExpectNumbers({{0, &bgParallaxDepth, 1}});
                break;
            case a::s15b3: {
                const Val target = Inst(126401);
                ASSERT_TRUE(Exists(target));
                EXPECT_TRUE(IsRef(Of(Placed(0))[target_Object], REF_INSTANCE, 126401));
                const Val action_ = Of(Placed(0))[action];
                ASSERT_TRUE(IsString(action_));
                EXPECT_EQ(std::string(Value_GetText(action_.get())), "SET");
                ExpectNumbers({{0, &xx, V(target, x)}, {0, &yy, V(target, y)}, {0, &move_Speed, 1},
                               {1, &noSnap, 1}, {2, &type, 5}, {3, &type, 7}, {4, &type, 7},
                               {5, &bgParallaxDepth, 1}});
                // Copies: moving the target later leaves them.
                const double atX = V(target, x);
                Of(target)[x] = atX + 64;
                EXPECT_EQ(V(Placed(0), xx), atX);
                Of(target)[x] = atX;
                break;
            }
            default:
                break;
        }
        RunsCleanlyWith(a::kPlayerOne);
        if (HasFatalFailure()) return;
    }
}

TEST_F(StageRooms, TheStageRoomsEnterAsStagesAndSetTheirCoinsWarpsZonesAndLayers) { EnterEach(true); }

TEST_F(StageRooms, TheBonusAndSecretExitRoomsEnterWithTheirCountdownsAndSetTheirInstances) { EnterEach(false); }

// The alter marker of s15b3 reads where its target stands through the
// target's instance reference; with no such instance in the room each of
// its two reads (x, then y) is reported as a read of a missing instance,
// and the room starts.
TEST_F(OverworldAndStageRooms, TheAlterMarkerWithoutItsTargetReportsTheMissingInstance) {
    Boot(WithPlayers({a::s15b3}, {}, Hooked({{"s15b3", 6}}, {}), 126401));
    if (HasFatalFailure()) return;
    Enter(a::s15b3);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Errors(), 2) << Error_LastText();
    EXPECT_EQ(std::string(Error_LastText()), "Unable to find any instance for object index '126401' name '(null)'");
    // The other routines and the room routine still ran.
    ExpectCreationOrder({1, 2, 3, 4, 5});
}

}  // namespace
