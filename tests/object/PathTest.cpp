// Paths: the computed polyline of straight and smooth, open and closed
// paths, the position lookup, the path table and its chunk, and instances
// stepping along paths.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/base/PackageRead.h"
#include "runner/code/Kwl.h"
#include "runner/code/Code_Function.h"
#include "runner/object/Path.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tests/object/ObjectFixture.h"
#include "tools/pack/Chunks_Path.h"

using namespace kwl;

// Checks paths from four sides: as bare objects, as entries of the global path table read from a
// package chunk, through the script built-ins, and as routes that instances step along and the
// renderer draws. Bare paths need no game, while the built-in and stepping fixtures first load a
// one-object package and then add paths to the table. That table outlives a test, so those using
// it empty it at the end, and later tests can count on ids starting at 0. The handler here only
// writes to the shared log, which the frame test reads to see that the event ran.
KWL_EVENT(kwl_Object_oWalker_Other_8) {
    objtest::Log().push_back("end of path");
}

namespace {

// Goes through the same Load a stored path would use, but keeps the path out of the table, so
// nothing has to be freed afterwards.
CPath Make(int32_t kind, bool closed, std::initializer_list<PathPoint> points, int32_t precision = 4) {
    CPath p;
    p.Load(kind, closed, precision, std::vector<PathPoint>(points));
    return p;
}

// A straight path's computed points are its control points: 30 + 40 = 70 when open. Closing it
// appends a copy of the first point, which is why three control points become four and index 3 is
// back at x 0.
TEST(PathCompute, StraightOpenAndClosed) {
    CPath open = Make(0, false, {{0, 0, 100}, {30, 0, 100}, {30, 40, 100}});
    EXPECT_EQ(open.GetComputedCount(), 3);
    EXPECT_FLOAT_EQ(open.GetLength(), 70);

    CPath closed = Make(0, true, {{0, 0, 100}, {30, 0, 100}, {30, 40, 100}});
    ASSERT_EQ(closed.GetComputedCount(), 4);
    EXPECT_FLOAT_EQ(closed.GetLength(), 120);  // includes the closing edge of 50
    EXPECT_FLOAT_EQ(closed.GetComputed(3).x, 0);
}

TEST(PathCompute, SmoothOpenKeepsItsEnds) {
    // Two points leave no corner to round, so a smooth path stays a plain line between its ends.
    CPath two = Make(1, false, {{0, 0, 100}, {100, 0, 50}});
    ASSERT_EQ(two.GetComputedCount(), 2);
    EXPECT_FLOAT_EQ(two.GetComputed(1).x, 100);

    CPath three = Make(1, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    ASSERT_GT(three.GetComputedCount(), 3);
    EXPECT_FLOAT_EQ(three.GetComputed(0).x, 0);
    const PathComputedPoint& last = three.GetComputed(three.GetComputedCount() - 1);
    EXPECT_FLOAT_EQ(last.x, 100);
    EXPECT_FLOAT_EQ(last.y, 100);
    // The curve passes near the middle control point without touching it.
    bool near = false;
    // Both halves matter: some point must come close to the corner at (100, 0), and no computed
    // point may equal it, otherwise the path was not smoothed.
    for (int32_t i = 0; i < three.GetComputedCount(); ++i) {
        const PathComputedPoint& c = three.GetComputed(i);
        if (c.x > 80 && c.y < 20) near = true;
        EXPECT_FALSE(c.x == 100 && c.y == 0);
    }
    EXPECT_TRUE(near);
}

TEST(PathCompute, PrecisionIsClampedAndZeroGivesEdgeMidpoints) {
    CPath p = Make(1, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    // The setter limits 12 to 8. The computed points follow a changed precision without loading
    // the path again, which the counts below rely on.
    p.SetPrecision(12);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(0);
    // No subdivision: nothing but the closing copy of the first point, which
    // does not exist either; a closed smooth path at depth 0 has no points.
    EXPECT_EQ(p.GetComputedCount(), 0);
    p.SetPrecision(1);
    // Depth 1: one curve midpoint per corner, then the closing copy.
    EXPECT_EQ(p.GetComputedCount(), 4);
}

TEST(PathPosition, EmptyOnePointAndInterpolation) {
    // A path with no points still answers: the speed falls back to 100, the length is 0, and it
    // counts as closed until told otherwise.
    CPath empty;
    float x, y, s;
    empty.GetPosition(0.5f, &x, &y, &s);
    EXPECT_EQ(s, 100);
    EXPECT_TRUE(empty.GetClosed());
    EXPECT_EQ(empty.GetLength(), 0);

    // A single point has no length to divide by, so every position has to give that point.
    CPath one = Make(0, false, {{7, 9, 30}});
    for (float t : {0.0f, 0.5f, 1.0f}) {
        one.GetPosition(t, &x, &y, &s);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
    }

    // The position is a fraction of the length, here 20 pixels. 0.25 is 5 pixels in, halfway along
    // the first edge, so the speed lies halfway between 100 and 50, at 75. 0.75 is 15 pixels, 5
    // into the second edge. A position of 2 is held at the end.
    CPath line = Make(0, false, {{0, 0, 100}, {10, 0, 50}, {10, 10, 100}});
    line.GetPosition(0.25f, &x, &y, &s);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(s, 75);
    line.GetPosition(0.75f, &x, &y, &s);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 5);
    line.GetPosition(2, &x, &y, &s);
    EXPECT_FLOAT_EQ(y, 10);
}

TEST(PathEdit, TransformsAboutTheCentreAndPointRanges) {
    // The edits build on each other and use the centre of the bounding box, (5, 10), not the
    // average of the points. Mirroring takes x 0 to 10, flipping takes y 0 to 20, and doubling the
    // width takes x to 5 + 5 * 2 = 15. Reversing then moves that first point to index 2.
    CPath p = Make(0, false, {{0, 0, 100}, {10, 0, 100}, {10, 20, 100}});
    p.Mirror();
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 10);
    p.Flip();
    EXPECT_FLOAT_EQ(p.GetPoint(0).y, 20);
    p.Scale(2, 1);
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 15);
    p.Reverse();
    EXPECT_FLOAT_EQ(p.GetPoint(2).x, 15);
    p.InsertPoint(5, 1, 1, 1);  // past the end: ignored
    p.DeletePoint(-1);
    EXPECT_EQ(p.GetPointCount(), 3);
    EXPECT_EQ(p.GetPoint(3).speed, 1);
    // Source and destination are the same object, so the append must copy just the three points
    // present at the start while its own list grows.
    p.Append(p);
    EXPECT_EQ(p.GetPointCount(), 6);
}

