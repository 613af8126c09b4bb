// The creation code of stages 3, 4, 9 and 51, of the minigame stages s91,
// s92 and s93 and of the arcade m0, each room entered through the real
// start-up: the room-entry call, the globals the room routine sets after it,
// the values the instance routines store, and 120 frames with a player in the
// room without a runtime error.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Code.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/RoomCodeFixture.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Upto;
using roomtest::Hooked;
using roomtest::Inst;
using roomtest::IsRef;
using roomtest::IsText;
using roomtest::Log;
using roomtest::Number;
using roomtest::Obj;
using roomtest::Ref;
using roomtest::RoomCode;
using roomtest::Routines;
using roomtest::Spy;

// The game's package with a player placed in each of `rooms`. The rooms'
// own instances come first, so their creation order is the game's; in s3
// the player comes before them, as the game's players, carried into the
// room, exist before its placed instances.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& rooms, const game::PackageOptions& options) {
    std::vector<a::InstanceRow> instances;
    if (std::find(rooms.begin(), rooms.end(), a::s3) != rooms.end()) instances.push_back(roomtest::PlayerIn(a::s3));
    instances.insert(instances.end(), a::Game().instances.begin(), a::Game().instances.end());
    for (int32_t room : rooms) {
        if (room != a::s3) instances.push_back(roomtest::PlayerIn(room));
        roomtest::AddFloor(instances, room);
    }
    return roomtest::WithInstances(instances, options);
}

// A run of routines that store one variable each, in routine order.
struct Series {
    int first;
    const kwl::Var* var;
    std::vector<double> values;
};

size_t Count(const std::vector<std::string>& log, const std::string& entry) {
    return size_t(std::count(log.begin(), log.end(), entry));
}

class Rooms : public RoomCode {
protected:
    void ExpectRuns(const std::vector<Series>& runs) {
        for (const Series& r : runs) {
            std::vector<Number> numbers;
            for (size_t k = 0; k < r.values.size(); ++k) numbers.push_back({r.first + int(k), r.var, r.values[k]});
            ExpectNumbers(numbers);
        }
    }
    // A two-element target list: instance `first` then instance `second`.
    void ExpectPair(Val target, int32_t first, int32_t second) {
        ASSERT_EQ(Value_Kind(target.get()), 2);
        EXPECT_EQ(ToReal(F().Call(fn::array_length, target)), 2);
        EXPECT_TRUE(IsRef(target[0], REF_INSTANCE, first));
        EXPECT_TRUE(IsRef(target[1], REF_INSTANCE, second));
    }
    // Runs an instance routine again on inst, as the room start runs it.
    void RunOn(const std::string& routine, const Val& inst) {
        CInstance* self = Instance_FindById(Value_RefIndex(inst.get()));
        ASSERT_NE(self, nullptr);
        const CompiledCodeRow* row = CompiledCode_Find(routine.c_str());
        ASSERT_NE(row, nullptr) << routine;
        reinterpret_cast<KwlEventRoutine>(row->routine)(self, self);
    }
};

// ---- stage 4 ----

