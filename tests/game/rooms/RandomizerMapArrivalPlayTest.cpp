// A randomizer game with its stages shuffled, played from a new file by key
// presses: the intro's goal, then the next marker's stage at its goal, open
// the path to a marker whose shuffled stage belongs to another map. That
// stage's goal leads to its own map, where no marker holds the stage just
// played and the room change names no marker for the pair: the token comes
// in at that map's own start, and the map stays the one to come back to;
// from there it walks into the map, whose way in is open though none of
// its stages is cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kDown = 40, kEnter = 13;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240, kWalkFrames = 3000;
// The first randomizer card's file, and its options page's start row.
constexpr double kRandomizerFile = 9, kStartRow = 91;
// Where each map after the first starts a token that comes from nowhere
// the map knows.
struct MapStart {
    int32_t map;
    double instance;
};
constexpr MapStart kMapStarts[] = {
    {a::w2, 135742}, {a::w3, 135575}, {a::w4, 135890}, {a::w5, 136119}, {a::w6, 143619}, {a::w7, 139168}, {a::w8, 139274},
};

class RandomizerMapArrival : public gametest::MapWalk {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump}) IO_OnKeyUp(key, 0);
        MapWalk::TearDown();
    }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    // The marker the token rests on entered by a confirm, and the stage
    // behind it finished at its goal; the room the stage led to.
    int32_t ThroughTheStageAtTheGoal() {
        EXPECT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
        const int32_t map = G().Room();
        Press(kEnter);
        EXPECT_TRUE(Until([&] { return G().Room() != map && TakesInput() && Exists(a::kPlayerOne); }, kRoomChangeFrames))
            << "the marker led nowhere" << Where();
        const int32_t stage = G().Room();
        EXPECT_TRUE(Until([&] { return TakesInput() && Exists(a::oGoal_Spring); }, kRestFrames))
            << "the stage holds no goal" << Where();
        if (!Exists(a::oGoal_Spring)) return stage;
        EXPECT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != stage; }, kWalkFrames), "") << Where();
        return stage;
    }
};

TEST_F(RandomizerMapArrival, AStageOfAnotherMapLeadsToThatMapsOwnStart) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kRoomChangeFrames)) << "the new file opened no options" << Where();
    ASSERT_TRUE(SeedRowTo(kWalkedSeed)) << "the seed row never came to the walked seed" << Where();
    for (int n = 0; n < 12 && SelectedRow() != kStartRow; ++n) MenuTap(kDown);
    ASSERT_EQ(SelectedRow(), kStartRow) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::option_Randomizer_Order_Stages])) << "the stages do not come shuffled";

    // The intro, then the next marker's stage: each finished at its goal,
    // each back on the first map.
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker" << Where();
    ThroughTheStageAtTheGoal();
    if (HasFailure()) return;
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the goal did not lead back to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        const double atX = V(Token(), x);
        Press(kRight);
        ASSERT_TRUE(Until([&] { return V(Token(), x) != atX; }, kRestFrames)) << "the path on is not open" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
        if (step == 0) {
            ThroughTheStageAtTheGoal();
            if (HasFailure()) return;
        }
    }

    // This marker's shuffled stage belongs to another map: its goal leads
    // there.
    const Val marker = Find(a::oOverworldPath_Marker, [&](const Val& m) { return On(m); });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, marker))) << "the token rests on no marker" << Where();
    const Val markerStage = F().Of(marker)[stage];
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    Press(kEnter);
    ASSERT_TRUE(Until([&] { return G().Room() != a::w1 && TakesInput() && Exists(a::kPlayerOne); }, kRoomChangeFrames))
        << "the marker led nowhere" << Where();
    const int32_t played = G().Room();
    const int32_t home = int32_t(ToReal(F().global[g::overworldMode][6]));
    ASSERT_NE(home, a::w1) << "the shuffled stage " << played << " belongs to the first map";
    const MapStart* start = nullptr;
    for (const MapStart& each : kMapStarts) {
        if (each.map == home) start = &each;
    }
    ASSERT_NE(start, nullptr) << "the stage's map " << home << " is no map after the first";
    ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::oGoal_Spring); }, kRestFrames))
        << "the stage holds no goal" << Where();
    ASSERT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != played; }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(home, kRoomChangeFrames)) << "the goal did not lead to the stage's own map" << Where();
    const Val again = Find(a::oOverworldPath_Marker, [&](const Val& m) { return Eq(F().Of(m)[stage], markerStage); });
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, again))) << "the map holds the played stage's marker";
    // The token takes its place once the room has run its first frames.
    ASSERT_TRUE(Until([&] { return Exists(a::oOverworldPlayer) && Global(g::frameCount_Room) > 20; }, kRoomChangeFrames))
        << Where();
    const Val entry(start->instance);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, entry))) << "the map has no start of its own";
    EXPECT_EQ(V(Token(), x), V(entry, x)) << "the token did not come in at the map's start" << Where();
    EXPECT_EQ(V(Token(), y), V(entry, y)) << "the token did not come in at the map's start" << Where();
    EXPECT_EQ(int32_t(ToReal(F().global[g::overworldMode][1])), home) << "the map to come back to is not this one";
    // From there it walks into the map, to rest on a marker inside it.
    EXPECT_TRUE(Until([&] { return Resting() && V(Token(), x) < 1280 && V(Token(), y) < 720; }, kRestFrames * 4))
        << "the token never walked into the map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
