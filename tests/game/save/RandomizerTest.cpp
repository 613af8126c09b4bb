// The randomizer's run state, room orders, overworld return, placement grid
// and placement checks, run in the runner on the stand-in stage. Orders and
// spots for fixed seeds were worked out by hand from the generator (WELL512
// with its seeding step), the shuffle (8 x n swaps of two positions, each the
// next output modulo n) and the integer draw (two outputs, 63 bits, modulo
// n + 1), independently of the runner's code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "tests/game/StageFixture.h"
#include "tests/io/FileStateReset.h"

KWL_BUILTIN(ds_grid_get);
KWL_BUILTIN(layer_create);

namespace {

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// Object 21 has no events: a plain instance to place and measure.
constexpr int32_t kPlain = a::kBonusCondition_Coins;

class Randomizer : public Stage {
protected:
    template <class... A>
    Val On(const Val& inst, kwl::Script& script, A&&... args) {
        Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, static_cast<A&&>(args)...);
        return result;
    }
    kwl::Target Of(const Val& inst) { return frame->Of(inst); }
    Val Box(double px, double py, int32_t object = kPlain) {
        Val inst = Create(px, py, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // The room index a room reference names.
    static int32_t RoomOf(const Val& v) {
        EXPECT_EQ(Value_RefType(v.get()), uint32_t(REF_ROOM));
        return ToInt(v);
    }
    static const void* ArrayOf(const Val& v) { return v.get()->arr; }
    int32_t Length(const Val& v) { return ToInt(frame->Call(fn::array_length, v)); }
    // A run in randomizer mode with the seed and options given, saved to
    // slot 0 by the game's writer and loaded back by the game's loader, after
    // play left another seed and other orders behind. The loader's result.
    Val Load(const Val& seed, bool explorer, bool stages, bool bonuses) {
        if (!m_saveArea) {
            SaveArea_SetGameFile((m_root + "/data.win").c_str());
            iotest::SetSaveProject("RandomizerTest", false);
            EXPECT_FALSE(Save_GetPrePend().empty());
            mkdir(Save_GetPrePend().c_str(), 0777);
            m_saveArea = true;
        }
        global[g::_platform] = "PC"_s;
        global[g::targetPlatform] = 0;
        global[g::isBonus] = 0;
        global[g::saveFile] = 0;
        global[g::settingsLoaded] = 1;
        global[g::mode_Randomizer] = 1;
        global[g::stageType] = 0;
        global[g::fileSeed] = seed;
        global[g::option_Randomizer_Explorer] = explorer ? 1 : 0;
        global[g::option_Randomizer_Order_Stages] = stages ? 1 : 0;
        global[g::option_Randomizer_Order_Bonuses] = bonuses ? 1 : 0;
        global[g::option_Randomizer_Music] = 0;
        frame->Call(game_Save);
        global[g::fileSeed] = 5;
        global[g::option_Randomizer_Explorer] = explorer ? 0 : 1;
        global[g::option_Randomizer_Order_Stages] = stages ? 0 : 1;
        global[g::option_Randomizer_Order_Bonuses] = bonuses ? 0 : 1;
        frame->Call(fn::random_set_seed, 99);
        frame->Call(fn::array_shuffle_ext, global[g::array_StageID_Shuffled]);
        frame->Call(fn::array_shuffle_ext, global[g::array_BonusID_Shuffled]);
        frame->Call(fn::array_shuffle_ext, global[g::array_ExplorerID_Shuffled]);
        return frame->Call(game_Load, 0, 0);
    }
    bool m_saveArea = false;
    kwl::GlobalScope global;
};

// ---- options and seed ----

TEST_F(Randomizer, TheSeedDefaultsOnlyForUndefinedAndTheOptionsResetToTheirDefaults) {
    // As boot leaves them.
    EXPECT_EQ(ToReal(global[g::fileSeed]), 10000);
    EXPECT_EQ(ToReal(global[g::mode_Randomizer]), 0);
    EXPECT_EQ(ToReal(global[g::option_Randomizer_Explorer]), 0);

    EXPECT_EQ(ToReal(frame->Call(randomizer_SetSeed, 0)), 0);
    EXPECT_EQ(ToReal(global[g::fileSeed]), 0);
    EXPECT_EQ(ToReal(frame->Call(randomizer_SetSeed, 12.5)), 12.5);  // stored unchanged
    EXPECT_EQ(ToReal(frame->Call(randomizer_SetSeed, undefined)), 10000);
    frame->Call(randomizer_SetSeed, -3);
    EXPECT_EQ(ToReal(frame->Call(randomizer_SetSeed)), 10000);
    EXPECT_EQ(ToReal(global[g::fileSeed]), 10000);

    kwl::Global* options[] = {&g::option_Randomizer_Explorer,
                                 &g::option_Randomizer_Order_Bonuses,
                                 &g::option_Randomizer_Order_Stages,
                                 &g::option_Randomizer_Position_Collectibles,
                                 &g::option_Randomizer_Position_Enemies,
                                 &g::option_Randomizer_Position_Warps,
                                 &g::option_Randomizer_Music};
    for (kwl::Global* option : options) global[*option] = 7;
    global[g::fileSeed] = 321;
    global[g::mode_Randomizer] = 1;
    frame->Call(randomizer_DefaultOptions);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(ToReal(global[*options[k]]), k == 0 ? 0 : 1) << k;
    EXPECT_EQ(ToReal(global[g::fileSeed]), 321);
    EXPECT_EQ(ToReal(global[g::mode_Randomizer]), 1);
}

// ---- the order tables ----

TEST_F(Randomizer, BootBuildsTheThreeOrdersUnshuffledFromSharedRows) {
    Val stages = global[g::array_StageID];
    Val stagesCopy = global[g::array_StageID_Shuffled];
    Val bonuses = global[g::array_BonusID];
    Val bonusesCopy = global[g::array_BonusID_Shuffled];
    Val explorer = global[g::array_ExplorerID];
    Val explorerCopy = global[g::array_ExplorerID_Shuffled];
    ASSERT_EQ(Length(stages), 60);
    ASSERT_EQ(Length(stagesCopy), 60);
    ASSERT_EQ(Length(bonuses), 97);
    ASSERT_EQ(Length(bonusesCopy), 97);
    ASSERT_EQ(Length(explorer), 157);
    ASSERT_EQ(Length(explorerCopy), 157);
    std::set<int32_t> rooms;
    for (int k = 0; k < 60; ++k) {
        Val row = stages[k];
        ASSERT_EQ(Length(row), 2);
        EXPECT_EQ(ToReal(row[1]), -4);
        rooms.insert(RoomOf(row[0]));
        EXPECT_EQ(ArrayOf(stagesCopy[k]), ArrayOf(row)) << k;
        EXPECT_EQ(ArrayOf(explorer[k]), ArrayOf(row)) << k;
        EXPECT_EQ(ArrayOf(explorerCopy[k]), ArrayOf(row)) << k;
    }
    for (int k = 0; k < 97; ++k) {
        Val row = bonuses[k];
        ASSERT_EQ(Length(row), 2);
        Val condition = row[1];
        EXPECT_EQ(Value_RefType(condition.get()), uint32_t(REF_OBJECT));
        rooms.insert(RoomOf(row[0]));
        EXPECT_EQ(ArrayOf(bonusesCopy[k]), ArrayOf(row)) << k;
        EXPECT_EQ(ArrayOf(explorer[60 + k]), ArrayOf(row)) << k;
    }
    EXPECT_EQ(rooms.size(), 157u);  // no room twice, none in both tables
    // Rows the game's room and object tables pin down.
    EXPECT_EQ(RoomOf(stages[0][0]), a::s1);
    EXPECT_EQ(RoomOf(stages[56][0]), a::s57);
    EXPECT_EQ(RoomOf(stages[59][0]), a::s60);
    EXPECT_EQ(RoomOf(bonuses[0][0]), a::s1b1);
    EXPECT_EQ(RoomOf(bonuses[96][0]), a::s58b1);
    EXPECT_TRUE(Eq(bonuses[96][1], Obj(a::kBonusCondition_Default)));
    int puzzles = 0;
    for (int k = 0; k < 97; ++k) puzzles += Eq(bonuses[k][1], Obj(a::kBonusCondition_Puzzle)) ? 1 : 0;
    EXPECT_EQ(puzzles, 12);

    // Lookups: a room maps to itself and hands over its own condition; a
    // room of another table comes back unchanged and leaves condition alone.
    Val caller = Box(0, 0);
    Of(caller)[condition] = 99;
    EXPECT_EQ(RoomOf(On(caller, roomLookup, bonuses, bonusesCopy, Rm(a::s9b1))), a::s9b1);
    EXPECT_TRUE(Eq(Of(caller)[condition], Obj(a::kBonusCondition_Puzzle)));
    Of(caller)[condition] = 99;
    EXPECT_EQ(RoomOf(On(caller, roomLookup, bonuses, bonusesCopy, Rm(a::s5))), a::s5);
    EXPECT_EQ(ToReal(Of(caller)[condition]), 99);
    EXPECT_EQ(RoomOf(On(caller, roomLookup, stages, stagesCopy, Rm(a::m3))), a::m3);
    EXPECT_EQ(ToReal(Of(caller)[condition]), -4);
}

TEST_F(Randomizer, ARebuildMakesNewTablesAndLeavesTheCallersCounterPastTheEnd) {
    Val oldStages = global[g::array_StageID];
    Val oldBonuses = global[g::array_BonusID];
    Val caller = Box(0, 0);
    Of(caller)[i] = 1234;
    On(caller, randomizer_StageArray);
    EXPECT_EQ(ToReal(Of(caller)[i]), 60);
    On(caller, randomizer_BonusArray);
    EXPECT_EQ(ToReal(Of(caller)[i]), 97);
    EXPECT_NE(ArrayOf(global[g::array_StageID]), ArrayOf(oldStages));
    EXPECT_NE(ArrayOf(global[g::array_BonusID][0]), ArrayOf(oldBonuses[0]));
    EXPECT_EQ(Length(oldStages), 60);
    EXPECT_EQ(RoomOf(oldStages[0][0]), a::s1);
    // The explorer order keeps the old rows until it is rebuilt.
    EXPECT_EQ(ArrayOf(global[g::array_ExplorerID][0]), ArrayOf(oldStages[0]));
    frame->Call(randomizer_ExplorerArray);
    EXPECT_EQ(ArrayOf(global[g::array_ExplorerID][0]), ArrayOf(global[g::array_StageID][0]));

    // A table that is not an array adds no rows.
    global[g::array_BonusID] = 0;
    frame->Call(randomizer_ExplorerArray);
    EXPECT_EQ(Length(global[g::array_ExplorerID]), 60);
    EXPECT_EQ(Length(global[g::array_ExplorerID_Shuffled]), 60);
}

// A seed, the options, and the first rows of the shuffled copies that follow.
struct SeedCase {
    double seed;
    bool explorer, stages, bonuses;
    std::vector<int32_t> stageRooms;                 // first rows of the stage copy
    std::vector<std::pair<int32_t, int32_t>> bonus;  // first rows of the bonus copy: room, condition
    std::vector<int32_t> explorerRooms;              // first rows of the explorer copy
};

TEST_F(Randomizer, TheSameSeedAlwaysGivesTheSameOrders) {
    namespace c = game::assets;
    const SeedCase cases[] = {
        {1, false, true, true, {a::m5, a::s40, a::s3, a::s45x},
         {{a::s54b1, c::kBonusCondition_Enemies}, {a::s2b3, c::kBonusCondition_Coins}, {a::s55b1, c::kBonusCondition_Coins}},
         {a::s1, a::s2, a::s3}},
        {10000, false, true, true, {a::s48x, a::m4, a::s43, a::s39},
         {{a::s25b5, c::kBonusCondition_Enemies}, {a::s46b1, c::kBonusCondition_Coins}, {a::s25b2, c::kBonusCondition_Enemies}},
         {a::s1, a::s2, a::s3}},
        {4242, false, true, true, {a::s29, a::s56, a::s7, a::s15},
         {{a::s27b2, c::kBonusCondition_Default}, {a::s3b1, c::kBonusCondition_Default}, {a::s19b1, c::kBonusCondition_Coins}},
         {a::s1, a::s2, a::s3}},
        {9999, false, true, true, {a::s13, a::s25, a::s47x, a::s11},
         {{a::s1b2, c::kBonusCondition_Coins}, {a::s33b2, c::kBonusCondition_Default}, {a::s32b2, c::kBonusCondition_Coins}},
         {a::s1, a::s2, a::s3}},
        // Without the stage shuffle the bonus shuffle starts with the first draw.
        {4242, false, false, true, {a::s1, a::s2, a::s3, a::s4},
         {{a::s36b1, c::kBonusCondition_Coins}, {a::s5b3, c::kBonusCondition_Default}, {a::s1b3, c::kBonusCondition_Default}},
         {a::s1, a::s2, a::s3}},
        // Explorer mode shuffles its own copy first.
        {1, true, false, false, {a::s18, a::s37},
         {{a::s58b1, c::kBonusCondition_Default}, {a::s10b2, c::kBonusCondition_Coins}},
         {a::s44, a::s20, a::s30}},
    };
    for (const SeedCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << t.seed << (t.explorer ? " explorer" : "") << (t.stages ? " stages" : ""));
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(ToReal(Load(t.seed, t.explorer, t.stages, t.bonuses)), 1);
            EXPECT_EQ(ToReal(global[g::fileSeed]), t.seed);
            // Explorer mode leaves the two order options off.
            EXPECT_EQ(IsTrue(global[g::option_Randomizer_Order_Stages]), t.stages && !t.explorer);
            EXPECT_EQ(IsTrue(global[g::option_Randomizer_Order_Bonuses]), t.bonuses && !t.explorer);
            Val stages = global[g::array_StageID_Shuffled];
            Val bonuses = global[g::array_BonusID_Shuffled];
            Val explorer = global[g::array_ExplorerID_Shuffled];
            for (size_t k = 0; k < t.stageRooms.size(); ++k) {
                EXPECT_EQ(RoomOf(stages[int(k)][0]), t.stageRooms[k]) << k;
                EXPECT_EQ(ToReal(stages[int(k)][1]), -4);
            }
            for (size_t k = 0; k < t.bonus.size(); ++k) {
                EXPECT_EQ(RoomOf(bonuses[int(k)][0]), t.bonus[k].first) << k;
                EXPECT_TRUE(Eq(bonuses[int(k)][1], Obj(t.bonus[k].second))) << k;
            }
            for (size_t k = 0; k < t.explorerRooms.size(); ++k) {
                EXPECT_EQ(RoomOf(explorer[int(k)][0]), t.explorerRooms[k]) << k;
            }
        }
        // The fixed order stays, and each copy holds every row of it once.
        EXPECT_EQ(RoomOf(global[g::array_StageID][0][0]), a::s1);
        EXPECT_EQ(RoomOf(global[g::array_BonusID][0][0]), a::s1b1);
        std::set<const void*> rows;
        for (int k = 0; k < 97; ++k) rows.insert(ArrayOf(global[g::array_BonusID][k]));
        for (int k = 0; k < 97; ++k) EXPECT_EQ(rows.count(ArrayOf(global[g::array_BonusID_Shuffled][k])), 1u);
    }