TEST_F(Rooms, StageFourEntersAsAStageAndSetsItsInstances) {
    Boot(WithPlayers({a::s4}, Hooked({{"s4", 42}}, {})));
    if (HasFatalFailure()) return;
    // Routine 3 copies the randomizer mode as it is, of whatever kind.
    struct Case {
        Val mode;
        int kind;
    };
    for (const Case& c : {Case{Val(true), 13}, Case{Val(1), 0}, Case{Val(0), 0}}) {
        SCOPED_TRACE("mode kind " + std::to_string(Value_Kind(c.mode.get())));
        global[g::mode_Randomizer] = c.mode;
        Spy enter(room_Enter, "room_Enter", true);
        Enter(a::s4);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(Upto(42));
        EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
        const Val copied = Of(Placed(3))[drawAlpha];
        EXPECT_EQ(Value_Kind(copied.get()), c.kind);
        EXPECT_EQ(ToReal(copied), ToReal(c.mode));
    }
    // A later change of the mode does not reach the copy.
    global[g::mode_Randomizer] = 1;
    Frames(1);
    EXPECT_EQ(V(Placed(3), drawAlpha), 0);
    global[g::mode_Randomizer] = 0;

    ExpectCoins({0, 28, 1, 2, 4});
    ExpectRuns({{8, &type, {7, 5, 8, 5, 5, 7, 7, 8, 5, 8, 5, 7, 7, 7, 8, 5, 8, 7}}});
    ExpectNumbers({{6, &target_Wait, 15}, {27, &forceDirection, 1},
                   {29, &backgroundColour, 8535825}, {29, &speed_BackgroundColour, 0.1}, {29, &dontDestroy, 1},
                   {30, &backgroundColour, 10846168}, {30, &speed_BackgroundColour, 0.1}, {30, &dontDestroy, 1},
                   {31, &bgBacklight, 1}, {32, &bgBacklight, 1}, {33, &bgBacklight, 1}, {34, &bgBacklight, 1},
                   {35, &timeOfDay, 0.6470588235294118},
                   {36, &buttonPrompt, 159}, {37, &buttonPrompt, 158}, {37, &clearCondition, 35},
                   {38, &buttonPrompt, 160}, {39, &bgBacklight, 1},
                   {40, &scrollSpeedX, 0.3}, {41, &scrollSpeedX, -0.3}});
    ExpectRefs({{3, &target_Room, REF_ROOM, a::s4b1}, {3, &target_WarpBack, REF_INSTANCE, 113195},
                {5, &target_Room, REF_ROOM, a::s4b2}, {5, &target_WarpBack, REF_INSTANCE, 113158},
                {26, &coinObject, REF_OBJECT, a::oCoin_Cluster},
                {36, &condition, REF_OBJECT, a::oVorido}, {37, &condition, REF_OBJECT, a::oVorido},
                {38, &condition, REF_OBJECT, a::oVorido}});
    // Routine 7's zone names the first flyer kind.
    ExpectZoneTarget(7, REF_OBJECT, a::kFlyerA);
    // The despawn zone's list: the second element is written first, so a
    // plain value becomes a list of two; a longer list keeps its tail.
    ExpectPair(Of(Placed(6))[target_Object], 113041, 113040);
    Of(Placed(6))[target_Object] = -4;
    Of(Placed(6))[target_Object][2] = 7;
    RunOn("kwl_RoomCC_s4_6_Create", Placed(6));
    Val longer = Of(Placed(6))[target_Object];
    EXPECT_EQ(ToReal(F().Call(fn::array_length, longer)), 3);
    EXPECT_TRUE(IsRef(longer[0], REF_INSTANCE, 113041));
    EXPECT_TRUE(IsRef(longer[1], REF_INSTANCE, 113040));
    EXPECT_EQ(ToReal(longer[2]), 7);
    for (int32_t back : {113195, 113158}) EXPECT_TRUE(Exists(Inst(back))) << back;
    RunsCleanlyWithAPlayer();
}

// ---- stage 9 ----