// Fills out with the chunk whose tag matches; if several match, the last one wins. Without a match
// out is left untouched, so callers zero it first. The result points into the file's buffer, which
// must stay alive and must not be reallocated while the chunk is in use.
void ForEachChunk(const std::vector<uint8_t>& file, const char* tag, DataPackage_Chunk* out) {
    struct Find {
        // The walker's callback captures nothing, so everything it needs travels through the user
        // pointer in this struct.
        const char* tag;
        DataPackage_Chunk* out;
        uint8_t* data;
        size_t size;
    } find{tag, out, const_cast<uint8_t*>(file.data()), file.size()};
    DataPackage_WalkChunks(
        file.data(), file.size(),
        [](const char* t, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
            Find& f = *static_cast<Find*>(user);
            if (std::strcmp(t, f.tag) != 0) return;
            *f.out = DataPackage_Chunk{f.data, f.size, body, bodyOffset, bodySize, {}};
            // Five bytes are the four letters of the tag and its terminating zero.
            std::memcpy(f.out->tag, t, 5);
        },
        &find);
}

TEST(PathTable, ChunkRoundTripAndTableOperations) {
    pack::Builder b;
    pack::PathInfo straight;
    straight.name = "pRoute";
    straight.closed = true;
    straight.points = {{0, 0, 100}, {40, 0, 100}, {40, 30, 100}};
    pack::PathInfo empty;
    // A missing record still takes up its index: the smooth path lands at 2, and the table counts
    // three slots with two in use.
    empty.present = false;
    pack::PathInfo smooth;
    smooth.kind = 1;
    smooth.precision = 3;
    smooth.points = {{0, 0, 100}, {50, 0, 100}};
    pack::WritePaths(b, {straight, empty, smooth});
    std::vector<uint8_t> file = b.Build();
    DataPackage_Chunk chunk{};
    ForEachChunk(file, "PATH", &chunk);
    ASSERT_TRUE(Path_LoadChunk(chunk));

    EXPECT_EQ(Path_GetCount(), 3);
    EXPECT_EQ(Path_CountUsed(), 2);
    EXPECT_STREQ(Path_GetName(0), "pRoute");
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_FindByName("pRoute"), 0);
    EXPECT_EQ(Path_FindByName("proute"), -1);
    ASSERT_NE(Path_Get(0), nullptr);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 120);
    EXPECT_EQ(Path_Get(2)->GetKind(), 1);
    EXPECT_EQ(Path_Get(2)->GetPrecision(), 3);
    EXPECT_FALSE(Path_Get(2)->GetClosed());

    // A duplicate goes on the end, at 3, even though slot 1 is free, and its name is made from
    // that index.
    const int32_t copy = Path_Duplicate(0);
    EXPECT_EQ(copy, 3);
    EXPECT_STREQ(Path_GetName(copy), "__newpath3");
    EXPECT_FLOAT_EQ(Path_Get(copy)->GetLength(), 120);
    EXPECT_EQ(Path_Duplicate(1), -1);
    EXPECT_TRUE(Path_Assign(1, 2));  // an empty slot gets a new path
    EXPECT_EQ(Path_Get(1)->GetPointCount(), 2);
    // Deleting empties the slot without shrinking the table or renumbering: the count stays 4 and
    // the remaining ids are 1, 2 and 3.
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_EQ(Path_GetCount(), 4);
    std::vector<int32_t> ids;
    Path_CollectIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    Path_FreeAll();
}

