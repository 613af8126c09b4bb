// A randomizer game started as a player starts one: the title's prompt,
// menu and lift, the walk along the file strip into the first randomizer
// card (a new game in file 9), whose options page opens, and the first map.
// In each room the randomizer's pass puts the collectibles, enemies, warps,
// checkpoints and goal on the marked ground of the room's placement layer
// and records their spots in its grid: the intro, whose goal is taken on its
// new spot; the stage that the shuffled stage order puts behind the first
// stage's marker, restarted from the pause menu on the same spots, and the
// bonus warp taken there. Saved and resumed by the
// same card, the file keeps its seed, its order and the stage's layout. The
// options page's seed row steps and wraps, and the file starts on the seed
// set; a seed under ten shows in four digits on its row and on the pause
// menu. A shuffled stage skipped with the assist counts its secret exit. A minigame won with its bonus marks one of its enemies in a stage
// entered afterwards as the chosen one. With the collectibles and warps kept
// in place, the warp-back marker leaves the coins at its return spot.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
namespace fs = std::filesystem;
using kwl::Val;

// Nothing here reads pixels: the frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kRight = 39, kDown = 40, kEnter = 13;
// The first randomizer card's save file, and its file name in the save area.
constexpr double kRandomizerFile = 9;
const char* const kRandomizerSave = "Save10.save";
// The randomizer options page: its seed row and its start row.
constexpr double kSeedRow = 110;
constexpr double kStartRow = 91;
constexpr int kRoomChangeFrames = 600;
constexpr int kRestFrames = 240;
constexpr int kMenuFrames = 60;
// The frames the seed row's left may be held for until the seed wraps (from
// 9999 it takes about 320).
constexpr int kSeedHoldFrames = 600;
constexpr int kWalkFrames = 1500;
// The top of the stand-in floor of a stage.
constexpr double kFloorTop = 608;
// The frame of a room on which the stage manager runs the randomizer's pass.
constexpr double kPassFrame = 15;