TEST_F(Rooms, StageNineStartsStormyAndSetsItsInstances) {
    Boot(WithPlayers({a::s9}, Hooked({{"s9", 35}}, {})));
    if (HasFatalFailure()) return;
    global[g::weather_Fog] = 33;
    global[g::weather_Lightning] = 0;
    global[g::weather_Darkness] = 0;
    global[g::weather_Rain] = 0;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s9);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Routines(0, 34));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    EXPECT_EQ(ToReal(global[g::weather_Wind]), -50);
    EXPECT_EQ(ToReal(global[g::weather_Lightning]), 1);
    EXPECT_EQ(ToReal(global[g::weather_Darkness]), 20);
    EXPECT_EQ(ToReal(global[g::weather_Rain]), 30);
    EXPECT_EQ(ToReal(global[g::weather_Fog]), 15);  // the room entry's
    ExpectCoins({27, 0, 1, 2, 3});
    ExpectRuns({{5, &type, {10, 5, 5, 10, 7, 10, 7, 7, 10, 10, 5, 7, 7, 8, 10, 7, 7, 8, 7, 7, 10, 10}}});
    ExpectNumbers({{4, &timeOfDay, 0.058823529411764705}, {30, &type, 5},
                   {29, &bgBacklight, 0.6}, {29, &scrollSpeedX, -2.5}, {29, &scrollSpeedY, -0.25},
                   {31, &bgBacklight, 0.4}, {32, &scrollSpeedX, -2}, {32, &scrollSpeedY, 0.15},
                   {33, &bgParallaxDepth, 0}, {33, &bgBacklight, 0.6}, {33, &scrollSpeedX, 4},
                   {33, &scrollSpeedY, -0.5},
                   {34, &buttonPrompt, 158}, {34, &collisionClear_Window, 1}, {34, &collisionClear, 1}});
    EXPECT_FLOAT_EQ(V(Placed(33), image_alpha), 0.05f);  // the built-in, kept as a float
    ExpectRefs({{28, &target_Room, REF_ROOM, a::s9b1}, {28, &target_WarpBack, REF_INSTANCE, 113758}});
    EXPECT_TRUE(Exists(Inst(113758)));
    RunsCleanlyWithAPlayer();
}

// ---- stage 51 ----

TEST_F(Rooms, StageFiftyOneStartsFoggyAndNamesItsLayersParallax) {
    Boot(WithPlayers({a::s51}, Hooked({{"s51", 20}}, {})));
    if (HasFatalFailure()) return;
    global[g::weather_BacklightIntensity] = 2;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s51);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Routines(0, 19));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(4,0)"});
    EXPECT_EQ(ToReal(global[g::weather_Fog]), 100);
    EXPECT_EQ(ToReal(global[g::weather_Wind]), -50);
    EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 0.75);
    ExpectCoins({0, 1, 2, 3, 4});
    ExpectRuns({{6, &type, {7, 10, 10, 7, 7, 10, 10, 7, 7, 10, 10}}});
    ExpectNumbers({{17, &timeOfDay, 0.6764705882352942}});
    ExpectRefs({{5, &target_Room, REF_ROOM, a::s51b1}, {5, &target_WarpBack, REF_INSTANCE, 114344}});
    // The names of the objects as the package gives them, as strings.
    EXPECT_TRUE(IsText(Of(Placed(18))[bgParallaxMatch], "object144"));
    EXPECT_TRUE(IsText(Of(Placed(19))[bgParallaxMatch], "object164"));
    // The goal pole the room's kill bar stops at reads an in-view mark that
    // the stand-in's stage manager never gives it; it is given here, as in
    // the kill bar's own tests.
    Val pole = F().Call(fn::instance_find, Obj(a::oGoal_Pole), 0);
    ASSERT_TRUE(Exists(pole));
    Of(pole)[isInView] = 0;
    RunsCleanlyWithAPlayer();
}

// ---- the minigame stages and the arcade ----