    // A seed that is a text loads with a message naming it, as the blank
    // slot's 0, which gives the orders of seed 0.
    console.text.clear();
    EXPECT_EQ(ToReal(Load("LUCKY"_s, false, true, false)), 2);
    EXPECT_NE(console.text.find("the randomizer seed \"LUCKY\" is not a number"), std::string::npos) << console.text;
    EXPECT_EQ(ToReal(global[g::fileSeed]), 0);
    Val seedZero = frame->Call(fn::array_create, 0);
    for (int k = 0; k < 60; ++k) frame->Call(fn::array_push, seedZero, global[g::array_StageID_Shuffled][k][0]);
    EXPECT_EQ(ToReal(Load(0, false, true, false)), 1);
    for (int k = 0; k < 60; ++k) EXPECT_TRUE(Eq(global[g::array_StageID_Shuffled][k][0], seedZero[k])) << k;

    // A lookup hands over the replacement room's own condition: with seed 1
    // the first bonus room is played as s54b1, with that room's condition.
    EXPECT_EQ(ToReal(Load(1, false, true, true)), 1);
    Val caller = Box(0, 0);
    EXPECT_EQ(RoomOf(On(caller, roomLookup, global[g::array_BonusID], global[g::array_BonusID_Shuffled], Rm(a::s1b1))), a::s54b1);
    EXPECT_TRUE(Eq(Of(caller)[condition], Obj(a::kBonusCondition_Enemies)));
}