class RandomizerGame : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }

    // A new game started and taken to the first randomizer card, a new file
    // whose options page opens; empty once the page takes input, else the
    // step that did not come.
    std::string OnANewFilesOptions() {
        Start();
        if (::testing::Test::HasFatalFailure()) return "the game did not start";
        const std::string card = IntoTheCardOf(kRandomizerFile);
        if (!card.empty()) return card;
        if (!Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames)) {
            return "the new randomizer file opened no options";
        }
        return "";
    }
    bool DownTo(double row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
        return SelectedRow() == row;
    }

    double Cell(const Val& grid, int column, size_t row) {
        return ToReal(F().Call(fn::ds_grid_get, grid, column, double(row)));
    }
    // Whether the room's placement layer marks the pixel.
    bool Marked(double px, double py) {
        const Val tilemap = F().Call(fn::layer_tilemap_get_id, F().Call(fn::layer_get_id, "Randomizer"_s));
        return IsTrue(F().Call(fn::tilemap_get_at_pixel, tilemap, px, py));
    }
    // The instances of the objects, in the order of their ids.
    std::vector<Val> Instances(std::initializer_list<int32_t> objects) {
        std::vector<Val> all;
        for (int32_t object : objects) {
            const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
            for (int k = 0; k < n; ++k) all.push_back(F().Call(fn::instance_find, Obj(object), k));
        }
        return all;
    }

    // The room the shuffled order puts at the place of room in the order
    // (the room itself where the order does not hold it).
    double ShuffledFrom(const kwl::GlobalAt& order, const kwl::GlobalAt& shuffled, int32_t room) {
        Val from = F().global[order];
        Val to = F().global[shuffled];
        const int n = int(ToReal(F().Call(fn::array_length, from)));
        for (int k = 0; k < n; ++k) {
            if (Eq(from[k][0.0], Rm(room))) return ToReal(F().Call(fn::real, to[k][0.0]));
        }
        return room;
    }

    // A room's randomizer pass, from the room's first frames: the spots of
    // the instances it may move before it, and of those of them still
    // there after it (a goal pole is made anew).
    using Spot = std::pair<double, double>;
    struct Pass {
        std::map<double, Spot> before, after;
    };
    Pass ThePass() {
        Pass pass;
        if (!Until([&] { return Global(g::frameCount_Room) >= 2; }, kRoomChangeFrames)) return pass;
        for (const Val& i : Instances({a::kStatues, a::oHeal, a::kPausedSprites, a::pCollectible, a::oGoal_Pole,
                                       a::pEnemy_1_Collision, a::kBonusWarp, a::kAlwaysActiveF, a::oCheckpoint})) {
            if (IsTrue(F().Of(i)[canRandomize])) pass.before[V(i, id)] = {V(i, x), V(i, y)};
        }
        if (!Until([&] { return Global(g::frameCount_Room) > kPassFrame; }, kRoomChangeFrames)) return pass;
        for (const auto& [id, spot] : pass.before) {
            if (IsTrue(F().Call(fn::instance_exists, id))) pass.after[id] = {V(id, x), V(id, y)};
        }
        return pass;
    }
    // The checks of one room's pass: every instance it may move stands on a
    // marked spot of the placement layer, and the placement grid holds that
    // spot; some have left their place in the room's data for it.
    void ExpectPlacedAndRecorded(const Pass& pass, const Val& grid, const char* room) {
        ASSERT_FALSE(pass.after.empty()) << room << ": nothing for the randomizer to place";
        int moved = 0;
        std::vector<Spot> rows;
        for (size_t r = 0; r < 1000 && rows.size() < pass.after.size() + 8; ++r) {
            rows.push_back({Cell(grid, 0, r), Cell(grid, 1, r)});
        }
        for (const auto& [id, spot] : pass.after) {
            const auto& [px, py] = spot;
            if (spot != pass.before.at(id)) ++moved;
            EXPECT_TRUE(Marked(px, py)) << room << ": instance " << id << " stands off the marked ground, at " << px
                                             << "," << py;
            EXPECT_NE(std::find(rows.begin(), rows.end(), spot), rows.end())
                << room << ": the grid does not hold the spot of instance " << id;
        }
        EXPECT_GT(moved, 0) << room << ": the randomizer moved nothing";
    }

    // The stage restarted from its pause menu, its restart answered yes, as a
    // player restarts it; empty once the stage takes input again.
    std::string RestartTheStage(int32_t stage) {
        constexpr int kEscape = 27;
        constexpr double kRestartRow = 101, kYesRow = 80;
        if (!Until([&] { return TakesInput(); }, kRestFrames)) return "the stage took no input";
        Press(kEscape);
        if (!Until([&] { return MenuTakesInput(); }, kMenuFrames)) return "the pause menu did not open";
        for (int k = 0; k < 12 && SelectedRow() != kRestartRow; ++k) MenuTap(kDown);
        if (SelectedRow() != kRestartRow) return "the pause menu has no restart row";
        MenuTap(kEnter);
        for (int k = 0; k < 3 && SelectedRow() != kYesRow; ++k) MenuTap(kRight);
        if (SelectedRow() != kYesRow) return "the restart asks no yes";
        MenuTap(kEnter);
        if (!Until([&] { return !Exists(a::oMenu) && G().Room() == stage && Global(g::frameCount_Room) < 2; },
                   kRoomChangeFrames)) {
            return "the stage did not restart";
        }
        return "";
    }


};

