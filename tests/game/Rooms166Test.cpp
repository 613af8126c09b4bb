// The creation code of stages 53, 45, 49, 57, 54, 52, 59 and 60, their bonus
// rooms, the secret exits s52x and s45x to s49x, and s18x, each room entered
// through the real start-up: the room-entry call and what the room routine
// sets after it, the values the instance routines store, and 120 frames with
// a player in the room without a runtime error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/RoomCodeFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Hooked;
using roomtest::RoomCode;
using roomtest::Spy;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

::testing::AssertionResult IsRef(const Val& v, uint32_t type, int32_t index) {
    if (Value_Kind(v.get()) != 15) return ::testing::AssertionFailure() << "kind " << Value_Kind(v.get());
    if (Value_RefType(v.get()) != type || Value_RefIndex(v.get()) != index) {
        return ::testing::AssertionFailure() << "ref " << std::hex << Value_RefType(v.get()) << std::dec << " "
                                             << Value_RefIndex(v.get());
    }
    return ::testing::AssertionSuccess();
}

// What the weather object's create event gives its easing speeds, which the
// weather zones' routines scale.
constexpr double kDarknessSpeed = 1;
constexpr double kRainSpeed = 1;
constexpr double kSnowSpeed = 1;
constexpr double kWindSpeed = 0.1;
constexpr double kColourSpeed = 0.01;
constexpr double kBacklightSpeed = 0.005;

// The game's package with a player placed in each of `rooms`, standing on a
// floor across the room with the batcher that moves it; the rooms' own
// instances come first, so their creation order is the game's.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& rooms, const game::PackageOptions& options) {
    gametest::TableCopy copy;
    std::vector<a::InstanceRow> instances(copy.table.instances.begin(), copy.table.instances.end());
    for (int32_t room : rooms) {
        instances.push_back({room, 0, a::kPlayerOne, a::noCode, true, 96, 592});
        instances.push_back({room, 0, a::oInstanceBatcher_Player, a::noCode, true, 0, 0});
        instances.push_back({room, 0, a::pSolid, a::noCode, true, 0, 608, 80, 7});
    }
    copy.table.instances = {instances.data(), instances.size()};
    pack::Builder builder;
    game::WritePackage(builder, copy.table, options);
    return builder.Build();
}

// One value that a set of instance routines all store in one variable.
struct Same {
    const kwl::Var* var;
    double value;
    std::vector<int> routines;
};
// A reference an instance routine stores.
struct Ref {
    int n;
    const kwl::Var* var;
    uint32_t type;
    int32_t index;
};
// A room entered, with the calls its room routine makes.
struct Entry {
    int32_t room;
    std::vector<std::string> calls;
    int routines;
};

std::vector<int> Upto(int count) {
    std::vector<int> all;
    for (int n = 0; n < count; ++n) all.push_back(n);
    return all;
}