// ---- the overworld return ----

TEST_F(Randomizer, AStageRoomReturnsToTheOverworldOfItsOwnWorld) {
    global[g::overworldMode][1] = Rm(a::w5);
    const std::pair<int32_t, int32_t> worlds[] = {
        {a::s1, a::w1},  {a::s61, a::w1}, {a::s10, a::w2},  {a::s19, a::w2}, {a::s26, a::w3}, {a::s35, a::w4},
        {a::s42, a::w5}, {a::s43, a::w6}, {a::s44, a::w6},  {a::s45x, a::w7}, {a::s49x, a::w7}, {a::s50, a::w8},
        {a::s60, a::w8},
    };
    for (const auto& [room, overworld] : worlds) {
        EXPECT_EQ(RoomOf(frame->Call(randomizer_GetOverworld, Rm(room))), overworld) << room;
    }
    // Rooms of no world, a number and no argument give the current return.
    for (int32_t room : {a::m1, a::m2, a::m3, a::m4, a::m5, a::s1b1, a::w1}) {
        EXPECT_EQ(RoomOf(frame->Call(randomizer_GetOverworld, Rm(room))), a::w5) << room;
    }
    EXPECT_EQ(RoomOf(frame->Call(randomizer_GetOverworld, double(a::s1) + 1000)), a::w5);
    EXPECT_EQ(RoomOf(frame->Call(randomizer_GetOverworld)), a::w5);
}

