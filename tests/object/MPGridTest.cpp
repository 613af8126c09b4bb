// Motion-planning grids: cells and rectangles, the route search and the
// routes it writes, instances added to a grid, and the ds_grid conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/function/Ds.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Path.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;

namespace {

// Points of a path as "x,y" texts.
std::vector<std::string> Points(const CPath* p) {
    // The casts drop the fraction, so tests compare whole pixels: a point at 15.9 reads as "15".
    std::vector<std::string> out;
    for (int32_t i = 0; i < p->GetPointCount(); ++i) {
        out.push_back(std::to_string(int(p->GetPoint(i).x)) + "," + std::to_string(int(p->GetPoint(i).y)));
    }
    return out;
}

// At rest a free cell holds 0 and a blocked one -1, so a value above 0 after a search would be a
// leftover of that search and could mislead the next one.
bool NoPositiveCells(const CGrid& g) {
    for (int32_t c : g.cells) {
        if (c > 0) return false;
    }
    return true;
}

TEST(MotionGridSearch, StraightRouteThroughCellCentres) {
    // 5 x 3 cells of 10 pixels from (0, 0).
    CGrid g(0, 0, 5, 3, 10, 10);
    CPath path;
    // (2, 12) lies in cell (0, 1) and (47, 12) in cell (4, 1). The route's ends are the exact
    // points asked for; the cells between give their centres, hence y 15 in the middle and 12 at
    // both ends.
    ASSERT_TRUE(g.FindPath(&path, 2, 12, 47, 12, false));
    EXPECT_EQ(Points(&path), (std::vector<std::string>{"2,12", "15,15", "25,15", "35,15", "47,12"}));
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), 0);
    EXPECT_TRUE(NoPositiveCells(g));
}

TEST(MotionGridSearch, SameCellGivesStartAndGoal) {
    CGrid g(0, 0, 3, 3, 10, 10);
    CPath path;
    // Both points divide down to cell (1, 1), so no cell centre comes between them.
    ASSERT_TRUE(g.FindPath(&path, 11, 11, 18, 17, true));
    EXPECT_EQ(Points(&path), (std::vector<std::string>{"11,11", "18,17"}));
}

TEST(MotionGridSearch, TruncationTowardZeroPutsLeftMinusOneInColumnZero) {
    CGrid g(100, 100, 3, 3, 10, 10);
    CPath path;
    // (99 - 100) / 10 is -0.1, which truncates to 0, so the start counts as cell (0, 0). Rounding
    // down would give -1 and refuse it.
    EXPECT_TRUE(g.FindPath(&path, 99, 99, 125, 105, false));
    EXPECT_FALSE(g.FindPath(&path, 89, 105, 125, 105, false));  // (89 - 100) / 10 = -1
}

TEST(MotionGridSearch, FailuresLeaveThePathAlone) {
    CGrid g(0, 0, 3, 3, 10, 10);
    // Pixels 10 to 19 are column 1 and 0 to 29 are rows 0 to 2, so no gap is left even for a
    // diagonal step.
    g.SetRectangle(10, 0, 19, 29, -1);  // the middle column is a wall
    CPath path;
    path.AddPoint(1, 2, 3);
    EXPECT_FALSE(g.FindPath(&path, 5, 5, 25, 5, true));
    // The point added beforehand is still there: a path may be replaced only once a route has been
    // found.
    EXPECT_EQ(path.GetPointCount(), 1);
    EXPECT_TRUE(NoPositiveCells(g));
    EXPECT_FALSE(g.FindPath(&path, 15, 5, 25, 5, true));   // start blocked
    EXPECT_FALSE(g.FindPath(&path, 5, 5, 500, 5, true));   // goal outside
}

