// A randomizer game started with the explorer option on, as a player sets
// it on a new file's options page, on two seeds set on its seed row: the
// stage the first stage's marker leads to, its bonus warps sent on by the
// explorer's shuffle of stages and bonus rooms together, and a warp sent to
// a stage room taken into it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRight = 39, kDown = 40, kEnter = 13;
constexpr double kRandomizerFile = 9;
constexpr double kSeedRow = 110, kExplorerRow = 111, kStartRow = 91;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240, kMenuFrames = 60, kWalkFrames = 1500;

class RandomizerExplorer : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    bool DownTo(double row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
        return SelectedRow() == row;
    }
};

// The two seeds played, each set on the seed row, and what the explorer's
// shuffle makes of the stage's bonus warps there: the stage the first
// stage's marker leads to, and whether its warps lead to stage rooms.
struct Seed {
    const char* name;
    double seed;
    int32_t stage;
    bool toStages;
};
void PrintTo(const Seed& s, std::ostream* os) { *os << s.name; }
const Seed kSeeds[] = {
    {"WarpsToStages", 9297, a::s29, true},
    {"WarpsToBonusRooms", 9300, a::s7, false},
};

class ExplorerSeed : public RandomizerExplorer, public ::testing::WithParamInterface<Seed> {
protected:
    // The row's seed stepped by the arrows to the one wanted.
    bool IsBonusRoom(const Val& room) {
        const std::string name = Value_GetText(F().Call(fn::room_get_name, room).get());
        return name.find('b') != std::string::npos;
    }
    size_t Flushes() {
        size_t n = 0;
        const std::string& text = G().console().text;
        for (size_t at = text.find("Flushed all textures"); at != std::string::npos; at = text.find("Flushed all textures", at + 1)) ++n;
        return n;
    }
};

// A new randomizer file, its seed set on the options page and the explorer
// option turned on there, which takes the two order rows away: stages and
// bonus rooms are shuffled together. Past the intro, the first stage's
// marker leads to the stage the explorer's stage order puts there. As the
// stage starts, each bonus warp takes the room the explorer's list puts in
// place of its own: one sent on to a stage room keeps no way back (neither
// its warp-back point nor the return event), one sent to another bonus room
// keeps its way back. A warp taken to a stage room leads into that stage,
// played as a stage (no bonus, no countdown), with the textures flushed.
TEST_P(ExplorerSeed, TheExplorersShuffleSendsTheStagesBonusWarpsOn) {
    const Seed& c = GetParam();
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames))
        << "the new randomizer file opened no options" << Where();
    ASSERT_EQ(SelectedRow(), kSeedRow);
    ASSERT_TRUE(SeedRowTo(c.seed)) << "the seed row never came to " << c.seed << ": " << Global(g::fileSeed);
    ASSERT_TRUE(DownTo(kExplorerRow)) << "the options page has no explorer row" << Where();
    MenuTap(kEnter);
    EXPECT_EQ(Global(g::option_Randomizer_Explorer), 1) << "the explorer row did not turn explorer on";
    EXPECT_EQ(Global(g::option_Randomizer_Order_Stages), 0);
    EXPECT_EQ(Global(g::option_Randomizer_Order_Bonuses), 0);
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    EXPECT_EQ(Global(g::fileSeed), c.seed);

    // The intro and its goal, then on to the first stage's marker.
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker";
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the intro's marker did not enter the intro" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oGoal_Spring) && Global(g::frameCount_Room) > 16; }, kRoomChangeFrames)) << Where();
    ASSERT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != a::s61; }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal did not lead to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    Press(kRight);
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames * 2)) << "the token never stopped" << Where();
    Press(kEnter);
    ASSERT_TRUE(Until([&] { return G().Room() != a::w1 && Exists(a::kPlayerOne) && Global(g::frameCount_Room) > 16; },
                      kRoomChangeFrames))
        << "the marker entered no stage" << Where();
    ASSERT_EQ(G().Room(), c.stage) << "the marker did not lead to the stage of the explorer's order";

    // The stage's bonus warps, as the explorer's list sent them.
    std::vector<Val> warps;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp)))); k < n; ++k)
        warps.push_back(F().Call(fn::instance_find, Obj(a::oBonus_Warp), k));
    ASSERT_FALSE(warps.empty()) << "the stage has no bonus warp";
    for (const Val& w : warps) {
        const Val target = F().Of(w)[target_Room];
        EXPECT_EQ(IsBonusRoom(target), !c.toStages) << "warp " << ToReal(w);
        if (c.toStages) {
            EXPECT_EQ(V(w, target_WarpBack), -4) << "a warp sent to a stage room kept its way back";
            EXPECT_EQ(V(w, nonBonus), 1);
        } else {
            EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, F().Of(w)[target_WarpBack])))
                << "a warp sent to a bonus room lost its way back";
            EXPECT_EQ(V(w, nonBonus), -1);
        }
    }
    if (!c.toStages) return;
    EXPECT_EQ(Global(g::returnEvent), -4);

    // The nearest warp taken, into the stage room it was sent to.
    const Val player = First(a::kPlayerOne);
    Val warp = warps.front();
    for (const Val& w : warps) {
        if (std::abs(V(w, x) - V(player, x)) < std::abs(V(warp, x) - V(player, x))) warp = w;
    }
    const int32_t to = int32_t(ToReal(F().Call(fn::real, F().Of(warp)[target_Room])));
    const size_t flushes = Flushes();
    ASSERT_EQ(OnTo(warp, [&] { return IsTrue(F().global[g::player_Warping]); }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(to, kRoomChangeFrames)) << "the warp did not lead into the stage room it was sent to" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && Global(g::frameCount_Room) > 40; }, kRoomChangeFrames)) << Where();
    EXPECT_FALSE(IsTrue(F().global[g::isBonus])) << "the stage room was entered as a bonus";
    EXPECT_FALSE(Exists(a::oGUI_Bonus_Countdown)) << "the stage room counts down as a bonus";
    EXPECT_GT(Flushes(), flushes) << "the textures were not flushed for the stage room";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExplorerSeed, ::testing::ValuesIn(kSeeds),
                         [](const ::testing::TestParamInfo<Seed>& info) { return std::string(info.param.name); });

}  // namespace