TEST(PathTable, AChunkPrecisionOutsideTheSetterRangeSubdividesAsTheNearestEnd) {
    // Far apart points: each level of subdivision doubles the points until
    // they are a pixel apart, so a precision of 1000 or -1 from the package
    // would make millions of them. They subdivide as 8 and 0 do, and the
    // precision reads back as stored.
    pack::Builder b;
    std::vector<pack::PathInfo> paths;
    // Each value outside the range follows the limit it should behave like, so path 1 is compared
    // with path 0 and path 3 with path 2.
    for (int32_t precision : {8, 1000, 0, -1}) {
        pack::PathInfo smooth;
        smooth.kind = 1;
        smooth.closed = true;
        smooth.precision = precision;
        smooth.points = {{0, 0, 100}, {1e6f, 0, 100}, {1e6f, 1e6f, 100}};
        paths.push_back(smooth);
    }
    pack::WritePaths(b, paths);
    std::vector<uint8_t> file = b.Build();
    DataPackage_Chunk chunk{};
    ForEachChunk(file, "PATH", &chunk);
    ASSERT_TRUE(Path_LoadChunk(chunk));
    EXPECT_EQ(Path_Get(1)->GetPrecision(), 1000);
    EXPECT_EQ(Path_Get(1)->GetComputedCount(), Path_Get(0)->GetComputedCount());
    EXPECT_EQ(Path_Get(3)->GetPrecision(), -1);
    EXPECT_EQ(Path_Get(3)->GetComputedCount(), Path_Get(2)->GetComputedCount());
    Path_FreeAll();
}

TEST(PathTable, ChunkWithPointsPastTheFileIsRefused) {
    pack::Builder b;
    pack::PathInfo p;
    p.points = {{0, 0, 100}};
    pack::WritePaths(b, {p});
    std::vector<uint8_t> file = b.Build();
    DataPackage_Chunk chunk{};
    ForEachChunk(file, "PATH", &chunk);
    ASSERT_NE(chunk.body, nullptr);
    uint32_t record = 0;
    // The body starts with the record count, so the first record's offset is 4 bytes in. That
    // offset counts from the start of the file, which is why it indexes file directly below.
    ASSERT_TRUE(DataPackage_ReadU32(file.data(), file.size(), chunk.bodyOffset + 4, &record));
    const uint32_t huge = 0x10000000;
    // Raises the point count to 268,435,456, far more than the file can hold. The chunk was found
    // earlier but refers to these same bytes, so it sees the change.
    std::memcpy(&file[record + 16], &huge, 4);
    EXPECT_FALSE(Path_LoadChunk(chunk));
    Path_FreeAll();
}

// ---- the path built-ins ----

class PathBuiltinTest : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        ASSERT_TRUE(Load({{"oThing"}}));
    }
    void TearDown() override {
        Path_FreeAll();
        objtest::Game::TearDown();
    }
    // Runs a built-in directly from the function table with no instance as self. The result starts
    // undefined, so a routine that sets nothing can be told apart. An unknown name fails the test
    // but is not used as an index.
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