TEST(MotionGridSearch, DiagonalsNeverCutACorner) {
    // Blocked (1, 1): a route from (0, 0) to (2, 2) cannot pass diagonally
    // next to it.
    CGrid g(0, 0, 3, 3, 10, 10);
    g.Set(1, 1, -1);
    CPath path;
    ASSERT_TRUE(g.FindPath(&path, 5, 5, 25, 25, true));
    std::vector<std::string> pts = Points(&path);
    // Start and goal are cell centres, so a straight step changes exactly one coordinate. With
    // other ends the first and last segments would slant even on a valid route.
    for (size_t i = 1; i < pts.size(); ++i) {
        const float dx = path.GetPoint(int32_t(i)).x - path.GetPoint(int32_t(i - 1)).x;
        const float dy = path.GetPoint(int32_t(i)).y - path.GetPoint(int32_t(i - 1)).y;
        EXPECT_TRUE(dx == 0 || dy == 0) << pts[i - 1] << " -> " << pts[i];
    }
    // Open ground takes the diagonal.
    CGrid open(0, 0, 3, 3, 10, 10);
    // The same path is used again: a successful search replaces the old points instead of adding
    // to them.
    ASSERT_TRUE(open.FindPath(&path, 5, 5, 25, 25, true));
    EXPECT_EQ(Points(&path), (std::vector<std::string>{"5,5", "15,15", "25,25"}));
}

TEST(MotionGridSearch, TiesGoThroughTheNeighbourTriedFirst) {
    // From (0, 0) to (1, 1) without diagonals: through (0, 1) or (1, 0).
    // Walking back from the goal, left comes before up.
    CGrid g(0, 0, 2, 2, 10, 10);
    CPath path;
    ASSERT_TRUE(g.FindPath(&path, 5, 5, 15, 15, false));
    // Left of the goal is cell (0, 1) with centre (5, 15), up is (1, 0) with centre (15, 5). Both
    // routes are equally long, so changing the order in which neighbours are tried changes this
    // result.
    EXPECT_EQ(Points(&path), (std::vector<std::string>{"5,5", "5,15", "15,15"}));
}

TEST(MotionGridCells, RectanglesClipAndZeroSizedGrids) {
    CGrid g(0, 0, 4, 4, 10, 10);
    // Sorted, the corners span x -50 to 35 and y 15 to 35: columns 0 to 3 after clipping, and rows
    // 1 to 3. Row 0 stays free.
    g.SetRectangle(35, 35, -50, 15, -1);  // corners in any order, clipped
    EXPECT_EQ(g.Get(0, 1), -1);
    EXPECT_EQ(g.Get(3, 3), -1);
    EXPECT_EQ(g.Get(0, 0), 0);
    EXPECT_EQ(g.Get(9, 0), -1);  // outside reads as blocked

    CGrid none(0, 0, 4, 4, 0, 10);  // cells without width
    CPath path;
    EXPECT_FALSE(none.FindPath(&path, 0, 0, 5, 5, false));
    // Nothing is expected here beyond returning: a cell width of 0 must not be divided by.
    none.SetRectangle(0, 0, 10, 10, -1);
}

class MotionGridGame : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({colltest::Plain("oBlock")}));
    }
    void TearDown() override {
        // Grids and paths are kept outside the fixture, and a test that expects its first grid to
        // get index 0 depends on none being left over.
        MotionGrid_FreeAll();
        Path_FreeAll();
        CollisionGame::TearDown();
    }
    // Runs a built-in's routine directly, found by name. An unknown name fails the test and gives
    // undefined, without using -1 as a row.
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        RValue result;
        Value_InitUndefined(&result);
        if (id >= 0) Builtin_Row(id)->routine(&result, nullptr, nullptr, int(args.size()), args.data());
        return result;
    }
    static RValue Num(double d) {
        RValue v;
        Value_InitReal(&v, d);
        return v;
    }
};