class Rooms : public RoomCode {
protected:
    // Enters the room with its room-entry call and the scripts after it
    // noted, and checks the room's creation order.
    void EnterRoom(const Entry& e, const std::vector<int>& order) {
        Spy enter(room_Enter, "room_Enter", true);
        Spy mount(set_MountTransformation, "set_MountTransformation", true);
        Enter(e.room);
        if (HasFatalFailure()) return;
        ExpectCreationOrder(order.empty() ? Upto(e.routines) : order);
        // The entry script takes every mount away first; a room's own mount
        // comes after it.
        std::vector<std::string> calls = e.calls;
        calls.insert(calls.begin() + 1, "set_MountTransformation(0,-4)");
        EXPECT_EQ(Calls(), calls);
    }
    void ExpectSame(const std::vector<Same>& rows) {
        for (const Same& row : rows) {
            for (int n : row.routines) {
                const Val inst = Placed(n);
                ASSERT_TRUE(Has(inst, *row.var)) << "routine " << n << " " << row.var->text;
                const Val v = Of(inst)[*row.var];
                EXPECT_EQ(Value_Kind(v.get()), 0) << "routine " << n << " " << row.var->text;
                EXPECT_EQ(ToReal(v), row.value) << "routine " << n << " " << row.var->text;
            }
        }
    }
    void ExpectRefs(const std::vector<Ref>& refs) {
        for (const Ref& c : refs) {
            EXPECT_TRUE(IsRef(Of(Placed(c.n))[*c.var], c.type, c.index)) << "routine " << c.n << " " << c.var->text;
        }
    }
    // The coin numbers 1 to 5, each set by the routine given for it.
    void ExpectCoins(const std::vector<int>& routineOfNumber) {
        for (size_t k = 0; k < routineOfNumber.size(); ++k) {
            EXPECT_EQ(V(Placed(routineOfNumber[k]), coinNumber), double(k + 1)) << "number " << k + 1;
        }
    }
    // The name the runtime gives the object, as a layer that follows it
    // holds it.
    void ExpectMatch(int n, int32_t object) {
        const Val match = Of(Placed(n))[bgParallaxMatch];
        ASSERT_TRUE(IsString(match)) << "routine " << n;
        const Val name = F().Call(fn::object_get_name, Obj(object));
        EXPECT_EQ(std::string(Value_GetText(match.get())), std::string(Value_GetText(name.get()))) << "routine " << n;
    }
    // A list of objects written element by element.
    void ExpectList(int n, const std::vector<int32_t>& objects) {
        Val list = Of(Placed(n))[target_Object];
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
        const double phase = V(inst, sinOffset) - V(inst, x);
        EXPECT_GE(phase, 1) << "routine " << n;
        EXPECT_LE(phase, 600) << "routine " << n;
        EXPECT_EQ(phase, double(int(phase))) << "routine " << n;
        const double height = V(inst, sinHeight);
        EXPECT_TRUE(height >= 25 && height <= 32 && height == double(int(height))) << height;
        const double speed = V(inst, speed_H);
        EXPECT_TRUE(speed == 3 * 0.1 || speed == 4 * 0.1 || speed == 5 * 0.1) << speed;
        EXPECT_EQ(V(inst, customScroll), 1);
    }
    // 120 frames with the room's player, which stays in the room.
    void RunsCleanlyWithAPlayer() {
        const Val player = F().AssetRef(REF_OBJECT, a::kPlayerOne);
        ASSERT_TRUE(Exists(player));
        RunsCleanly();
        EXPECT_TRUE(Exists(player));
        if (HasFailure()) {
            const std::string& text = console.text;
            ADD_FAILURE() << (text.size() > 3000 ? text.substr(text.size() - 3000) : text);
        }
    }
    // The weather globals as the room-entry script leaves them outside a
    // bonus room, where the room routine does not write them.
    void ExpectEntryWeather(bool backlight, bool fog, bool wind) {
        if (backlight) EXPECT_EQ(ToReal(global[g::weather_BacklightIntensity]), 1);
        if (fog) EXPECT_EQ(ToReal(global[g::weather_Fog]), 15);
        if (wind) EXPECT_EQ(ToReal(global[g::weather_Wind]), 10);
    }
};

std::string Mount(int32_t object) { return "set_MountTransformation(1,ref" + std::to_string(object) + ")"; }

}  // namespace

namespace {

// ---- stages 53, 45 and 49 and their bonus rooms ----

TEST_F(Rooms, StagesFiftyThreeFortyFiveAndFortyNineAndTheirBonusRoomsSetTheirInstances) {
    Boot(WithPlayers({a::s53, a::s53b1, a::s45, a::s51b1, a::s49, a::s49b1, a::s45b1},
                     Hooked({{"s53", 35}, {"s53b1", 3}, {"s45", 32}, {"s51b1", 2}, {"s49", 31}, {"s49b1", 0},
                             {"s45b1", 0}},
                            {})));
    if (HasFatalFailure()) return;

    {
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
        ExpectRefs({{31, &target_Room, REF_ROOM, a::s53b1}, {31, &target_WarpBack, REF_INSTANCE, 144335}});
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("s45");
        EnterRoom({a::s45, {"room_Enter(4,0)", Mount(a::kZader)}, 32}, {});
        if (HasFatalFailure()) return;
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
        // The bonus warp's return point is where the warp leads; the secret
        // exit clears the checkpoint, the bonus warp does not.
        EXPECT_FALSE(Has(Placed(4), clearCheckpoint));
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("s49");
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
        if (HasFatalFailure()) return;
    }
    // The bonus rooms: their countdowns, the mount of their stage, and the
    // zones and water of the two that have instance routines.
    struct Bonus {
        Entry entry;
        std::vector<Same> values;
    };
    const Bonus bonuses[] = {
        {{a::s53b1, {"room_Enter(4,40)"}, 3}, {{&type, 5, {0}}, {&type, 7, {1}}, {&waterType, 2, {2}}}},
        {{a::s51b1, {"room_Enter(4,20)"}, 2}, {{&type, 8, {0}}, {&type, 10, {1}}}},
        {{a::s49b1, {"room_Enter(4,60)", Mount(a::kRirar)}, 0}, {}},
        {{a::s45b1, {"room_Enter(4,20)", Mount(a::kZader)}, 0}, {}}};
    for (const Bonus& b : bonuses) {
        SCOPED_TRACE("room " + std::to_string(b.entry.room));
        EnterRoom(b.entry, {});
        if (HasFatalFailure()) return;
        ExpectSame(b.values);
        RunsCleanlyWithAPlayer();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