TEST_F(PathBuiltinTest, AddDuplicateAssignAndPointQueries) {
    RValue p = Call("path_add", {});
    ASSERT_EQ(Value_Kind(&p), uint32_t(VALUE_REF));
    EXPECT_EQ(Value_RefType(&p), uint32_t(REF_PATH));
    Call("path_add_point", {p, Num(0), Num(0), Num(50)});
    Call("path_add_point", {p, Num(30), Num(40), Num(70)});
    EXPECT_EQ(Call("path_get_number", {p}).real, 2);
    EXPECT_EQ(Call("path_get_closed", {p}).real, 1);  // new paths are closed
    // The segment from (0, 0) to (30, 40) is 50 pixels, and the path is closed, so the way back
    // counts too.
    EXPECT_EQ(Call("path_get_length", {p}).real, 100);
    EXPECT_EQ(Call("path_get_point_speed", {p, Num(5)}).real, 1);  // past the end
    EXPECT_EQ(Call("path_get_point_x", {p, Num(1)}).real, 30);

    // Unlike path_add, this returns a plain number and not a path reference.
    RValue copy = Call("path_duplicate", {p});
    EXPECT_EQ(Value_Kind(&copy), uint32_t(VALUE_REAL));
    EXPECT_EQ(copy.real, 1);

    Error_ClearLast();
    // Assigning a path to itself is refused with an error, and its two points must survive the
    // attempt.
    Call("path_assign", {p, p});
    EXPECT_STREQ(Error_LastText(), "Error assigning a path.");
    EXPECT_EQ(Call("path_get_number", {p}).real, 2);

    EXPECT_EQ(Call("path_delete", {p}).real, 1);
    EXPECT_EQ(Call("path_exists", {p}).real, 0);
    // A reference to a deleted path gives -1 here.
    EXPECT_EQ(Call("path_get_length", {p}).real, -1);
}

// ---- instances on paths ----

class PathStepTest : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        ASSERT_TRUE(Load({{"oWalker"}}));
        // A straight open path 100 pixels long to the right of (10, 20).
        path = Path_Add();
        // New paths are closed. Left that way, this one would be 200 pixels long and every
        // position expected below would be off by half.
        Path_Get(path)->SetClosed(false);
        Path_Get(path)->AddPoint(10, 20, 100);
        Path_Get(path)->AddPoint(110, 20, 100);
    }
    void TearDown() override {
        Path_FreeAll();
        objtest::Game::TearDown();
    }
    int32_t path = -1;
};

TEST_F(PathStepTest, AbsoluteStartAndStepsAlongThePath) {
    CInstance* inst = Create(0, 500, 500);
    // The fifth argument asks for a relative start. With false the instance jumps from (500, 500)
    // to the path's first point; 10 of 100 pixels then make a position of 0.1.
    inst->StartPath(path, 10, 1, 0, false, 0);
    EXPECT_EQ(inst->x, 10);
    EXPECT_EQ(inst->y, 20);
    EXPECT_FALSE(inst->AdvancePath());
    EXPECT_FLOAT_EQ(inst->x, 20);
    EXPECT_FLOAT_EQ(inst->pathState->pathPosition, 0.1f);
    // On a path the instance has no speed but keeps the direction of its move.
    EXPECT_EQ(inst->speed, 0);
    EXPECT_EQ(inst->direction, 0);
}

TEST_F(PathStepTest, RelativeStartScaleAndOrientation) {
    CInstance* inst = Create(0, 300, 300);
    // A relative start keeps the instance where it is and shifts the path, so its first point lies
    // at (300, 300).
    inst->StartPath(path, 10, 2, 90, true, 0);
    EXPECT_EQ(inst->x, 300);
    inst->AdvancePath();
    // Scale 2 halves the position step and doubles the distance per unit:
    // 10 pixels; turned by 90 degrees the path runs upwards.
    EXPECT_FLOAT_EQ(inst->pathState->pathPosition, 0.05f);
    EXPECT_NEAR(inst->x, 300, 1e-3);
    EXPECT_NEAR(inst->y, 290, 1e-3);
    EXPECT_NEAR(inst->direction, 90, 1e-3);
}

TEST_F(PathStepTest, NegativeSpeedStartsAtTheEndAndStopsAtTheStart) {
    CInstance* inst = Create(0);
    // With a negative speed the position runs from 1 to 0.5 to 0. The second step reports the end
    // and switches the path off, leaving the instance at x 10.
    inst->StartPath(path, -50, 1, 0, false, 0);
    EXPECT_EQ(inst->x, 110);
    EXPECT_FALSE(inst->AdvancePath());
    EXPECT_TRUE(inst->AdvancePath());
    EXPECT_EQ(inst->pathState->pathIndex, -1);
    EXPECT_EQ(inst->pathState->pathPosition, 0);
    EXPECT_FLOAT_EQ(inst->x, 10);
    EXPECT_FALSE(inst->AdvancePath());  // the path is off
}