// ---- the placement grid ----

TEST_F(Randomizer, TheGridRecordsSpotsByRowAndAClearMarksOnlyTheFirstCell) {
    auto cell = [&](int grid, double column, double row) {
        return ToReal(frame->Call(ds_grid_get, global[g::randomizer_Grid][grid], column, row));
    };
    auto fill = [&](double value) {
        for (int grid = 0; grid < 2; ++grid) {
            for (int row : {0, 1, 5}) {
                for (int column : {0, 1}) frame->Call(fn::ds_grid_set, global[g::randomizer_Grid][grid], column, row, value);
            }
        }
    };
    // With no argument and with -1 both grids; with 1 only that one.
    for (int form = 0; form < 3; ++form) {
        fill(7);
        if (form == 0) frame->Call(randomizer_ClearGrid);
        if (form == 1) frame->Call(randomizer_ClearGrid, -1);
        if (form == 2) frame->Call(randomizer_ClearGrid, 1);
        EXPECT_EQ(cell(0, 0, 0), form == 2 ? 7 : -9999) << form;
        EXPECT_EQ(cell(1, 0, 0), -9999) << form;
        for (int grid = 0; grid < 2; ++grid) {
            EXPECT_EQ(cell(grid, 1, 0), 7);
            EXPECT_EQ(cell(grid, 0, 1), 7);
            EXPECT_EQ(cell(grid, 1, 5), 7);
        }
    }

    // Recording takes the instance out of later shuffling; restoring moves
    // another instance there and leaves its flag alone.
    frame->Call(randomizer_ClearGrid);
    Val first = Box(120, 340);
    Of(first)[canRandomize] = 1;
    EXPECT_EQ(ToReal(On(first, randomizer_SetGrid, 0, 0)), 1);
    EXPECT_EQ(cell(0, 0, 0), 120);
    EXPECT_EQ(cell(0, 1, 0), 340);
    EXPECT_EQ(ToReal(Of(first)[canRandomize]), 0);
    EXPECT_EQ(cell(1, 0, 0), -9999);  // the other grid is untouched
    Val second = Box(5, 5);
    Of(second)[canRandomize] = 1;
    EXPECT_EQ(ToReal(On(second, randomizer_SetCoordinates, 0, 0)), 1);
    EXPECT_EQ(ToReal(Of(second)[x]), 120);
    EXPECT_EQ(ToReal(Of(second)[y]), 340);
    EXPECT_EQ(ToReal(Of(second)[canRandomize]), 1);

    // A fractional row addresses the row below it; the next row keeps the fraction.
    Of(first)[x] = 44;
    Of(first)[y] = 55;
    EXPECT_EQ(ToReal(On(first, randomizer_SetGrid, 1, 2.5)), 3.5);
    EXPECT_EQ(cell(1, 0, 2), 44);
    EXPECT_EQ(cell(1, 1, 2), 55);
    // A row never written since boot puts the instance at the room's corner.
    EXPECT_EQ(ToReal(On(second, randomizer_SetCoordinates, 1, 900)), 901);
    EXPECT_EQ(ToReal(Of(second)[x]), 0);
    EXPECT_EQ(ToReal(Of(second)[y]), 0);
}