TEST_F(RandomizerGame, ARandomizerGameIsPlayedThroughItsShuffledStagesAndResumedWithItsLayouts) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    EXPECT_EQ(Global(g::mode_Randomizer), 1) << "the randomizer card did not turn randomizer mode on";
    // A new randomizer file opens its options page, with a seed of its own;
    // its start row carries on to the first map, which the new file is
    // saved on.
    ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames))
        << "the new randomizer file opened no options" << Where();
    EXPECT_EQ(SelectedRow(), kSeedRow) << "the options page is not the randomizer's";
    EXPECT_GE(Global(g::fileSeed), 1);
    EXPECT_LE(Global(g::fileSeed), 9999);
    ASSERT_TRUE(SeedRowTo(kWalkedSeed)) << "the seed row never came to the walked seed" << Where();
    const double seed = Global(g::fileSeed);
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    EXPECT_TRUE(fs::exists(m_folder + kRandomizerSave)) << "the new randomizer file was not saved";

    // The intro, from the marker the token rests on: its goal and its
    // checkpoint stand on marked ground, and the goal taken there leads
    // back to the map.
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    ASSERT_TRUE(OnMarkerTo(a::s61)) << "the token does not rest on the intro's marker";
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the intro's marker did not enter the intro" << Where();
    const Pass intro = ThePass();
    ExpectPlacedAndRecorded(intro, F().global[g::randomizer_Grid][0.0], "the intro");
    ASSERT_TRUE(Exists(a::oGoal_Pole) && Exists(a::oGoal_Spring)) << "the goal was not made again";
    const Val pole = First(a::oGoal_Pole);
    EXPECT_TRUE(Marked(V(pole, x), V(pole, y))) << "the goal pole stands off the marked ground";
    EXPECT_LT(V(pole, y), kFloorTop) << "the goal pole stands in the floor";
    EXPECT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(a::oGoal_Spring)))), 1) << "the old goal's spring was kept";
    ASSERT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != a::s61; }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal did not lead to the map" << Where();
    EXPECT_GE(StageClear(61), 1) << "the intro's clear was not recorded";

    // The path on, to the first stage's marker, which leads where the
    // shuffled stage order puts the first stage.
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    const double shuffled = ShuffledFrom(g::array_StageID, g::array_StageID_Shuffled, a::s1);
    Press(kRight);
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
    ASSERT_TRUE(OnMarkerTo(int32_t(shuffled))) << "the first stage's marker does not lead to the shuffled stage";
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(int32_t(shuffled), kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    const Pass stage = ThePass();
    ExpectPlacedAndRecorded(stage, F().global[g::randomizer_Grid][0.0], "the stage");

    // Restarted from the pause menu, the stage keeps its layout: its pass
    // puts everything back on the spots its grid recorded.
    ASSERT_EQ(RestartTheStage(int32_t(shuffled)), "") << Where();
    const Pass restarted = ThePass();
    EXPECT_EQ(restarted.after, stage.after) << "the restarted stage was laid out anew";

    // The nearest bonus warp, on its new spot, taken into a bonus room.
    const Val player = First(a::kPlayerOne);
    Val warp(-4.0);
    for (const Val& w : Instances({a::oBonus_Warp})) {
        if (!IsTrue(F().Call(fn::instance_exists, warp)) || std::abs(V(w, x) - V(player, x)) < std::abs(V(warp, x) - V(player, x))) {
            warp = w;
        }
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "the stage has no bonus warp" << Where();
    ASSERT_TRUE(stage.after.count(V(warp, id))) << "the bonus warp was not placed";
    ASSERT_EQ(OnTo(warp, [&] { return IsTrue(F().global[g::player_Warping]); }, kWalkFrames), "") << Where();
    ASSERT_TRUE(Until([&] { return G().Room() != int32_t(shuffled) && IsTrue(F().global[g::isBonus]); }, kRoomChangeFrames))
        << "the bonus warp did not lead into a bonus room" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");

    // Resumed by the same card, the file keeps its seed, its stage order and
    // the stage's layout.
    ASSERT_EQ(RestartOnItsSaves(), "");
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the saved randomizer file did not resume on the map" << Where();
    EXPECT_FALSE(Exists(a::oMenu)) << "the saved file opened the options of a new one";
    EXPECT_EQ(Global(g::fileSeed), seed) << "the resumed file has another seed";
    EXPECT_EQ(ShuffledFrom(g::array_StageID, g::array_StageID_Shuffled, a::s1), shuffled);
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    if (!OnMarkerTo(int32_t(shuffled))) {
        Press(kRight);
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames * 2)) << Where();
    }
    ASSERT_TRUE(OnMarkerTo(int32_t(shuffled))) << "the resumed map does not lead to the same stage";
    Press(kEnter);
    ASSERT_TRUE(InRoom(int32_t(shuffled), kRoomChangeFrames)) << Where();
    const Pass again = ThePass();
    EXPECT_EQ(again.after, stage.after) << "the resumed file laid the stage out anew";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a new randomizer file's options page the seed row takes the arrows.
