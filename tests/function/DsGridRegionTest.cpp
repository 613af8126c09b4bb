// Grid rectangles and disks: which cells an area holds, the updates, copies
// within and between grids, statistics with their warnings, and searches.
#include <gtest/gtest.h>

#include <math.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "runner/base/Console.h"
#include "tests/function/DsTestFixtures.h"

namespace {

using namespace dst;
using DsGridArea = DsFixture;
using Cells = std::set<std::pair<int, int>>;

// The cells an update over the area touches: set 1 on a zeroed grid.
template <typename Apply>
Cells Touched(int w, int h, Apply apply) {
    CDS_Grid g(w, h);
    RValue one = Real(1);
    apply(g, &one);
    Cells out;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (g.Cell(x, y)->real == 1) out.insert({x, y});
    return out;
}

TEST_F(DsGridArea, RectanglesAndDisksHoldTheCellsOfTheirRule) {
    auto rect = [](int x1, int y1, int x2, int y2) {
        return Touched(8, 8, [&](CDS_Grid& g, RValue* v) { g.ApplyRegion(DS_GRID_SET, x1, y1, x2, y2, v); });
    };
    auto disk = [](double xm, double ym, double r) {
        return Touched(4, 4, [&](CDS_Grid& g, RValue* v) { g.ApplyDisk(DS_GRID_SET, xm, ym, r, v); });
    };
    EXPECT_EQ(rect(5, 5, 2, 2), rect(2, 2, 5, 5));
    EXPECT_EQ(rect(2, 2, 5, 5).size(), 16u);
    EXPECT_EQ(rect(-3, 6, 1, 100), (Cells{{0, 6}, {0, 7}, {1, 6}, {1, 7}}));
    EXPECT_TRUE(rect(9, 9, 12, 12).empty());

    EXPECT_TRUE(disk(1.5, 1.5, 0).empty());
    EXPECT_EQ(disk(1, 1, 0), (Cells{{1, 1}}));
    EXPECT_EQ(disk(0, 0, 1), (Cells{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(disk(1, 1, 1e12).size(), 16u);  // a huge radius is clipped, not overflowed
    EXPECT_TRUE(disk(-50, -50, 2).empty());
    // A NaN centre or radius holds no cell (its box would clip to the grid).
    EXPECT_TRUE(disk(NAN, 1, 1).empty());
    EXPECT_TRUE(disk(1, NAN, 1).empty());
    EXPECT_TRUE(disk(1, 1, NAN).empty());
}

void Fill(CDS_Grid& g, std::initializer_list<RValue> column) {
    int y = 0;
    for (RValue v : column) {
        g.ApplyAt(0, DS_GRID_SET, 0, y++, &v);
        Value_Free(&v);
    }
}

TEST_F(DsGridArea, MaxAndMinWithMixedKinds) {
    CDS_Grid g(1, 3);
    Fill(g, {Real(1), Text("a"), Real(3)});
    {
        ConsoleCapture console;
        Owned max;
        g.GetMax(&max.v, 0, 0, 0, 2);
        EXPECT_EQ(max.Real(), 3);
        EXPECT_TRUE(console.Has("Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"));
    }
    {
        DsGrid_RebindBuiltins(false);
        ConsoleCapture console;
        Owned max;
        g.GetMax(&max.v, 0, 0, 0, 2);
        EXPECT_EQ(max.Real(), 3);
        EXPECT_TRUE(console.text.empty());
        DsGrid_RebindBuiltins(true);
    }
    Owned untouched(Text("kept"));
    g.GetMin(&untouched.v, 5, 5, 6, 6);  // no cells: the result stays
    EXPECT_EQ(untouched.Str(), "kept");
    // 1 against 'a' and 'a' against 3 both compare 1, so the least moves on
    // down the column: mixed kinds have no order, hence the warning.
    Owned min;
    g.GetMin(&min.v, 0, 0, 0, 2);
    EXPECT_EQ(min.Real(), 3);
}

// The bounds message and the mixed-kinds warnings are game output: they go to
// the output console (its "-output" file), not to the runner's log.
TEST_F(DsGridArea, GridMessagesGoToTheOutputConsole) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kw_grid_console_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string output = (dir / "output.log").string();
    const std::string debug = (dir / "debug.log").string();
    Console_SetLogFiles(output.c_str(), debug.c_str());
    CDS_Grid g(1, 2);
    Fill(g, {Real(1), Text("a")});
    RValue one = Real(1);
    g.ApplyAt(7, DS_GRID_SET, 5, 0, &one);
    Owned best;
    g.GetMin(&best.v, 0, 0, 0, 1);
    Console_SetLogFiles(nullptr, nullptr);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read(output), "Grid 7, index out of bounds writing [5,0] - size is [1,2]\n"
                            "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n");
    EXPECT_EQ(read(debug), "");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(DsGridArea, MeansAndSumsReadCellsTheirOwnWay) {
    CDS_Grid g(1, 3);
    Fill(g, {Real(2), Text("x"), Real(4)});
    Owned diskMean, diskSum, mean;
    g.GetDiskMean(&diskMean.v, 0, 1, 1);
    g.GetDiskSum(&diskSum.v, 0, 1, 1);
    EXPECT_EQ(diskMean.Real(), 3);
    EXPECT_EQ(diskSum.Real(), 6);
    EXPECT_TRUE(g_reports.empty());
    g.GetMean(&mean.v, 0, 0, 0, 2);
    EXPECT_TRUE(Reported("incorrect type (string) expecting a Number (ZBGR)"));
    EXPECT_EQ(mean.Real(), 2);  // 'x' counts as 0
    Owned empty;
    g.GetSum(&empty.v, 4, 4, 5, 5);
    EXPECT_EQ(empty.Kind(), VALUE_REAL);
    EXPECT_EQ(empty.Real(), 0);
}

TEST_F(DsGridArea, SearchesGoColumnsFirst) {
    CDS_Grid g(4, 6);
    RValue seven = Real(7);
    g.ApplyAt(0, DS_GRID_SET, 3, 0, &seven);
    g.ApplyAt(0, DS_GRID_SET, 1, 5, &seven);
    Owned x, y, exists, none, diskX;
    g.ValueX(&x.v, 0, 0, 3, 5, &seven);
    g.ValueY(&y.v, 0, 0, 3, 5, &seven);
    g.ValueExists(&exists.v, 0, 0, 3, 5, &seven);
    RValue eight = Real(8);
    g.ValueX(&none.v, 0, 0, 3, 5, &eight);
    g.ValueDiskX(&diskX.v, 3, 0, 0.5, &seven);
    EXPECT_EQ(x.Real(), 1);
    EXPECT_EQ(y.Real(), 5);
    EXPECT_EQ(exists.Kind(), VALUE_REAL);
    EXPECT_EQ(exists.Real(), 1);
    EXPECT_EQ(none.Real(), -1);
    EXPECT_EQ(diskX.Real(), 3);
}

TEST_F(DsGridArea, RegionCopiesReadEverySourceCellBeforeOverwritingIt) {
    CDS_Grid g(5, 2);
    for (int x = 0; x < 5; ++x) {
        RValue v = Real(x + 1);
        g.ApplyAt(0, DS_GRID_SET, x, 0, &v);
    }
    g.ApplyGridRegion(DS_GRID_SET, &g, 0, 0, 3, 0, 1, 0);
    double expect[] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g.Cell(x, 0)->real, expect[x]) << x;
    g.ApplyGridRegion(DS_GRID_SET, &g, 1, 0, 4, 0, 0, 0);  // and leftwards
    double back[] = {1, 2, 3, 4, 4};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g.Cell(x, 0)->real, back[x]) << x;

    // Between grids, with a negative target position and clipping.
    CDS_Grid small(2, 2);
    small.ApplyGridRegion(DS_GRID_ADD, &g, 0, 0, 4, 1, -2, 1);
    EXPECT_EQ(small.Cell(0, 0)->real, 0);
    EXPECT_EQ(small.Cell(0, 1)->real, 3);
    EXPECT_EQ(small.Cell(1, 1)->real, 4);
}

}  // namespace