TEST_F(MotionGridGame, BuiltinsAndInstances) {
    const int32_t g = int32_t(Call("mp_grid_create", {Num(0), Num(0), Num(6), Num(6), Num(10), Num(10)}).real);
    EXPECT_EQ(g, 0);
    // A 10 x 10 box at (10, 10) touches only cell (1, 1) once its border is
    // pulled in.
    spritemasktest::Define(0, BoxSprite(10, 10));
    Make(0, 10, 10, 0);
    // The box ends at x 20, and 20 / 10 is column 2, so an edge that was not pulled in could block
    // (2, 1) as well.
    Call("mp_grid_add_instances", {Num(g), Num(0), Num(0)});
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(g), Num(1), Num(1)}).real, -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(g), Num(2), Num(1)}).real, 0);
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(g), Num(0), Num(0)}).real, 0);
    // Column 6 is outside 0 to 5, and index 7 below names no grid; both read as blocked.
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(g), Num(6), Num(0)}).real, -1);
    EXPECT_EQ(Call("mp_grid_get_cell", {Num(7), Num(0), Num(0)}).real, -1);

    // A missing path is reported before anything else.
    Error_ClearLast();
    RValue r = Call("mp_grid_path", {Num(g), Num(5), Num(0), Num(0), Num(50), Num(50), Num(1)});
    EXPECT_EQ(Value_Kind(&r), uint32_t(VALUE_UNDEFINED));
    EXPECT_STREQ(Error_LastText(), "Trying to assign to a non-existing path.");
    const int32_t path = Path_Add();
    EXPECT_EQ(Call("mp_grid_path", {Num(g), Num(path), Num(5), Num(5), Num(55), Num(55), Num(1)}).real, 1);

    // A destroyed grid's slot is reused.
    Call("mp_grid_destroy", {Num(g)});
    // The index still has its old value but names no grid now. After the next create it names the
    // new one, so a kept index can reach a different grid.
    Call("mp_grid_add_cell", {Num(g), Num(0), Num(0)});  // ignored
    EXPECT_EQ(Call("mp_grid_create", {Num(0), Num(0), Num(2), Num(2), Num(8), Num(8)}).real, 0);
}

TEST_F(MotionGridGame, DsGridConversions) {
    const int32_t g = MotionGrid_Create(0, 0, 3, 2, 10, 10);
    MotionGrid_Get(g)->Set(2, 1, -1);
    RValue ds;
    DsGrid_Create(&ds, 3, 2);
    const int32_t dsId = Value_RefIndex(&ds);
    Call("mp_grid_to_ds_grid", {Num(g), ds});
    EXPECT_EQ(Call("ds_grid_get", {ds, Num(2), Num(1)}).real, -1);
    EXPECT_EQ(Call("ds_grid_get", {ds, Num(0), Num(0)}).real, 0);

    RValue five = Num(5);
    DsGrid_Set(dsId, 1, 0, &five);
    Call("ds_grid_to_mp_grid", {ds, Num(g)});
    EXPECT_EQ(MotionGrid_Get(g)->Get(1, 0), -1);
    // This cell was -1 on both sides before the call, the ds_grid having received it from the
    // first conversion; 5 at (1, 0) shows that a positive value blocks too.
    EXPECT_EQ(MotionGrid_Get(g)->Get(2, 1), -1);
    EXPECT_EQ(MotionGrid_Get(g)->Get(0, 0), 0);
    // A built-in's index serves as the function: is_real is true for every
    // cell, so every cell becomes blocked.
    int32_t isReal = -1;
    ASSERT_TRUE(Function_FindIdByName("is_real", &isReal));
    Call("ds_grid_to_mp_grid", {ds, Num(g), Num(isReal)});
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(MotionGrid_Get(g)->Get(x, y), -1) << x << "," << y;
    }

    Error_ClearLast();
    // One cell against 3 x 2: the sizes must match exactly, as nothing is clipped or scaled.
    const int32_t small = MotionGrid_Create(0, 0, 1, 1, 10, 10);
    Call("mp_grid_to_ds_grid", {Num(small), ds});
    EXPECT_STREQ(Error_LastText(), "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    Call("ds_grid_to_mp_grid", {ds, Num(99)});
    EXPECT_STREQ(Error_LastText(), "ds_grid_to_mp_grid :: Invalid source or destination grid");
}

}  // namespace
