// Tilemap targets of the collision and place built-ins, over a tilemap the
// test answers through the tilemap lookup.
#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/object/Collision_Tilemap.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;

namespace {

constexpr int32_t kTilemapId = 7;
constexpr int32_t kNoTilesetId = 8;
constexpr int32_t kShiftedId = 9;  // the same map half a pixel to the right
constexpr int32_t kImageSprite = 5;

// 4 x 3 cells of 16 x 16 at (100, 50): tiles in the first row's first cell,
// the last cell of the middle row, and tile 4 at the bottom left.
uint32_t g_cells[12] = {
    1, 0, 0, 0,  //
    0, 0, 0, 2,  //
    4, 0, 0, 0,
};
// Each tile index maps to the frame of the same number. The length must agree with frameTableCount
// in Lookup.
const int32_t g_frames[] = {0, 1, 2, 3, 4, 5, 6, 7};

// Stands in for the room's tilemaps, and fills out only when it returns Found. The map covers x
// 100 to 164 (4 cells of 16) and y 50 to 98 (3 cells of 16); the shifted map shares its cells and
// lies at x 100.5 to 164.5.
TilemapLookupResult Lookup(int32_t id, TilemapView* out) {
    if (id == kNoTilesetId) return TilemapLookupResult::NoTileset;
    if (id != kTilemapId && id != kShiftedId) return TilemapLookupResult::NoTilemap;
    out->elementX = out->originX = id == kShiftedId ? 100.5f : 100;
    out->elementY = out->originY = 50;
    out->width = 4;
    out->height = 3;
    out->cells = g_cells;
    out->tileWidth = 16;
    out->tileHeight = 16;
    out->frameTable = g_frames;
    out->frameTableCount = 8;
    out->imageSprite = kImageSprite;
    return TilemapLookupResult::Found;
}

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// The reference carries its type along with the id, which lets a built-in tell tilemap 7 from a
// plain number 7.
RValue Tilemap(int32_t id) {
    RValue v;
    Value_InitRefTyped(&v, REF_TILEMAP, id);
    return v;
}

// Runs built-in `name` with self as the calling instance and no other instance. An unknown name
// fails the test but still returns undefined, since a function with a return value can't use
// ASSERT_TRUE.
RValue Call(const char* name, ZBObjectBase* self, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result;
    Value_InitUndefined(&result);
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    if (id >= 0) Builtin_Row(id)->routine(&result, self, nullptr, int(args.size()), args.data());
    return result;
}

class CollisionTilemapTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({colltest::Plain("oA")}));
        spritemasktest::Define(kImageSprite, BoxSprite(64, 16));
        spritemasktest::Define(0, BoxSprite(10, 10));
        Tilemap_SetLookup(Lookup);
    }
    // The lookup and the tile mask are globals that outlive the fixture. Resetting them here keeps
    // a test that changed the mask from affecting the next one, even when it stopped at a failed
    // assertion.
    void TearDown() override {
        Tilemap_SetLookup(nullptr);
        g_TileGlobalMask = 0x7FFFFFFF;
        CollisionGame::TearDown();
    }
};

}  // namespace

TEST_F(CollisionTilemapTest, PointsAndRectangles) {
    EXPECT_TRUE(Tilemap_PointPlace(100, 50, kTilemapId, nullptr));
    // Column (163.9 - 100) / 16 = 3 and row (70 - 50) / 16 = 1 after rounding down: the cell
    // holding tile 2.
    EXPECT_TRUE(Tilemap_PointPlace(163.9f, 70, kTilemapId, nullptr));
    EXPECT_FALSE(Tilemap_PointPlace(164, 70, kTilemapId, nullptr)) << "the right edge is outside";
    EXPECT_FALSE(Tilemap_PointPlace(100, 98, kTilemapId, nullptr)) << "the bottom edge is outside";
    EXPECT_FALSE(Tilemap_PointPlace(120, 50, kTilemapId, nullptr));
    // A rectangle ending exactly on a solid cell's left edge takes it in.
    EXPECT_TRUE(Tilemap_CollisionRect(130, 66, 148, 70, kTilemapId, nullptr, false));
    // Covers only columns 1 and 2 of the middle row: the first row ends at y 66 and the solid cell
    // starts at x 148.
    EXPECT_FALSE(Tilemap_CollisionRect(117, 67, 147, 80, kTilemapId, nullptr, false));
    EXPECT_FALSE(Tilemap_CollisionRect(0, 0, 500, 500, kTilemapId + 1, nullptr, false)) << "no such tilemap";
    // The line falls half a pixel per column, so it enters the first cell at (110, 50).
    EXPECT_TRUE(Tilemap_CollisionLine(90, 40, 170, 80, kTilemapId, nullptr, false));
    EXPECT_FALSE(Tilemap_CollisionLine(120, 52, 140, 60, kTilemapId, nullptr, false));
    EXPECT_TRUE(Tilemap_CollisionEllipse(95, 45, 110, 60, kTilemapId, nullptr, false));
    EXPECT_FALSE(Tilemap_CollisionEllipse(118, 68, 140, 80, kTilemapId, nullptr, false));
}