// Right steps the seed by one. Held left, it steps on while held, ten times
// further every twenty steps, wraps below 0 round to 9999 and never leaves
// 0 to 9999. The start row saves the new file with the seed set.
TEST_F(RandomizerGame, TheSeedRowStepsWrapsAndStartsTheFileOnTheSeedSet) {
    ASSERT_EQ(OnANewFilesOptions(), "") << Where();
    ASSERT_EQ(SelectedRow(), kSeedRow) << "the options page is not the randomizer's";
    const double seed = Global(g::fileSeed);
    MenuTap(kRight);
    EXPECT_EQ(Global(g::fileSeed), seed >= 9999 ? 0 : seed + 1) << "right did not step the seed" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    double last = Global(g::fileSeed), longest = 0;
    bool wrapped = false;
    for (int n = 0; n < kSeedHoldFrames && !wrapped; ++n) {
        G().Frames(1);
        const double now = Global(g::fileSeed);
        EXPECT_GE(now, 0);
        EXPECT_LE(now, 9999);
        if (now > last) wrapped = true;
        if (now < last) longest = std::max(longest, last - now);
        last = now;
    }
    IO_OnKeyUp(kLeft, 0);
    G().Frames(2);
    EXPECT_TRUE(wrapped) << "the held seed never wrapped: " << seed << " to " << last << Where();
    EXPECT_GE(longest, 100) << "the held seed's steps did not grow" << Where();
    const double set = Global(g::fileSeed);
    ASSERT_EQ(SelectedRow(), kSeedRow);
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    EXPECT_EQ(Global(g::fileSeed), set);
    std::string saved;
    ASSERT_TRUE(Member(ReadFile(m_folder + kRandomizerSave), "game_Seed", saved)) << "the new file holds no seed";
    EXPECT_EQ(std::stod(saved), set) << "the file was saved with another seed";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A seed under ten set on the new randomizer file's seed row shows there in
// four digits; the file started on it, the map's pause menu writes the run's
// seed at its foot in four digits too.
TEST_F(RandomizerGame, ASeedUnderTenShowsInFourDigitsOnItsRowAndOnThePauseMenu) {
    constexpr int kEscape = 27;
    constexpr double kSmallSeed = 7;
    ASSERT_EQ(OnANewFilesOptions(), "") << Where();
    ASSERT_EQ(SelectedRow(), kSeedRow) << "the options page is not the randomizer's";
    ASSERT_TRUE(SeedRowTo(kSmallSeed)) << "the seed row never came to " << kSmallSeed << Where();
    G().Frames(2);
    const auto shows = [&](const std::string& text) {
        const std::vector<std::string> queued = QueuedTexts(First(a::oMenu));
        return std::find(queued.begin(), queued.end(), text) != queued.end();
    };
    EXPECT_TRUE(shows("0007")) << "the seed row does not show 0007";
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    Press(kEscape);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "the map's pause menu did not open";
    G().Frames(2);
    EXPECT_TRUE(shows("0007")) << "the pause menu does not write the seed as 0007";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In a randomizer game with its stages shuffled, the stage the first
// marker leads to skipped with the stage-skip assist (switched on from the
// pause menu's assists page) counts as cleared with its secret exit, and
// the run returns to the overworld it set out from.
TEST_F(RandomizerGame, AShuffledStageSkippedCountsItsSecretExitAndReturnsToTheOverworldItLeft) {
    constexpr int kEscape = 27;
    constexpr double kOptionsRow = 131, kGameplayPage = 190, kAssistsPage = 230, kStageSkipRow = 234, kSkipStageRow = 105,
                     kYesRow = 80;
    ASSERT_EQ(OnANewFilesOptions(), "") << Where();
    ASSERT_TRUE(SeedRowTo(kWalkedSeed)) << "the seed row never came to the walked seed" << Where();
    ASSERT_TRUE(DownTo(kStartRow)) << "the options page has no start row" << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the intro's marker did not enter the intro" << Where();
    // The pass makes the goal anew on its spot.
    ASSERT_TRUE(Until([&] { return Global(g::frameCount_Room) > kPassFrame; }, kRoomChangeFrames)) << Where();
    ASSERT_EQ(OnTo(First(a::oGoal_Spring), [&] { return G().Room() != a::s61; }, kWalkFrames), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal did not lead to the map" << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    const double shuffled = ShuffledFrom(g::array_StageID, g::array_StageID_Shuffled, a::s1);
    ASSERT_NE(shuffled, double(a::s1)) << "the seed leaves the first stage in its place";
    Press(kRight);
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames * 2)) << Where();
    ASSERT_TRUE(OnMarkerTo(int32_t(shuffled))) << "the first marker does not lead to the shuffled stage";
    Press(kEnter);
    ASSERT_TRUE(InRoom(int32_t(shuffled), kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();

    // The assist on, from the pause menu.
    const auto to = [&](double row) {
        for (int n = 0; n < 16 && SelectedRow() != row; ++n) MenuTap(kDown);
        return SelectedRow() == row;
    };
    Press(kEscape);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "the pause menu did not open";
    for (double row : {kOptionsRow, kGameplayPage, kAssistsPage, kStageSkipRow}) {
        ASSERT_TRUE(to(row)) << "no row " << row << Where();
        MenuTap(kEnter);
    }
    ASSERT_EQ(Global(g::option_Assist_StageSkip), 1) << "the assist did not switch on" << Where();
    for (int n = 0; n < 8 && Exists(a::oMenu); ++n) MenuTap(kEscape);
    ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kMenuFrames)) << "the menu stayed" << Where();

    // The skip.
    const double clear = ToReal(F().Call(convert_ToStageClearIndex, F().global[g::stageNumber]));
    const double returnTo = ToReal(F().global[g::overworldMode][6.0]);
    ASSERT_EQ(ToReal(F().global[g::array_StageClears][clear + 1]), 0) << "the secret exit was cleared before";
    Press(kEscape);
    ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << Where();
    ASSERT_TRUE(to(kSkipStageRow)) << "no skip row with the assist on" << Where();
    MenuTap(kEnter);
    for (int k = 0; k < 3 && SelectedRow() != kYesRow; ++k) MenuTap(kRight);
    ASSERT_EQ(SelectedRow(), kYesRow) << Where();
    MenuTap(kEnter);
    ASSERT_TRUE(Until([&] { return G().Room() != int32_t(shuffled) && !Exists(a::oMenu); }, kRoomChangeFrames))
        << "the skip did not leave the stage" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_StageClears][clear]), 1) << "the skipped stage is not counted cleared";
    EXPECT_EQ(ToReal(F().global[g::array_StageClears][clear + 1]), 1) << "its secret exit is not counted";
    EXPECT_EQ(ToReal(F().global[g::overworldMode][1.0]), returnTo) << "the run does not return to the overworld it left";
    ASSERT_TRUE(InRoom(int32_t(returnTo), kRoomChangeFrames)) << "the skip led to room " << G().Room() << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A minigame won with its bonus stores 5 as its row's progress, one won
