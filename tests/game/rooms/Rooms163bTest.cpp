// The creation code of stages 6, 11, 31, 40, 47, 50 and 55 and of their
// bonus rooms and those of stages 4, 7, 9 and 36, each room entered through
// the real start-up: the room-entry call, the globals the room routine sets
// after it, the values the instance routines store, and 120 frames with a
// player in the room without a runtime error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Hooked;
using roomtest::IsRef;
using roomtest::RoomCode;
using roomtest::Spy;
using roomtest::Upto;
using roomtest::WithPlayers;

// Stage-type zones: routine and type.
struct Zone {
    int n;
    double type;
};

class Rooms : public RoomCode {
protected:
    void ExpectZones(const std::vector<Zone>& zones) {
        for (const Zone& z : zones) EXPECT_EQ(V(Placed(z.n), type), z.type) << "routine " << z.n;
    }
    // The image alpha a routine gives, which the instance keeps as a float.
    void ExpectAlpha(int n, double alpha) { EXPECT_FLOAT_EQ(V(Placed(n), image_alpha), float(alpha)) << n; }
};

// ---- stage 6 and its bonus rooms ----

TEST_F(Rooms, StageSixEntersAsTypeSevenAndSetsItsInstances) {
    Boot(WithPlayers({a::s6}, Hooked({{"s6", 29}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s6);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(29));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(7,0)"});
    EXPECT_EQ(ToReal(global[g::stageType]), 7);
    ExpectZones({{5, 8}, {6, 7}, {7, 7}, {9, 7}, {10, 10}, {11, 7}, {12, 7}, {13, 7}, {14, 7}});
    // Coin 1 is given by two instances: the target group of routine 20,
    // which names the shard kind, and routine 21's.
    ExpectCoins({21, 0, 1, 2, 3});
    EXPECT_EQ(V(Placed(20), coinNumber), 1);
    ExpectNumbers({{15, &bgBacklight, 0.3}, {15, &bgParallaxDepth, 4}, {16, &bgBacklight, 0.2},
                   {16, &bgParallaxDepth, 5}, {17, &timeOfDay, 0.6470588235294118}, {18, &bgBacklight, 0.5},
                   {19, &bgBacklight, 0.4},
                   {22, &bgParallaxDepth, 1}, {22, &bgBacklight, 0.6}, {22, &scrollSpeedX, -0.2},
                   {22, &scrollSpeedY, -0.1},
                   {23, &bgParallaxDepth, 1}, {23, &bgBacklight, 0.6}, {23, &scrollSpeedX, 0.2},
                   {23, &scrollSpeedY, -0.1},
                   {24, &buttonPrompt, 158}, {24, &offset_Y, 10},
                   {25, &scrollSpeedX, -0.2}, {26, &scrollSpeedX, -0.2}, {27, &scrollSpeedX, 0.2},
                   {28, &scrollSpeedX, 0.2}});
    ExpectAlpha(22, 0.06);
    ExpectAlpha(23, 0.03);
    ExpectRefs({{4, &target_Room, REF_ROOM, a::s6b1}, {4, &target_WarpBack, REF_INSTANCE, 117407},
                {8, &target_Room, REF_ROOM, a::s6b2}, {8, &target_WarpBack, REF_INSTANCE, 117408},
                {20, &coinType, REF_OBJECT, a::oCometShard},
                {24, &condition, REF_OBJECT, a::kZiv}, {24, &clearCondition, REF_OBJECT, a::oHueTongue}});
    RunsCleanlyWithAPlayer();
}

// Each bonus room of stage 6 plays as stage type 7 whatever type its room
// entry settled on; the two set the same values but swap their backlights.
TEST_F(Rooms, StageSixBonusRoomsPlayAsTypeSevenAfterTheirEntry) {
    Boot(WithPlayers({a::s6b2, a::s6b1}, Hooked({{"s6b2", 4}, {"s6b1", 4}}, {})));
    if (HasFatalFailure()) return;
    struct Case {
        int32_t room;
        double backlight0, backlight1, alpha2, alpha3;
    };
    for (const Case& c : {Case{a::s6b2, 0.4, 0.5, 0.03, 0.02}, Case{a::s6b1, 0.5, 0.4, 0.03, 0.02}}) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        global[g::stageType] = 99;
        Spy enter(room_Enter, "room_Enter", true, &g::stageType);
        Enter(c.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(Upto(4));
        EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,40) stageType=99"});
        EXPECT_EQ(ToReal(global[g::stageType]), 7);
        ExpectNumbers({{0, &bgBacklight, c.backlight0}, {1, &bgBacklight, c.backlight1},
                       {2, &bgParallaxDepth, 1}, {2, &bgBacklight, 0.6}, {2, &scrollSpeedX, -0.2},
                       {2, &scrollSpeedY, -0.1},
                       {3, &bgParallaxDepth, 1}, {3, &bgBacklight, 0.6}, {3, &scrollSpeedX, 0.2},
                       {3, &scrollSpeedY, -0.1}});
        ExpectAlpha(2, c.alpha2);
        ExpectAlpha(3, c.alpha3);
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
}

// ---- stage 40 ----

TEST_F(Rooms, StageFortySetsItsPillarsZonesWarpsWaterAndSky) {
    Boot(WithPlayers({a::s40}, Hooked({{"s40", 31}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s40);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(31));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    ExpectZones({{4, 7}, {5, 8}, {6, 8}, {7, 7}, {8, 7}, {9, 5}, {10, 8}, {11, 7}, {12, 7}, {13, 8}, {14, 5},
                 {18, 7}, {24, 8}, {25, 7}});
    // Coin 5 goes to two instances, the second a target group that names the
    // shard kind.
    ExpectCoins({0, 1, 2, 17, 22});
    ExpectNumbers({{3, &dingTime_Max, 360}, {23, &dingTime_Max, 360}, {26, &waterType, 1},
                   {27, &silhouette, 1}, {27, &bgColour, 2821399}, {28, &darkness, 70}, {28, &spotlight, 2},
                   {29, &coinNumber, 5}, {30, &timeOfDay, 0.29411764705882354}});
    ExpectRefs({{15, &target_Room, REF_ROOM, a::s40b1}, {15, &target_WarpBack, REF_INSTANCE, 117875},
                {16, &target_Room, REF_ROOM, a::s40b2}, {16, &target_WarpBack, REF_INSTANCE, 117876},
                {29, &coinType, REF_OBJECT, a::oCometShard}});
    // Routines 19 to 21 each draw 10 in front of the layer they were placed on.
    const double placedDepth = ToReal(F().Call(fn::layer_get_depth, F().Call(fn::layer_get_id, "Objects"_s)));
    for (int n : {19, 20, 21}) EXPECT_EQ(V(Placed(n), depth), placedDepth - 10) << "routine " << n;
    RunsCleanlyWithAPlayer();
}

// ---- the bonus rooms of stages 4, 7, 9, 31, 36 and 40 ----

TEST_F(Rooms, BonusRoomsStartTheirCountdownsAndSetTheirGlobalsAndInstances) {
    const std::vector<int32_t> rooms = {a::s7b1, a::s7b2, a::s40b2, a::s40b1, a::s31b2,
                                        a::s31b1, a::s4b1, a::s9b1, a::s36b1};
    Boot(WithPlayers(rooms, Hooked({{"s7b1", 0}, {"s7b2", 0}, {"s40b2", 2}, {"s40b1", 1}, {"s31b2", 0},
                                    {"s31b1", 0}, {"s4b1", 2}, {"s9b1", 2}, {"s36b1", 0}},
                                   {})));
    if (HasFatalFailure()) return;
    struct Case {
        int32_t room;
        const char* enter;
        int routines;
        // The weather the room routine leaves: wind, lightning, darkness and
        // rain (-1 where the room leaves the global to its entry).
        double wind, lightning, darkness, rain;
    };
    const Case cases[] = {{a::s7b1, "room_Enter(10,16)", 0, 50, -1, -1, -1},
                          {a::s7b2, "room_Enter(4,20)", 0, -1, -1, -1, -1},
                          {a::s40b2, "room_Enter(4,60)", 2, -1, -1, -1, -1},
                          {a::s40b1, "room_Enter(4,45)", 1, -1, -1, -1, -1},
                          {a::s31b2, "room_Enter(4,60)", 0, -1, -1, -1, -1},
                          {a::s31b1, "room_Enter(4,20)", 0, -1, -1, -1, -1},
                          {a::s4b1, "room_Enter(4,40)", 2, -1, -1, -1, -1},
                          {a::s9b1, "room_Enter(4,60)", 2, -50, 1, 10, 30},
                          {a::s36b1, "room_Enter(4,25)", 0, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        global[g::weather_Wind] = 77;
        global[g::weather_Lightning] = 77;
        global[g::weather_Darkness] = 77;
        global[g::weather_Rain] = 77;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(c.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(Upto(c.routines));
        EXPECT_EQ(Calls(), std::vector<std::string>{c.enter});
        const std::pair<kwl::Global*, double> weather[] = {{&g::weather_Wind, c.wind},
                                                           {&g::weather_Lightning, c.lightning},
                                                           {&g::weather_Darkness, c.darkness},
                                                           {&g::weather_Rain, c.rain}};
        for (const auto& [name, value] : weather) {
            if (value != -1) EXPECT_EQ(ToReal(global[*name]), value) << name->text;
        }
        if (c.room == a::s7b1) {
            // The entry keeps a stage type other than 4.
            EXPECT_EQ(ToReal(global[g::stageType]), 10);
        }
        if (c.room == a::s40b2) {
            ExpectNumbers({{0, &waterType, 1}, {1, &speedMultiplied, 10}});
        }
        if (c.room == a::s40b1) {
            ExpectNumbers({{0, &waterType, 1}});
        }
        if (c.room == a::s4b1) {
            // Both prompts show the tag team for the same helper; only the
            // second sets a numeric clearing operand and a one-step window,
            // the first keeps its create event's.
            ExpectNumbers({{0, &buttonPrompt, 159}, {1, &buttonPrompt, 159}, {1, &clearCondition, -9999},
                           {1, &collisionClear_Window, 1}, {0, &clearCondition, -1},
                           {0, &collisionClear_Window, 36}});
            ExpectRefs({{0, &condition, REF_OBJECT, a::oVorido}, {1, &condition, REF_OBJECT, a::oVorido}});
        }
        if (c.room == a::s9b1) {
            ExpectNumbers({{0, &bgBacklight, 0.4}});
            // Alarm 0 is the routine's 90; the other alarms are the create
            // event's.
            EXPECT_EQ(ToReal(Of(Placed(1))[names::alarm][0]), 90);
            EXPECT_EQ(ToReal(Of(Placed(1))[names::alarm][1]), -1);
        }
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
}

// ---- stage 31 ----

TEST_F(Rooms, StageThirtyOneSetsItsZoneTargetsWarpsAndWater) {
    Boot(WithPlayers({a::s31}, Hooked({{"s31", 24}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s31);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(24));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    ExpectZones({{5, 10}, {6, 5}, {11, 10}, {15, 5}, {16, 10}, {23, 5}});
    ExpectCoins({0, 1, 2, 21, 13});
    ExpectNumbers({{8, &waterType, 2}, {9, &waterType, 2}, {10, &waterType, 2},
                   {18, &timeOfDay, 0.5294117647058824}, {19, &bgParallaxDepth, 2}, {20, &bgParallaxDepth, 6},
                   {22, &target_X, 25}, {22, &target_Y, 135}, {22, &resetTimer, -1}});
    // Two warps into the same room, differing only in their return points;
    // the room warp has none of its own.
    ExpectRefs({{3, &target_Room, REF_ROOM, a::s31b1}, {3, &target_WarpBack, REF_INSTANCE, 118509},
                {4, &target_Room, REF_ROOM, a::s31b1}, {4, &target_WarpBack, REF_INSTANCE, 118508},
                {14, &target_Room, REF_ROOM, a::s31b2}, {14, &target_WarpBack, REF_INSTANCE, 118524},
                {22, &target_Room, REF_ROOM, a::s31x}});
    // Routine 17's zone names every bee: the plain kind it sets, the zone's
    // room start makes a list of one.
    ExpectZoneTarget(17, REF_OBJECT, a::oBeevy);
    EXPECT_EQ(V(Placed(22), target_WarpBack), -4);
    // The targets in three forms: six instances in order, a one-element list
    // of a kind, and a plain kind.
    Val six = Of(Placed(7))[target_Object];
    ASSERT_EQ(Value_Kind(six.get()), 2);
    EXPECT_EQ(ToReal(F().Call(fn::array_length, six)), 6);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(IsRef(six[k], REF_INSTANCE, 118361 + k)) << k;
    Val one = Of(Placed(12))[target_Object];
    ASSERT_EQ(Value_Kind(one.get()), 2);
    EXPECT_EQ(ToReal(F().Call(fn::array_length, one)), 1);
    EXPECT_TRUE(IsRef(one[0], REF_OBJECT, a::kDamagingShooterB));
    RunsCleanlyWithAPlayer();
}

// ---- stage 55 ----

TEST_F(Rooms, StageFiftyFiveSetsItsCoinsWaterWarpAndHiddenInstances) {
    Boot(WithPlayers({a::s55}, Hooked({{"s55", 17}}, {})));
    if (HasFatalFailure()) return;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s55);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(17));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    ExpectCoins({0, 1, 6, 2, 10});
    ExpectNumbers({{3, &type, 10}, {4, &waterType, 2}, {7, &waterType, 2}, {11, &waterType, 2},
                   {8, &hide, 1}, {9, &hide, 1}, {12, &bgParallaxDepth, 2}, {13, &bgParallaxDepth, 6},
                   {14, &timeOfDay, 0.5294117647058824}});
    for (int n : {8, 9}) EXPECT_FALSE(IsTrue(Of(Placed(n))[visible])) << "routine " << n;
    ExpectRefs({{5, &target_Room, REF_ROOM, a::s55b1}, {5, &target_WarpBack, REF_INSTANCE, 119025}});
    // The ghosts are still partners.
    EXPECT_TRUE(IsRef(Of(Placed(15))[linkedWith], REF_INSTANCE, 118931));
    EXPECT_TRUE(IsRef(Of(Placed(16))[linkedWith], REF_INSTANCE, 118930));
    RunsCleanlyWithAPlayer();
    for (int n : {8, 9}) EXPECT_FALSE(IsTrue(Of(Placed(n))[visible])) << "routine " << n;
}

// ---- stage 50 ----

TEST_F(Rooms, StageFiftySetsItsWindZonesCoinsAndWarp) {
    Boot(WithPlayers({a::s50}, Hooked({{"s50", 19}}, {})));
    if (HasFatalFailure()) return;
    global[g::weather_Wind] = 77;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s50);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(19));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    EXPECT_EQ(ToReal(global[g::weather_Wind]), -35);
    ExpectZones({{0, 7}, {1, 5}, {2, 7}, {3, 10}, {4, 7}, {5, 5}, {6, 5}, {7, 5}, {8, 10}, {9, 10}});
    // The start time is stored as given, one step below 25/34.
    ExpectNumbers({{10, &timeOfDay, 0.7352941176470588}, {11, &bgBacklight, 0.2}, {12, &bgBacklight, 0.2}});
    EXPECT_NE(V(Placed(10), timeOfDay), 25.0 / 34);
    ExpectCoins({13, 14, 17, 16, 18});
    ExpectRefs({{15, &target_Room, REF_ROOM, a::s50b1}, {15, &target_WarpBack, REF_INSTANCE, 119566},
                {18, &coinObject, REF_OBJECT, a::oCometShard}});
    RunsCleanlyWithAPlayer();
}

// ---- stage 47 ----

TEST_F(Rooms, StageFortySevenMountsThePlayersAndSetsItsFogSkiesAndWarps) {
    Boot(WithPlayers({a::s47}, Hooked({{"s47", 27}}, {})));
    if (HasFatalFailure()) return;
    global[g::weather_Fog] = 77;
    global[g::player_MountTransformation] = 0;
    Spy enter(room_Enter, "room_Enter", true);
    Spy mount(set_MountTransformation, "set_Mount", true, &g::weather_Fog);
    Enter(a::s47);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(27));
    // The players are mounted after the entry (which first takes them off
    // any mount) and before the fog is set.
    std::vector<std::string> heard;
    for (const std::string& call : Calls()) {
        if (call.rfind("set_Mount(0,", 0) != 0) heard.push_back(call);
    }
    ASSERT_EQ(heard.size(), 2u) << ::testing::PrintToString(Calls());
    EXPECT_EQ(heard[0], "room_Enter(4,0)");
    EXPECT_EQ(heard[1].rfind("set_Mount(1,ref" + std::to_string(a::kZiv) + ") ", 0), 0u) << heard[1];
    EXPECT_EQ(heard[1].find("weather_Fog=10"), std::string::npos) << heard[1];
    EXPECT_EQ(ToReal(global[g::weather_Fog]), 10);
    EXPECT_EQ(ToReal(global[g::player_MountTransformation]), 1);
    ExpectZones({{5, 5}, {6, 7}, {8, 7}, {9, 8}, {10, 10}, {11, 8}, {12, 8}, {13, 5}, {14, 7}, {15, 8},
                 {16, 5}, {17, 10}, {18, 10}, {19, 8}});
    ExpectCoins({0, 1, 2, 3, 4});
    // The scaled speeds act on the create events' own: the day-night
    // controller's 0.001 and the weather zone's 0.005 and 1.
    ExpectNumbers({{20, &scrollSpeedX, 0.3}, {21, &scrollSpeedX, -0.3}, {22, &timeOfDay, 0.4411764705882353},
                   {23, &newTime, 0.47058823529411764}, {23, &backgroundColour, 9070418},
                   {23, &backlightIntensity, 1.5}, {23, &darkness, 30}, {23, &dontDestroy, 1}, {23, &spotlight, 2},
                   {24, &newTime, 0.4411764705882353}, {24, &backgroundColour, 3808542},
                   {24, &backlightIntensity, 1}, {24, &darkness, 0}, {24, &spotlight, 0}, {24, &dontDestroy, 1},
                   {25, &clearCheckpoint, 1}, {25, &resetTimer, -1}, {26, &canRandomize, 0}});
    EXPECT_DOUBLE_EQ(V(Placed(22), timeSpeed), 0.001 * 0.08);
    for (int n : {23, 24}) {
        EXPECT_DOUBLE_EQ(V(Placed(n), speed_BacklightIntensity), 0.0005) << n;
        EXPECT_DOUBLE_EQ(V(Placed(n), speed_Darkness), 0.1) << n;
    }
    ExpectRefs({{7, &target_Room, REF_ROOM, a::s47b1}, {7, &target_WarpBack, REF_INSTANCE, 120002},
                {25, &target_Room, REF_ROOM, a::s47x}, {25, &target_WarpBack, REF_INSTANCE, 120038}});
    RunsCleanlyWithAPlayer();
    EXPECT_EQ(V(F().AssetRef(REF_OBJECT, a::kPlayerOne), mountTransformation), 1);
}

// ---- stage 11 ----

TEST_F(Rooms, StageElevenPlacesTwoPromptsForTheLastDeviceAndSetsItsInstances) {
    Boot(WithPlayers({a::s11}, Hooked({{"s11", 34}}, {})));
    if (HasFatalFailure()) return;
    // A pad's prompts stand to the side; any other device's lower (routine 29)
    // and with a zero offset that keeps the sign of its factor.
    struct Case {
        double device, offsetX9, offsetX29, offsetY29;
    };
    for (const Case& c : {Case{1, -9, 9, 10}, Case{1 + 1e-7, -9, 9, 10}, Case{0, -0.0, 0, 25},
                          Case{2, -0.0, 0, 25}}) {
        SCOPED_TRACE("device " + std::to_string(c.device));
        global[g::controls_LastDevice] = c.device;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(a::s11);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(Upto(34));
        EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
        ExpectNumbers({{9, &buttonPrompt, 154}, {9, &offset_X, c.offsetX9}, {9, &offset_Y, 10},
                       {29, &buttonPrompt, 158}, {29, &offset_X, c.offsetX29}, {29, &offset_Y, c.offsetY29}});
        EXPECT_EQ(std::signbit(V(Placed(9), offset_X)), true);
        EXPECT_EQ(std::signbit(V(Placed(29), offset_X)), false);
    }
    global[g::controls_LastDevice] = 0;
    ExpectZones({{4, 9}, {5, 10}, {13, 10}, {14, 7}, {15, 9}, {16, 7}, {17, 5}, {18, 9}, {19, 7}, {20, 7},
                 {21, 10}, {22, 7}, {25, 7}});
    ExpectCoins({3, 0, 1, 12, 2});
    ExpectNumbers({{6, &buttonPrompt, 158}, {6, &offset_Y, 10}, {7, &buttonPrompt, 159}, {7, &offset_Y, 10},
                   {8, &buttonPrompt, 159}, {8, &offset_Y, 10}, {11, &buttonPrompt, 159}, {11, &offset_Y, 10},
                   {10, &ignoreY, 1}, {31, &ignoreY, 1}, {24, &isAnimated, 0}, {27, &bgBacklight, 0.8},
                   {30, &scrollSpeedX, -0.3}, {33, &timeOfDay, 0.29411764705882354},
                   // The two device-placed prompts keep the create event's
                   // clearing operand.
                   {9, &clearCondition, -1}, {29, &clearCondition, -1}});
    ExpectRefs({{6, &condition, REF_OBJECT, a::kRirar}, {6, &clearCondition, REF_OBJECT, a::kFallingShot},
                {7, &condition, REF_OBJECT, a::kRirar}, {7, &clearCondition, REF_OBJECT, a::oWaterSpout},
                {8, &condition, REF_OBJECT, a::kRirar}, {8, &clearCondition, REF_OBJECT, a::oWaterSpout},
                {9, &condition, REF_OBJECT, a::kRirar},
                {11, &condition, REF_OBJECT, a::kRirar}, {11, &clearCondition, REF_OBJECT, a::oWaterSpout},
                {29, &condition, REF_OBJECT, a::kRirar},
                {26, &target_Room, REF_ROOM, a::s11b2}, {26, &target_WarpBack, REF_INSTANCE, 120507},
                {28, &target_Room, REF_ROOM, a::s11b1}, {28, &target_WarpBack, REF_INSTANCE, 120509},
                {32, &coinObject, REF_OBJECT, a::oCoin_Cluster}});
    // The despawn zone's room start wraps its one target into a list.
    Val target = Of(Placed(23))[target_Object];
    ASSERT_EQ(Value_Kind(target.get()), 2);
    EXPECT_TRUE(IsRef(target[0], REF_INSTANCE, 120357));
    RunsCleanlyWithAPlayer();
}

}  // namespace