std::vector<std::string> g_reports;

// The routines reach the cells through the grids' direct entries, not the
// registry rows: with the runner's checks on, a grid that is gone is the
// direct entry's runtime error (the rows would name their argument); in
// release mode the direct writes are silent, where the rows still report.
TEST_F(Randomizer, TheGridRoutinesReachTheCellsThroughTheDirectGridEntries) {
    Val kept = global[g::randomizer_Grid][0];
    global[g::randomizer_Grid][0] = 999;  // a grid id that names no grid
    Val inst = Box(10, 20);
    g_reports.clear();
    Error_SetReportHandler([](const char* text) { g_reports.emplace_back(text); });
    frame->Call(randomizer_ClearGrid, 0);
    On(inst, randomizer_SetGrid, 0, 0);
    On(inst, randomizer_SetCoordinates, 0, 0);
    const size_t checked = g_reports.size();
    frame->Call(fn::kwl_release_mode, 1);
    frame->Call(randomizer_ClearGrid, 0);
    On(inst, randomizer_SetGrid, 0, 0);
    frame->Call(fn::kwl_release_mode, 0);
    Error_SetReportHandler(nullptr);
    global[g::randomizer_Grid][0] = kept;
    m_errors = Error_ReportCount();

    // One write of ClearGrid, two of SetGrid and two reads of SetCoordinates
    // (whose undefined cells are then refused by x and y themselves).
    int direct = 0;
    for (size_t i = 0; i < checked; ++i) {
        direct += g_reports[i] == "Data structure with index does not exist.";
        EXPECT_EQ(g_reports[i].find("invalid reference"), std::string::npos) << g_reports[i];
    }
    EXPECT_EQ(direct, 5);
    EXPECT_EQ(g_reports.size(), checked) << g_reports.back();
}

// ---- the placement checks ----