// without it 4. Entering a stage that holds the minigame's own enemy kind,
// on a file holding such a win, the room's pass marks one enemy of that kind
// as the chosen one; on a file with the win but not the bonus, none. Of the
// first minigame's kind a jumper that stands still (no speed of its own, as
// stage 25b5's) is never chosen.
TEST_F(RandomizerGame, AMinigameWonWithItsBonusMarksOneOfItsEnemiesInTheStageAsTheChosenOne) {
    struct Case {
        int32_t stage;
        int row;
        int32_t kind;
        int chosenWhenWon;
    };
    for (const Case& c : {Case{a::s24, 2, a::kChosenDropperA, 1}, Case{a::s28b2, 3, a::kChosenJumperA, 1},
                          Case{a::s25b5, 0, a::kChosenJumperB, 0}}) {
        for (const char* progress : {"4", "5"}) {
            SCOPED_TRACE("stage " + std::to_string(c.stage) + ", row " + std::to_string(c.row) + " at " + progress);
            ASSERT_EQ(OnTheFirstMap(WithEntries(ProgressSave({61}, "0|-1", 1, 1), "arcade_Minigames",
                                                {{c.row, progress}})),
                      "")
                << Where();
            ASSERT_TRUE(G().Enter(c.stage)) << Where();
            G().Frames(60);
            ASSERT_EQ(G().Room(), c.stage) << Where();
            const std::vector<Val> kinds = All(c.kind);
            ASSERT_FALSE(kinds.empty()) << "the stage holds no enemy of the minigame's kind";
            int chosen = 0;
            for (const Val& each : kinds) chosen += IsTrue(F().Of(each)[minigame_ChosenOne]) ? 1 : 0;
            EXPECT_EQ(chosen, progress[0] == '5' ? c.chosenWhenWon : 0) << "of " << kinds.size() << Where();
            EXPECT_EQ(G().Errors(m_errors), "");
        }
    }
}

