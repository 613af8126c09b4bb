// The moth's coin search in a randomizer game, played through the real
// start-up on a game of its own: a new randomizer file started from its
// card, then kept by the player with star coins to spend; a hint bought on
// the map leads into the hunted stage, where the stage's first search makes
// the moth at the coin and its second, after the randomizer has laid the
// stage out, finds that moth already there and takes it along.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kRight = 39, kDown = 40, kJump = 32, kEnter = 13;
// The first randomizer card's file, and its file name in the save area.
constexpr double kRandomizerFile = 9;
const char* const kRandomizerSave = "Save10.save";
// The randomizer options page's start row.
constexpr double kStartRow = 91;
// The seed the kept file is played on, so that its stages are shuffled the
// same way each run.
const char* const kSeed = "1234";
constexpr int kRoomChangeFrames = 600;
constexpr int kRestFrames = 240;
constexpr int kSettleFrames = 30;
constexpr int kMenuFrames = 60;
// Where the moth's fly point lies from the spot it is sent to.
constexpr double kHomeFromSpotX = 5, kHomeFromSpotY = 15;
// The stage manager's two coin searches, on these frames of the stage.
constexpr double kFirstSearch = 6, kSecondSearch = 29;

class GadgetRowsOwn : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool DownTo(double row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
        return SelectedRow() == row;
    }
    int Count(int32_t object) { return int(ToReal(F().Call(fn::instance_number, Obj(object)))); }
};

TEST_F(GadgetRowsOwn, InARandomizerGameTheSecondCoinSearchTakesTheMothAlreadyThere) {
    // A new randomizer file, from its card through its options page to the
    // first map, where it is saved.
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "the new file opened no options" << Where();
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    std::string save = ReadFile(m_folder + kRandomizerSave);
    ASSERT_FALSE(save.empty()) << "the new randomizer file was not saved";
    const bool ended = save.back() == '\0';
    if (ended) save.pop_back();
    // The file as its player keeps it after clearing the intro and the first
    // stage, some play time in, with star coins to spend, one character
    // playing; the game started again on the save area.
    const std::string kept =
        With(With(With(With(WithEntries(save, "stage_Clears", {{ClearIndex(61), "1"}, {ClearIndex(1), "1"}}),
                             "coins_Star", "500"),
                        "stage_Players", "0|-1|1|2"),
                   "game_Time", "4321"),
             "game_Seed", kSeed);
    std::ofstream(m_folder + kRandomizerSave, std::ios::binary) << (ended ? kept + '\0' : kept);
    ASSERT_EQ(RestartOnItsSaves(), "");
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the kept file did not resume on the first map" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::mode_Randomizer])) << "the kept file is not a randomizer game";

    // The hub's hint shop leads back to the map in moth-hut mode, the token
    // on the intro's marker, which offers no hint; on along the path, the
    // next marker's offer buys the hint for the first comet shard of the
    // stage the shuffled order puts there, which leads into that stage.
    ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    Press(kRight);
    ASSERT_TRUE(Until([&] { return !OnMarkerTo(a::s61) && Resting(); }, 2 * kRestFrames)) << "the token never moved on" << Where();
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    Press(kRight);
    Press(kJump);
    Press(kJump);
    ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "no hint was bought" << Where();
    const int32_t hunted = int32_t(ToReal(F().Call(fn::real, F().global[g::mothMode][1])));
    ASSERT_TRUE(Eq(F().global[g::mothMode][2], Obj(a::oCometShard))) << "the hint is not for a comet shard";
    const double number = ToReal(F().global[g::mothMode][3]);
    ASSERT_TRUE(Until([&] { return G().Room() == hunted; }, kRoomChangeFrames)) << "the hint did not lead into its stage" << Where();

    // The first search makes the moth and sends it to the coin where the
    // room placed it. The randomizer's pass then lays the stage out, moving
    // the coin; the second search finds the moth already there, makes no
    // other, and sends that one to the coin's new spot.
    auto frame = [&] { return ToReal(F().global[g::frameCount_Room]); };
    auto theCoin = [&] {
        for (const Val& each : All(a::oCometShard)) {
            if (V(each, coinNumber) == number) return each;
        }
        return Val(-4.0);
    };
    ASSERT_TRUE(Until([&] { return frame() > kFirstSearch; }, kSettleFrames)) << Where();
    ASSERT_EQ(Count(a::oVaduv), 1) << "the first search made no moth" << Where();
    const Val moth = First(a::oVaduv);
    const double made = V(moth, id);
    const Val shard = theCoin();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, shard))) << "the stage holds no such shard";
    const double placedX = V(shard, x), placedY = V(shard, y);
    EXPECT_EQ(V(moth, flyPointX_Start), placedX + kHomeFromSpotX) << "the moth was not sent to the coin";
    EXPECT_EQ(V(moth, flyPointY_Start), placedY + kHomeFromSpotY);
    ASSERT_TRUE(Until([&] { return frame() > kSecondSearch; }, 2 * kSettleFrames)) << Where();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, shard))) << "the shard went";
    EXPECT_TRUE(V(shard, x) != placedX || V(shard, y) != placedY) << "the randomizer left the shard where it was";
    EXPECT_EQ(Count(a::oVaduv), 1) << "the second search made another moth";
    EXPECT_EQ(V(First(a::oVaduv), id), made) << "the moth is not the one the first search made";
    EXPECT_EQ(V(moth, flyPointX_Start), V(shard, x) + kHomeFromSpotX) << "the moth was not sent to the coin's new spot";
    EXPECT_EQ(V(moth, flyPointY_Start), V(shard, y) + kHomeFromSpotY);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