// The placement tilemap's cells as the checks read them: the tile reader is
// swapped for one that answers from the test's marks (cells of 16 pixels),
// so a room needs no tile set.
struct Marks {
    bool all = false;       // every cell marked
    bool outside = false;   // every pixel reads as outside the tilemap
    std::set<std::pair<int, int>> cells;
};
Marks* g_marks = nullptr;
constexpr int kCell = 16;

void ReadMark(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const std::pair<int, int> at{int(Value_ToReal(&args[1])) / kCell, int(Value_ToReal(&args[2])) / kCell};
    double data = g_marks->all || g_marks->cells.count(at) != 0 ? 1 : 0;
    if (g_marks->outside) data = -1;
    Value_InitReal(result, data);
}

class Placement : public Randomizer {
protected:
    void SetUp() override {
        Randomizer::SetUp();
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName("tilemap_get_at_pixel", &id));
        Builtin_GetEntry(id, nullptr, &m_saved, nullptr);
        Builtin_Rebind("tilemap_get_at_pixel", ReadMark);
        g_marks = &marks;
    }
    void TearDown() override {
        Builtin_Rebind("tilemap_get_at_pixel", m_saved);
        g_marks = nullptr;
        Randomizer::TearDown();
    }
    void Mark(double px, double py) { marks.cells.insert({int(px) / kCell, int(py) / kCell}); }
    Marks marks;
    BuiltinRoutine m_saved = nullptr;
};

// With seed 7 in a 1280 x 720 room the first three candidates are
// (581, 281), (658, 690) and (983, 521).
TEST_F(Placement, PositionTakesTheFirstMarkedSpotClearOfSolidsAndGivesUpAtTheLimit) {
    struct Case {
        const char* what;
        bool allMarked;
        bool markThird;
        bool solidOnFirst;
        Val limit;
        double result, px, py;
    };
    const Case cases[] = {
        {"first candidate accepted", true, false, false, undefined, 0, 581, 281},
        {"third candidate, two counted", false, true, false, undefined, 2, 983, 521},
        {"solid on the first: dropped, the next is the first counted", true, false, true, undefined, 1, 658, 690},
        {"limit 0: gives up on the next draw", false, true, false, 0, 0, 400, 300},
        {"limit 1: the second counted draw ends it", false, true, false, 1, 1, 400, 300},
        {"nothing marked", false, false, false, undefined, 100, 400, 300},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        marks = Marks();
        marks.all = t.allMarked;
        if (t.markThird) Mark(983, 521);
        Val solid;
        if (t.solidOnFirst) solid = Box(575, 275, a::pCollision_Solid);
        Val self = Box(400, 300);
        frame->Call(fn::random_set_seed, 7);
        Val result = IsUndefined(t.limit) ? On(self, randomizer_Position, 0) : On(self, randomizer_Position, 0, t.limit);
        EXPECT_EQ(ToReal(result), t.result);
        EXPECT_EQ(ToReal(Of(self)[x]), t.px);
        EXPECT_EQ(ToReal(Of(self)[y]), t.py);
        frame->Call(fn::instance_destroy, self);
        if (t.solidOnFirst) frame->Call(fn::instance_destroy, solid);
    }
    // A pixel outside the tilemap reads as a tile.
    marks = Marks();
    marks.outside = true;
    Val self = Box(400, 300);
    frame->Call(fn::random_set_seed, 7);
    EXPECT_EQ(ToReal(On(self, randomizer_Position, 0)), 0);
    EXPECT_EQ(ToReal(Of(self)[x]), 581);
}

// Draws on a marked cell that touches a solid are not counted, but the limit
// bounds them too: a search where every marked cell is covered ends on the
// draw after limit of them, so the room pass's 1000 tries an instance stay
// cheap. Each draw takes two integers from the generator, whose next output
// tells how many were taken.
TEST_F(Placement, ASpotWhereEveryMarkedCellTouchesASolidEndsTheSearchNearTheLimit) {
    marks.all = true;
    Val solid = Box(0, 0, a::pCollision_Solid);
    Of(solid)[image_xscale] = 1280 / 16.0;
    Of(solid)[image_yscale] = 720 / 16.0;
    auto nextAfter = [&](int integers) {
        frame->Call(fn::random_set_seed, 7);
        for (int n = 0; n < integers; ++n) frame->Call(fn::irandom, 1);
        return ToReal(frame->Call(fn::irandom, 1000000));
    };
    struct Case {
        Val limit;
        int draws;
    };
    for (const Case& t : {Case{undefined, 101}, Case{5, 6}, Case{0, 2}}) {
        SCOPED_TRACE(testing::Message() << t.draws << " draws");
        Val self = Box(400, 300);
        frame->Call(fn::random_set_seed, 7);
        Val result = IsUndefined(t.limit) ? On(self, randomizer_Position, 0) : On(self, randomizer_Position, 0, t.limit);
        const double next = ToReal(frame->Call(fn::irandom, 1000000));
        EXPECT_EQ(ToReal(result), 0);
        EXPECT_EQ(ToReal(Of(self)[x]), 400);
        EXPECT_EQ(ToReal(Of(self)[y]), 300);
        EXPECT_EQ(next, nextAfter(2 * t.draws));
        EXPECT_NE(next, nextAfter(2 * t.draws + 2));
        frame->Call(fn::instance_destroy, self);
    }
}