// Each room selects its minigame mode after entering: a room entered under
// another mode starts again once, its routines running twice; under its own
// mode it starts once. Either way its weather is its own.
TEST_F(Rooms, MinigameRoomsStartAgainOnlyWhenTheModeChanges) {
    Boot(WithPlayers({a::s91, a::s92, a::s93, a::m0},
                     Hooked({{"s91", 22}, {"s92", 14}, {"s93", 5}, {"m0", 29}}, {})));
    if (HasFatalFailure()) return;
    struct Case {
        int32_t room;
        double mode;
        const char* enter;
        double fog, wind;  // NaN: the room entry's
    };
    const double entry = std::nan("");
    const Case cases[] = {{a::s91, 1, "room_Enter(4,0)", 10, -5},
                          {a::s92, 2, "room_Enter(4,0)", 80, -50},
                          {a::s93, 3, "room_Enter(4,0)", entry, entry},
                          {a::m0, 0, "room_Enter(2,0)", entry, entry}};
    for (const Case& c : cases) {
        for (bool changed : {false, true}) {
            SCOPED_TRACE("room " + std::to_string(c.room) + (changed ? " from another mode" : " in its mode"));
            global[g::mode_Minigame] = changed ? 9 : c.mode;
            global[g::lives_Minigame] = 0;
            Spy enter(room_Enter, "room_Enter", true);
            Spy set(minigame_Set, "minigame_Set", true);
            Enter(c.room);
            if (HasFatalFailure()) return;
            Frames(3);
            const size_t starts = changed ? 2 : 1;
            EXPECT_EQ(Count(Log(), "room"), starts);
            EXPECT_EQ(Count(Log(), "code 0 " + std::to_string(Value_RefIndex(Placed(0).get()))), starts);
            char setCall[32];
            snprintf(setCall, sizeof setCall, "minigame_Set(%g)", c.mode);
            std::vector<std::string> expected;
            for (size_t k = 0; k < starts; ++k) {
                expected.push_back(c.enter);
                expected.push_back(setCall);
            }
            EXPECT_EQ(Calls(), expected);
            EXPECT_EQ(ToReal(global[g::mode_Minigame]), c.mode);
            EXPECT_EQ(ToReal(global[g::lives_Minigame]), 4);
            EXPECT_EQ(CurrentRoom->index, c.room);
            EXPECT_EQ(ToReal(global[g::weather_Fog]), std::isnan(c.fog) ? 15 : c.fog);
            EXPECT_EQ(ToReal(global[g::weather_Wind]), std::isnan(c.wind) ? 10 : c.wind);
        }
    }
}

TEST_F(Rooms, MinigameStagesSetTheirZonesSpawnersAndLayers) {
    // Under minigame modes 1 to 3 the player draws layers the stand-in's
    // player sprite tables leave unset: its draw is left out here.
    game::PackageOptions options = Hooked({{"s91", 22}, {"s92", 14}, {"s93", 5}}, {});
    options.standIns["kwl_Object_pPlayer_Draw_0"] = "";
    Boot(WithPlayers({a::s91, a::s92, a::s93}, options));
    if (HasFatalFailure()) return;

    global[g::mode_Minigame] = 1;
    Enter(a::s91);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Routines(0, 21));
    ExpectRuns({{5, &type, {5, 7, 10, 7, 5, 5, 5, 5, 5, 7, 7, 7, 7, 5, 5, 7, 7}}});
    ExpectNumbers({{0, &type, 7}, {3, &timeOfDay, 0.5882352941176471}, {4, &bgBacklight, 0.6}});
    // Its two despawn zones name the shooters' shot and the second ice walker.
    ExpectZoneTarget(1, REF_OBJECT, a::kNoBonusC);
    ExpectZoneTarget(2, REF_OBJECT, a::kIceWalkerB);
    // The sprite goes through the built-in: no own variable of that name.
    EXPECT_EQ(V(Placed(4), sprite_index), a::kSpriteS91Layer);
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;

    global[g::mode_Minigame] = 2;
    Enter(a::s92);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(14));
    ExpectRuns({{2, &type, {7, 5, 7, 5, 7}}});
    ExpectNumbers({{9, &type, 7}, {10, &type, 10}, {1, &forcedRespawn, 1}, {7, &forcedRespawn, 1},
                   {11, &forcedRespawn, 1}, {13, &timeOfDay, 0.6764705882352942}});
    // The zones without a respawn keep their create event's.
    for (int n : {0, 8, 12}) EXPECT_EQ(V(Placed(n), forcedRespawn), -1) << n;
    for (int n : {0, 1}) ExpectPair(Of(Placed(n))[target_Object], 115411, 115408);
    // The zones' room start makes each object a list of one.
    for (int n : {7, 8, 11, 12}) EXPECT_TRUE(IsRef(Of(Placed(n))[target_Object][0], REF_OBJECT, a::oEkkobra)) << n;
    RunsCleanlyWithAPlayer();
    if (HasFatalFailure()) return;

    global[g::mode_Minigame] = 3;
    Enter(a::s93);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Upto(5));
    ExpectNumbers({{0, &type, 10}, {1, &everythingIsIce, 1}, {2, &timeOfDay, 0.5588235294117647},
                   {3, &bgParallaxDepth, 6}, {4, &bgParallaxDepth, 6}});
    EXPECT_EQ(V(Placed(4), image_index), 0.5);
    RunsCleanlyWithAPlayer();
}