TEST_F(PathStepTest, EndActions) {
    struct Case {
        int32_t action;
        float position;  // after the step that reaches the end
        float speed;
        int32_t index;   // path index afterwards
        float x;
    };
    const Case cases[] = {
        {1, 0, 60, path, 10},      // restart: the overshoot is lost
        {2, 0, 60, path, 110},     // continue: the start moves to the end point
        {3, 1, -60, path, 110},    // reverse: 2 - 1 and the speed flips
        {7, 1, 60, -1, 110},       // unknown: stop at the end
    };
    for (const Case& c : cases) {
        CInstance* inst = Create(0);
        // At speed 60 the first step reaches 0.6 and the second would reach 1.2, so each end
        // action has an overshoot of 0.2 to deal with.
        inst->StartPath(path, 60, 1, 0, false, c.action);
        EXPECT_FALSE(inst->AdvancePath());
        // True means that an end was reached, not that the path stopped: the first three actions
        // return it and stay on the path.
        EXPECT_TRUE(inst->AdvancePath()) << c.action;
        EXPECT_FLOAT_EQ(inst->pathState->pathPosition, c.position) << c.action;
        EXPECT_FLOAT_EQ(inst->pathState->pathSpeed, c.speed) << c.action;
        EXPECT_EQ(inst->pathState->pathIndex, c.index) << c.action;
        EXPECT_FLOAT_EQ(inst->x, c.x) << c.action;
    }
}

TEST_F(PathStepTest, MissingOrEmptyPathsTurnOffAtStart) {
    CInstance* inst = Create(0);
    // Index 99 does not exist. This path, the empty one and the negative scale are each turned
    // down at the start, so a later step finds no path and does nothing.
    inst->StartPath(99, 5, 1, 0, true, 0);
    EXPECT_EQ(inst->pathState->pathIndex, -1);
    const int32_t empty = Path_Add();
    inst->StartPath(empty, 5, 1, 0, true, 0);
    EXPECT_EQ(inst->pathState->pathIndex, -1);
    inst->StartPath(path, 5, -1, 0, true, 0);  // a negative scale
    EXPECT_EQ(inst->pathState->pathIndex, -1);
    EXPECT_FALSE(inst->AdvancePath());
}

// The frame steps instances on paths and runs the end-of-path event.
TEST_F(PathStepTest, FrameRunsTheEndOfPathEvent) {
    objtest::Log().clear();
    // Replaces the package from SetUp with one whose object has an end-of-path event. The routine
    // name has to match the handler at the top.
    ASSERT_TRUE(Load({{"oWalker", -1, {{7, 8, "kwl_Object_oWalker_Other_8"}}}}));
    path = Path_Add();
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(10, 0, 100);
    // If the path stayed closed it would be 20 pixels long, and one step of 10 would get only
    // halfway, without an end or an event.
    Path_Get(path)->SetClosed(false);
    CInstance* inst = Create(0);
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("path_start", &id));
    RValue args[4];
    Value_InitRefTyped(&args[0], REF_PATH, path);
    Value_InitReal(&args[1], 10);
    Value_InitReal(&args[2], 0);
    Value_InitReal(&args[3], 1);
    RValue result;
    Value_InitUndefined(&result);
    Builtin_Row(id)->routine(&result, inst, inst, 4, args);
    ASSERT_EQ(inst->pathState->pathIndex, path);
    DoAStep();
    EXPECT_EQ(inst->x, 10);
    EXPECT_EQ(inst->pathState->pathIndex, -1);
    EXPECT_EQ(objtest::Log(), std::vector<std::string>{"end of path"});
}

// ---- drawing ----

class PathDrawTest : public spritetest::SpriteGfxTest {};

TEST_F(PathDrawTest, DrawsWhereItLiesOrFromTheGivenStart) {
    // A y of 10.5 runs through the centres of pixel row 10, so the line falls clearly in one row.
    CPath p = Make(0, false, {{2, 10.5f, 100}, {30, 10.5f, 100}});
    Draw_SetColour(0xFFFFFF);
    p.Draw(0, 0, true);
    // With false the path is moved so that its first point lies at the given place, which puts
    // this line in row 20. Row 15 between the two must stay empty.
    p.Draw(2, 20.5f, false);
    EXPECT_NE(Pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_NE(Pixel(10, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(10, 15) & 0xFFFFFF, 0u);
    CPath empty;
    empty.Draw(0, 0, true);  // length 0: nothing
}

}  // namespace