TEST_F(Placement, GroundIsFoundFromAboveSelfDownToTheDepth) {
    struct Case {
        const char* what;
        double selfY;
        double groundY;  // -1: no ground
        Val depth;
        double result;
    };
    const Case cases[] = {
        {"ground 20 above the box's top", 100, 80, undefined, 1},
        {"ground 35 below, default depth", 100, 135, undefined, 1},
        {"ground 35 below, depth 20", 100, 135, 20, 0},
        {"nothing near", 100, -1, undefined, 0},
        {"depth -10 makes no probe", 100, 100, -10, 0},
        {"a probe at the room's bottom is still inside", 700, -1, 30, 0},
        {"a probe below the room", 700, -1, 40, -1},
        {"ground beats the bottom on the same probe", 700, 740, 40, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Val ground;
        if (t.groundY >= 0) ground = Box(100, t.groundY, a::pCollision);
        Val self = Box(100, t.selfY);
        Val result = IsUndefined(t.depth) ? On(self, randomizer_GroundCheck) : On(self, randomizer_GroundCheck, t.depth);
        EXPECT_EQ(ToReal(result), t.result);
        frame->Call(fn::instance_destroy, self);
        if (t.groundY >= 0) frame->Call(fn::instance_destroy, ground);
    }
}

TEST_F(Placement, DistanceIsTestedAgainstTheBand) {
    // Self's box spans x 100 to 116; the other box starts at otherX.
    struct Case {
        double otherX;  // -1: none
        Val minimum, maximum;
        bool result;
    };
    const Case cases[] = {
        {110, undefined, undefined, true},   // overlapping: distance 0
        {156, undefined, undefined, true},   // exactly 40
        {156.5, undefined, undefined, false},
        {156.5, 0, 60, true},
        {110, 10, undefined, false},         // below the minimum
        {-1, undefined, undefined, false},   // none: 1000000
        {-1, 0, 2000000, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.otherX);
        Val other;
        if (t.otherX >= 0) other = Box(t.otherX, 100, a::kHazard);
        Val self = Box(100, 100);
        Val object = Obj(a::kHazard);
        Val result = IsUndefined(t.minimum) ? On(self, randomizer_DistanceCheck, object)
                     : IsUndefined(t.maximum) ? On(self, randomizer_DistanceCheck, object, t.minimum)
                                              : On(self, randomizer_DistanceCheck, object, t.minimum, t.maximum);
        EXPECT_EQ(IsTrue(result), t.result);
        frame->Call(fn::instance_destroy, self);
        if (t.otherX >= 0) frame->Call(fn::instance_destroy, other);
    }
}

// ---- the room pass ----

TEST_F(Randomizer, EveryPassPicksTheChosenOnesUnderAFixedSeedAndMakesTheFormations) {
    global[g::mode_Randomizer] = 0;
    global[g::fileSeed] = 4242;  // not used outside a randomizer run
    global[g::array_Minigame][2][0] = 5;
    global[g::array_Minigame][3][0] = 4;
    Val dropperA = Box(10, 10, a::kChosenDropperA);
    Val dropperB = Box(50, 10, a::kChosenDropperA);
    Val jumper = Box(90, 10, a::kChosenJumperA);  // its minigame's row is at 4: nobody is chosen
    for (const Val* inst : {&dropperA, &dropperB, &jumper}) Of(*inst)[minigame_ChosenOne] = 0;
    // Markers are handled in id order, whatever their kind: the quarter
    // circle, made first, makes its coins first.
    Val quarter = Create(100, 200, a::oCoinSpawner_QuarterCircle);
    Of(quarter)[xDir] = -1;
    Of(quarter)[yDir] = 1;
    Val semi = Create(100, 200, a::oCoinSpawner_SemiCircle);
    Of(semi)[xDir] = 1;
    Of(semi)[yDir] = -1;
    Val removed = Create(0, 0, a::kShuffleRemoved);
    std::set<double> before;
    for (auto coin : frame->With(Obj(a::oCoin))) before.insert(ToReal(frame->self[id]));

    frame->Call(randomizer_Shuffle);

    // With 42069 the draw over two candidates gives the first that `with` visits.
    Val firstVisited;
    for (auto each : frame->With(Obj(a::kChosenDropperA))) {
        firstVisited = frame->self[id];
        break;
    }
    const bool aFirst = Eq(firstVisited, dropperA);
    EXPECT_EQ(Eq(Of(dropperA)[minigame_ChosenOne], 1), aFirst);
    EXPECT_EQ(Eq(Of(dropperB)[minigame_ChosenOne], 1), !aFirst);
    EXPECT_FALSE(Eq(Of(jumper)[minigame_ChosenOne], 1));
    // Only that one draw was made: the next one continues the fixed sequence.
    EXPECT_EQ(ToReal(frame->Call(fn::irandom, 1000)), 846);

    std::map<double, std::pair<double, double>> byId;
    for (auto coin : frame->With(Obj(a::oCoin))) {
        const double coinId = ToReal(frame->self[id]);
        if (before.count(coinId) == 0) byId[coinId] = {ToReal(frame->self[x]), ToReal(frame->self[y])};
    }
    std::vector<std::pair<double, double>> made;
    for (const auto& [coinId, spot] : byId) made.push_back(spot);
    const std::vector<std::pair<double, double>> expected = {
        {95, 253},  {90, 228},  {70, 208},  {45, 203},                                       // the quarter
        {105, 143}, {115, 163}, {135, 183}, {160, 193}, {185, 183}, {205, 163}, {215, 143},  // the semicircle
    };
    EXPECT_EQ(made, expected);
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, semi)));
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, quarter)));
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, removed)));
}