TEST_F(Rooms, TheArcadePlaysAsStageTypeSevenAndSetsItsInstances) {
    Boot(WithPlayers({a::m0}, Hooked({{"m0", 29}}, {})));
    if (HasFatalFailure()) return;
    global[g::mode_Minigame] = 0;
    global[g::stageType] = 0;
    Spy enter(room_Enter, "room_Enter", true, &g::stageType);
    Enter(a::m0);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Routines(0, 28));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "room_Enter(2,0) stageType=0");
    EXPECT_EQ(ToReal(global[g::stageType]), 7);
    ExpectRuns({{0, &minigame, {1, 2, 3, 4, 5}}, {15, &menuType, {409, 400, 407, 406, 401, 402, 403, 404, 405}}});
    for (int n : {5, 6, 7, 8, 9, 11, 12, 13}) ExpectNumbers({{n, &offset_X, 20}, {n, &offset_Y, -10}});
    for (int n : Routines(15, 23)) ExpectNumbers({{n, &menuPos, 9}});
    ExpectNumbers({{14, &offset_X, -20}, {14, &offset_Y, -10}, {10, &isUnlocked, 1}, {25, &coinNumber, 1},
                   {26, &frequency, 180}, {27, &darkness, 20}, {27, &spotlight, 1},
                   {28, &timeOfDay, 0.29411764705882354}});
    ExpectRefs({{12, &condition, REF_OBJECT, a::oVaduv}, {14, &condition, REF_OBJECT, a::oVaduv}});
    EXPECT_TRUE(IsText(Of(Placed(24))[endLayerName], "Enemies"));
    RunsCleanlyWithAPlayer();
}

// The arcade's lamp creature rests at the start of its path; sent along it,
// it switches on the lamps and fairy lights it passes for good, sets a
// ceiling light's lit cycle going and plays the seer figure, while the bulb
// off its path stays frozen.
TEST_F(Rooms, TheArcadeLampCreatureLightsTheLightsAlongItsFlight) {
    Boot(WithPlayers({a::m0}, Hooked({{"m0", 29}}, {})));
    if (HasFatalFailure()) return;
    Enter(a::m0);
    if (HasFatalFailure()) return;
    auto only = [&](int32_t object) {
        Val found;
        int n = 0;
        for (auto each : F().With(Obj(object))) {
            found = F().self[id];
            ++n;
        }
        EXPECT_EQ(n, 1) << object;
        return found;
    };
    const Val lamp = only(a::oVaduv);
    const int32_t lasting[] = {a::oScenery_Arcade_FairyLight_1, a::oScenery_Arcade_FairyLight_2,
                               a::oScenery_Arcade_Lamp_1,       a::oScenery_Arcade_Lamp_2,
                               a::oScenery_Arcade_Lamp_3,       a::oScenery_Arcade_Lamp_4};
    std::vector<Val> lights;
    for (int32_t object : lasting) lights.push_back(only(object));
    const Val ceiling = only(a::oScenery_Arcade_CeilingLight_2);
    const Val seer = only(a::oScenery_Arcade_Counter_Seer);
    const Val bulb = only(a::oScenery_Arcade_Bulb);
    Frames(30);
    for (const Val& light : lights) EXPECT_EQ(V(light, isActive), 0);
    EXPECT_EQ(V(ceiling, isActive), 0);
    EXPECT_EQ(V(seer, isActive), 0);

    // The players stand in the hub's middle, out of the lamp's regions, so
    // that no region sends the lamp elsewhere.
    for (auto each : F().With(Obj(a::pPlayer))) F().self[x] = 400;
    Frames(1);
    Of(lamp)[isActive] = 1;
    Of(lamp)[flyPointX_Start] = 485;
    bool ceilingLit = false, seerPlayed = false;
    for (int i = 0; i < 400 && IsTrue(Of(lamp)[isActive]); ++i) {
        Frames(1);
        ceilingLit = ceilingLit || V(ceiling, isActive) == 2;
        seerPlayed = seerPlayed || V(seer, isActive) == 1;
    }
    EXPECT_EQ(V(lamp, x), 485);
    EXPECT_TRUE(ceilingLit);
    EXPECT_TRUE(seerPlayed);
    for (size_t k = 0; k < lights.size(); ++k) EXPECT_EQ(V(lights[k], isActive), 1) << "light " << k;
    // Long after the flight the lasting lights stay on and the bulb frozen.
    const double bulbFrame = V(bulb, image_index);
    Frames(120);
    for (const Val& light : lights) EXPECT_EQ(V(light, isActive), 1);
    EXPECT_EQ(V(bulb, image_speed), 0);
    EXPECT_EQ(V(bulb, image_index), bulbFrame);
    RunsCleanlyWithAPlayer();
}