// A randomizer game of its own steered into a stage's bonus warps.
class RandomizerBonus : public gametest::BonusWarpJumps<gametest::OwnStagePlay> {};

// A new randomizer file whose options page keeps the collectibles and the
// warps where the rooms place them: stage 39, entered from the first map,
// keeps the coin and the coin cluster hovering at its second bonus warp's
// return spot. Into that bonus room by the warp and out again by the pause
// menu's exit: the players come back at the spot, and the warp-back marker
// that comes up there leaves both coins where they hover, as a randomizer
// game may lay coins on a return spot.
TEST_F(RandomizerBonus, TheWarpBackLeavesTheCoinsAtItsSpotInARandomizerGame) {
    constexpr double kCollectiblesRow = 116, kWarpsRow = 115, kExitBonusRow = 260;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheCardOf(kRandomizerFile), "") << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames))
        << "the new randomizer file opened no options" << Where();
    for (double row : {kCollectiblesRow, kWarpsRow, kStartRow}) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
        ASSERT_EQ(SelectedRow(), row) << "the options page has no row " << row << Where();
        MenuTap(kEnter);
    }
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the randomizer card did not lead to the first map" << Where();
    EXPECT_EQ(ToReal(F().global[g::mode_Randomizer]), 1);
    EXPECT_EQ(ToReal(F().global[g::option_Randomizer_Position_Collectibles]), 0) << "the collectibles still move";
    EXPECT_EQ(ToReal(F().global[g::option_Randomizer_Position_Warps]), 0) << "the warps still move";
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << "the map took no input" << Where();
    ASSERT_TRUE(G().Enter(a::s39)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kRestFrames)) << Where();
    ASSERT_TRUE(Exists(a::oCoin) && Exists(a::oCoin_Cluster)) << "the coins are not at the return spot";
    const Val coin = First(a::oCoin), cluster = First(a::oCoin_Cluster);
    const Val warp = Find(a::oBonus_Warp, [&](const Val& w) {
        const Val back = F().Of(w)[target_WarpBack];
        return IsTrue(F().Call(fn::instance_exists, back)) && std::abs(V(back, x) - V(coin, x)) < 24 &&
               std::abs(V(back, y) - V(coin, y)) < 24;
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "no warp returns to the coins' spot";
    const int32_t bonus = int32_t(ToReal(F().Call(fn::real, F().Of(warp)[target_Room])));
    ASSERT_TRUE(IntoTheWarp(warp, bonus).in) << "the jumps never took the player through the warp" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]) && TakesInput(); }, kRestFrames))
        << Where();
    ASSERT_TRUE(FromThePauseMenu(kExitBonusRow)) << "the bonus room's pause menu has no exit" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s39 && !IsTrue(F().global[g::isBonus]); }, kRoomChangeFrames))
        << "the bonus room did not lead back" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oBonus_Warpback); }, kRestFrames)) << "no warp-back marker came up";
    const Val marker = First(a::oBonus_Warpback);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, marker)); }, kRoomChangeFrames))
        << "the warp-back marker never ended" << Where();
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, coin))) << "the warp-back cleared the coin away";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, cluster))) << "the warp-back cleared the coin cluster away";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