// Ellipses and lines meet a solid cell at integer points: an ellipse counts
// the points on the edges of its overlap with the cell, a line is sampled at
// the integer columns (or rows) of its longer axis.
TEST_F(CollisionTilemapTest, EllipsesAndLinesSampleIntegerPoints) {
    struct Case {
        const char* what;
        bool ellipse;
        int32_t tilemap;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"an ellipse touching the cell's left edge at (100, 50)", true, kTilemapId, 80, 40, 100, 60, true},
        {"an ellipse meeting the cell only at a corner", true, kTilemapId, 90, 40, 100, 50, false},
        {"a line whose columns 110 and 111 lie above the cell", false, kTilemapId, 110.5f, 49.4f, 111.5f, 50.4f,
         false},
        {"a line sampled at column 111 inside the cell", false, kTilemapId, 110.5f, 49.6f, 111.5f, 50.6f, true},
        {"a line across a cell at a fractional position", false, kShiftedId, 90, 58, 130, 58, true},
    };
    // For the two diagonal lines, column 111 decides: the first is at y 49.9 there, just above the
    // cell's top at 50, the second at 50.1, just inside. The corner ellipse has centre (95, 45)
    // and radius 5, so its bounding rectangle reaches (100, 50) but its curve doesn't.
    for (const Case& c : cases) {
        const bool hit = c.ellipse ? Tilemap_CollisionEllipse(c.x1, c.y1, c.x2, c.y2, c.tilemap, nullptr, false)
                                   : Tilemap_CollisionLine(c.x1, c.y1, c.x2, c.y2, c.tilemap, nullptr, false);
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

TEST_F(CollisionTilemapTest, TheGlobalMaskChangesWhichTilesCount) {
    ASSERT_TRUE(Tilemap_PointPlace(101, 90, kTilemapId, nullptr));
    // Clearing bit 2 turns cell value 4 into 0, an empty cell, while tile 1 keeps its bit and
    // still counts in the last check.
    g_TileGlobalMask = 0x7FFFFFFF & ~4u;  // tile 4 becomes empty
    EXPECT_FALSE(Tilemap_PointPlace(101, 90, kTilemapId, nullptr));
    EXPECT_TRUE(Tilemap_PointPlace(101, 51, kTilemapId, nullptr));
}

TEST_F(CollisionTilemapTest, PlaceQueriesLeaveTheInstanceWhereItWas) {
    CInstance* a = Make(0, 0, 0, 0);
    // The 10 x 10 box placed at (95, 45) reaches to (105, 55) and so overlaps the first cell,
    // which starts at (100, 50). The two checks after it show that the instance and its box are
    // back at the origin.
    EXPECT_EQ(Call("place_meeting", a, {Num(95), Num(45), Tilemap(kTilemapId)}).real, 1);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->bboxRight, 10);
    // At x 117 the box lies in column 1, just past the solid cell's end at 116, so place_meeting
    // and place_empty must give opposite answers.
    EXPECT_EQ(Call("place_meeting", a, {Num(117), Num(45), Tilemap(kTilemapId)}).real, 0);
    EXPECT_EQ(Call("place_empty", a, {Num(117), Num(45), Tilemap(kTilemapId)}).real, 1);
    EXPECT_EQ(Call("place_empty", a, {Num(150), Num(70), Tilemap(kTilemapId)}).real, 0);
    // On a tilemap hit instance_place returns a reference to the tilemap itself, so both type and
    // index are checked.
    const RValue hit = Call("instance_place", a, {Num(150), Num(70), Tilemap(kTilemapId)});
    EXPECT_EQ(Value_RefType(&hit), uint32_t(REF_TILEMAP));
    EXPECT_EQ(Value_RefIndex(&hit), kTilemapId);
    // Tests the given point alone; the instance's own box at the origin is nowhere near the map.
    EXPECT_EQ(Call("position_meeting", a, {Num(101), Num(51), Tilemap(kTilemapId)}).real, 1);
}

TEST_F(CollisionTilemapTest, AMissingTilesetIsReported) {
    // Turns the error report into an exception, so returning normally from the query means nothing
    // was reported and reaches ADD_FAILURE.
    g_ErrorsThrow = true;
    try {
        Tilemap_PointPlace(0, 0, kNoTilesetId, nullptr);
        ADD_FAILURE() << "no report";
    } catch (const ZBKWLException&) {
        EXPECT_NE(std::string(Error_LastText()).find("Tilemap_PointPlace() - could not find tileset for this map"),
                  std::string::npos);
    }
}