// ---- stage 3 ----

TEST_F(Rooms, StageThreeEntersWithItsOwnTypeAndSetsItsInstances) {
    Boot(WithPlayers({a::s3}, Hooked({{"s3", 25}}, {})));
    if (HasFatalFailure()) return;
    global[g::weather_BacklightIntensity] = 0;
    global[g::weather_Wind] = 3;
    Spy enter(room_Enter, "room_Enter", true);
    Enter(a::s3);
    if (HasFatalFailure()) return;
    ExpectCreationOrder(Routines(0, 24));
    EXPECT_EQ(Calls(), std::vector<std::string>{"room_Enter(6,0)"});
    EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 1);
    EXPECT_EQ(ToReal(global[g::weather_Wind]), 10);  // the room entry's
    ExpectCoins({1, 2, 8, 3, 4});
    ExpectRuns({{13, &type, {6, 8, 8, 7, 8, 7, 7, 7, 7, 6}}});
    ExpectNumbers({{23, &coinNumber, 1}, {10, &dontDestroy, 1}, {11, &timeOfDay, 0.2647058823529412},
                   {12, &newTime, 0.2647058823529412}, {12, &dontDestroy, 1},
                   {24, &backgroundColour, 14395727}, {24, &backlightIntensity, 0.5}});
    EXPECT_TRUE(IsText(Of(Placed(9))[type], "DIRT"));
    ExpectRefs({{5, &target_Room, REF_ROOM, a::s3b1}, {5, &target_WarpBack, REF_INSTANCE, 116998},
                {6, &target_Room, REF_ROOM, a::s3b2}, {6, &target_WarpBack, REF_INSTANCE, 116864},
                {7, &target_Room, REF_ROOM, a::s3b3}, {7, &target_WarpBack, REF_INSTANCE, 116865}});
    // The player started right of routine 0's instance, which went across to
    // the return point of the second bonus.
    const Val back = Inst(116864);
    const Val moved = Placed(0);
    EXPECT_EQ(V(moved, x), V(back, x));
    EXPECT_EQ(V(moved, y), 64);

    // The routine again, the player right of, level with and left of the
    // instance: only the first moves it, and only across.
    const Val player = Obj(a::kPlayerOne);
    struct Case {
        double playerAt;
        bool moves;
    };
    for (const Case& c : {Case{400.5, true}, Case{400, false}, Case{399, false}}) {
        SCOPED_TRACE("player at " + std::to_string(c.playerAt));
        Of(moved)[x] = 400;
        Of(moved)[y] = 50;
        Of(player)[x] = c.playerAt;
        RunOn("kwl_RoomCC_s3_0_Create", moved);
        EXPECT_EQ(V(moved, x), c.moves ? V(back, x) : 400);
        EXPECT_EQ(V(moved, y), 50);
    }
    Of(player)[x] = 96;
    Of(moved)[y] = 64;
    RunsCleanlyWithAPlayer();
}

}  // namespace