// With seed 4242 the first candidates are (607, 438) and (881, 644).
TEST_F(Placement, ARandomizerPassRecordsItsLayoutAndARevisitRestoresIt) {
    global[g::mode_Randomizer] = 1;
    global[g::fileSeed] = 4242;
    global[g::isBonus] = 0;
    global[g::array_Events][0] = 1;
    Val removed = Create(0, 0, a::kShuffleRemoved);
    // Without a placement layer the pass stops before its placements and removals.
    frame->Call(randomizer_Shuffle, 1, 0, 0);
    EXPECT_EQ(ToReal(global[g::array_Events][0]), 2);
    EXPECT_TRUE(IsTrue(frame->Call(fn::instance_exists, removed)));

    frame->Call(layer_create, 0, "Randomizer"_s);
    marks.all = true;
    frame->Call(randomizer_ClearGrid);
    frame->Call(fn::ds_grid_set, global[g::randomizer_Grid][1], 0, 0, 5);
    global[g::timer_DeactivationWave] = 0;
    global[g::array_Events][0] = 3;
    Val first = Box(100, 100, a::kBonusWarp);
    Val second = Box(200, 100, a::kBonusWarp);
    Val kept = Box(300, 100, a::kBonusWarp);
    Of(first)[canRandomize] = 1;
    Of(second)[canRandomize] = 1;
    Of(kept)[canRandomize] = 0;
    frame->Call(randomizer_Shuffle, 1, 0, 0);
    EXPECT_EQ(ToReal(global[g::array_Events][0]), 3);
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, removed)));
    EXPECT_EQ(ToReal(Of(first)[x]), 607);
    EXPECT_EQ(ToReal(Of(first)[y]), 438);
    EXPECT_EQ(ToReal(Of(second)[x]), 881);
    EXPECT_EQ(ToReal(Of(second)[y]), 644);
    EXPECT_EQ(ToReal(Of(kept)[x]), 300);
    EXPECT_EQ(ToReal(Of(first)[canRandomize]), 0);
    EXPECT_EQ(ToReal(global[g::timer_DeactivationWave]), 1);
    auto cell = [&](int grid, int column, int row) {
        return ToReal(frame->Call(ds_grid_get, global[g::randomizer_Grid][grid], column, row));
    };
    EXPECT_EQ(cell(0, 0, 1), 881);
    EXPECT_EQ(cell(1, 0, 0), -9999);  // an ordinary room empties the bonus grid

    // A revisit draws nothing and puts each instance back, row by row.
    global[g::timer_DeactivationWave] = 0;
    for (const Val* warp : {&first, &second}) {
        Of(*warp)[x] = 10;
        Of(*warp)[y] = 10;
        Of(*warp)[canRandomize] = 1;
    }
    frame->Call(randomizer_Shuffle, 1, 0, 0);
    EXPECT_EQ(ToReal(Of(first)[x]), 607);
    EXPECT_EQ(ToReal(Of(second)[y]), 644);
    EXPECT_EQ(ToReal(global[g::timer_DeactivationWave]), 0);
}

}  // namespace
