// The instance query, activation and geometry built-ins.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/VM_Exec.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;
using objtest::Obj;

namespace {

// Calls built-ins by their script names on a small game and compares the answers, and in places
// the instance flags, with values worked out by hand. The fixture loads the objects and a 10 x 10
// sprite before each test, and the test then makes its own instances. Because one object is the
// child of another, queries for the parent also show whether the child's instances count. The last
// test runs hand-assembled bytecode, since its answer depends on which instance's code is running.
constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kC = 2;  // child of kB

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// An unknown name fails the test without ending it, and the caller gets undefined back. The
// routine receives null as its other instance, so this helper suits only built-ins that do without
// one.
RValue Call(const char* name, ZBObjectBase* self, std::vector<RValue> args) {
    int32_t id = -1;
    RValue result;
    Value_InitUndefined(&result);
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    if (id >= 0) Builtin_Row(id)->routine(&result, self, nullptr, int(args.size()), args.data());
    return result;
}

int32_t RefOf(const RValue& v) { return Value_RefIndex(&v); }

class QueryTest : public colltest::CollisionGame {
protected:
    // The order of this list gives the objects the indices kA, kB and kC. If loading fails, the
    // assertion ends the setup and the test body is not run.
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({colltest::Plain("oA"), colltest::Plain("oB"), colltest::Plain("oC", kB)}));
        spritemasktest::Define(0, BoxSprite(10, 10));
    }
};

}  // namespace

TEST_F(QueryTest, NearestFurthestAndFind) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b1 = Make(kB, 10, 0, 0);
    CInstance* c = Make(kC, 20, 0, 0);
    CInstance* b2 = Make(kB, 30, 0, 0);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(12), Num(0), Num(kB)})), b1->id);
    // 15 lies 5 away from both b1 at 10 and c at 20, so the order of the walk decides.
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(15), Num(0), Num(kB)})), b1->id) << "first one on ties";
    EXPECT_EQ(RefOf(Call("instance_furthest", a, {Num(0), Num(0), Num(kB)})), b2->id);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(0), Num(0), Num(kTargetAll)})), a->id);
    // An instance id as target finds nothing here, even though b1 is live.
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(0), Num(0), Num(b1->id)})), kTargetNoone);
    // Takes effect at once, with no flush of the room's lists. From 12 the nearest is then c, 8
    // away, and instance_find numbers the remaining ones c = 0, b2 = 1, which puts index 2 past
    // the end.
    b1->Deactivate();
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(12), Num(0), Num(kB)})), c->id);
    EXPECT_EQ(RefOf(Call("instance_find", a, {Num(kB), Num(0)})), c->id);
    EXPECT_EQ(RefOf(Call("instance_find", a, {Num(kB), Num(1)})), b2->id);
    EXPECT_EQ(RefOf(Call("instance_find", a, {Num(kB), Num(2)})), kTargetNoone);
    EXPECT_EQ(RefOf(Call("instance_find", a, {Num(kB), Num(-1)})), kTargetNoone);
    EXPECT_EQ(RefOf(Call("instance_find", a, {Num(-1), Num(0)})), a->id);
}

TEST_F(QueryTest, ExistsAndNumber) {
    CInstance* a = Make(kA, 0, 0, 0);
    RValue undef;
    Value_InitUndefined(&undef);
    RValue sprite;
    // The index 0 equals kA, so the answer 0 below shows that the kind of the reference counts and
    // not just its number.
    Value_InitRefTyped(&sprite, REF_SPRITE, 0);
    RValue object;
    Value_InitRefTyped(&object, REF_OBJECT, kA);
    EXPECT_EQ(Call("instance_exists", a, {undef}).real, 0);
    EXPECT_EQ(Call("instance_exists", a, {sprite}).real, 0);
    EXPECT_EQ(Call("instance_exists", a, {object}).real, 1);
    EXPECT_EQ(Call("instance_exists", a, {Num(kB)}).real, 0);
    EXPECT_EQ(Call("instance_number", a, {Num(-1)}).real, 1);
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 1);
}

TEST_F(QueryTest, AnInstanceWhoseObjectChangeIsPendingStillExistsUnderItsOldObject) {
    // instance_change in the running frame moves the instance into its new
    // object's list only when the frame's changes are applied; until then a
    // walk over its old object meets it, and instance_exists says so.
    CInstance* a = Make(kA, 0, 0, 0);
    Call("instance_change", a, {Num(kB), Num(0)});
    ASSERT_NE(a->instanceFlags & kInstPendingChange, 0u);
    EXPECT_EQ(Call("instance_exists", a, {Num(kA)}).real, 1);
    // While the change is pending the instance answers to both objects. It does not answer to kC,
    // because a parent is not its child.
    EXPECT_EQ(Call("instance_exists", a, {Num(kB)}).real, 1);
    EXPECT_EQ(Call("instance_exists", a, {Num(kC)}).real, 0);
    Instance_ProcessPendingObjectChanges();
    EXPECT_EQ(Call("instance_exists", a, {Num(kA)}).real, 0);
}

TEST_F(QueryTest, RegionDeactivationThenDeactivateAllLeavesNothingLive) {
    CInstance* a = Make(kA, 0, 0, 0);
    Make(kB, 100, 100, 0);
    Make(kC, 300, 300, 0);
    // The region runs from 90 to 140 on both axes. It takes the instance at 100 and misses those
    // at 0 and 300, which leaves two.
    Call("instance_deactivate_region", a, {Num(90), Num(90), Num(50), Num(50), Num(1), Num(1)});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 2);
    EXPECT_EQ(Call("instance_number", a, {Num(kB)}).real, 1) << "only the child outside the region is left";
    // With 0 as argument the caller is switched off too, so the count drops to zero.
    Call("instance_deactivate_all", a, {Num(0)});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 0);
    // Covers 250 to 350 and so reaches the kC instance at 300, though it was switched off just
    // before and no lists were flushed in between.
    Call("instance_activate_region", a, {Num(250), Num(250), Num(100), Num(100), Num(1)});
    EXPECT_EQ(Call("instance_number", a, {Num(kC)}).real, 1);
    Call("instance_activate_all", a, {});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 3);
}

TEST_F(QueryTest, DeactivateAllTakesInstancesActivatedEarlierInTheStep) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b = Make(kB, 100, 100, 0);
    b->Deactivate();
    // Moves b onto the room's deactivated list. Without this step b would only be waiting to go
    // there, and the case under test would not arise.
    CurrentRoom->ApplyActivation();
    ASSERT_NE(b->instanceFlags & kInstInDeactivatedList, 0u);
    // Activated, then everything switched off again in the same step: the
    // room still lists it among its deactivated instances.
    Call("instance_activate_object", a, {Num(kB)});
    EXPECT_EQ(Call("instance_number", a, {Num(kB)}).real, 1);
    Call("instance_deactivate_all", a, {Num(1)});
    EXPECT_EQ(Call("instance_number", a, {Num(kB)}).real, 0);
    CurrentRoom->ApplyActivation();
    EXPECT_FALSE(b->IsLive());
    EXPECT_TRUE(a->IsLive()) << "self was left out";
    EXPECT_NE(b->instanceFlags & kInstInDeactivatedList, 0u);
}

TEST_F(QueryTest, Distances) {
    CInstance* a = Make(kA, 0, 0, 0);  // box 0..10
    EXPECT_EQ(Call("distance_to_point", a, {Num(5), Num(5)}).real, 0);
    // The point is 3 past the right edge and 4 past the bottom edge, which makes 5.
    EXPECT_EQ(Call("distance_to_point", a, {Num(13), Num(14)}).real, 5);
    // With no instance to measure to, the answer is this fixed large number.
    EXPECT_EQ(Call("distance_to_object", a, {Num(kB)}).real, 1000000);
    Make(kB, 40, 0, 0);
    Make(kC, 10, 30, 0);
    // The kB box is 30 away to the right. The child's box starts at x 10, where a's ends, and lies
    // 20 below, so the child is the nearer one.
    EXPECT_EQ(Call("distance_to_object", a, {Num(kB)}).real, 20);
}

TEST_F(QueryTest, GeometryBuiltins) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // The rectangle_in_ built-ins answer 0 for apart, 1 for wholly inside and 2 for partly inside,
    // which includes a rectangle that swallows the whole triangle. Swapped corners are accepted
    // for the first rectangle of rectangle_in_rectangle, while point_in_rectangle then finds
    // nothing.
    const Case cases[] = {
        {"point_in_rectangle", {5, 5, 0, 0, 5, 5}, 1},
        {"point_in_rectangle", {5, 5, 5, 5, 0, 0}, 0},
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point_in_circle", {3, 4.1, 0, 0, 5}, 0},
        // On the two edges meeting at the first vertex, not on the third.
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {0, 5, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {1, 1, 0, 0, 5, 5, 10, 10}, 0},
        {"rectangle_in_rectangle", {1, 1, 4, 4, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {4, 4, 1, 1, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {-5, 2, 15, 3, 0, 0, 10, 10}, 2},
        {"rectangle_in_rectangle", {20, 20, 30, 30, 0, 0, 10, 10}, 0},
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 5}, 1},
        {"rectangle_in_circle", {-1, -1, 10, 1, 0, 0, 5}, 2},
        {"rectangle_in_circle", {6, 6, 10, 10, 0, 0, 5}, 0},
        // A negative radius holds nothing; a rectangle given right to left
        // is taken as given: its nearest point to the centre is a corner.
        {"rectangle_in_circle", {0, 0, 1, 1, 0.5, 0.5, -1}, 0},
        {"rectangle_in_circle", {10, 10, -10, -10, 0, 0, 5}, 0},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_triangle", {4, 4, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {-5, -5, 20, 20, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {8, 8, 12, 12, 0, 0, 10, 0, 0, 10}, 0},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Num(d));
        EXPECT_EQ(Call(c.name, nullptr, args).real, c.expected) << c.name << " " << c.args[0] << "," << c.args[1];
    }
}

namespace {

// What position_empty (5, 5) answered when asked with a struct as self.
double g_probeAnswer = -1;
// Hands its answer over through the global, since the bytecode that calls it drops the result.
void F_ProbeFromStruct(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    g_probeAnswer = Call("position_empty", s, {Num(5), Num(5)}).real;
    Value_InitUndefined(result);
}

}  // namespace

TEST_F(QueryTest, ASelfThatIsNoInstanceAsksInTheCategoryOfTheRunningCodesInstance) {
    CInstance* gui = Make(kA, 0, 0, 0);
    // Puts the instance outside the room category. Its box still covers (5, 5), so only the
    // category asked in decides whether it is found.
    gui->instanceFlags |= kInstTreeGui | kInstTreeOther;
    int32_t probe = -1;
    // Looking the name up first keeps a repeated run in the same process from registering it
    // twice.
    if (!Function_FindIdByName("obtest_probe_from_struct", &probe)) {
        Builtin_Register("obtest_probe_from_struct", F_ProbeFromStruct, 0);
        ASSERT_TRUE(Function_FindIdByName("obtest_probe_from_struct", &probe));
    }
    // Bytecode run on the GUI-layer instance: call the probe, drop its result, exit.
    std::vector<uint8_t> bytes;
    // Appends a word lowest byte first, so 0x9D000000 becomes 00 00 00 9D.
    auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    word(0xD9u << 24 | VM_TYPE_INT << 16);
    word(static_cast<uint32_t>(probe));
    word(0x9Eu << 24 | VM_TYPE_VARIABLE << 16);
    word(0x9Du << 24);
    const CodeMode mode = Code_GetMode();
    // Bytecode mode is set only while the entry is added; the previous mode returns straight
    // afterwards.
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
    Code_SetMode(mode);
    ASSERT_NE(entry, nullptr);
    entry->name = "obtest_probe_code";
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(bytes.size());
    // The buffer is marked as owner of its code, so it gets its own copy and not the local
    // vector's storage.
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(bytes.size() + 1));
    memcpy(buffer->code, bytes.data(), bytes.size());
    buffer->ownsCode = true;
    entry->bytecode = buffer;

    // Neither possible answer is -1, so a probe that never ran cannot pass for one that did.
    g_probeAnswer = -1;
    RValue result;
    Value_InitUndefined(&result);
    VM_ExecCode(entry, gui, gui, &result, nullptr, 0, nullptr);
    Value_Free(&result);
    EXPECT_EQ(g_probeAnswer, 0) << "the GUI-layer instance is found from its own category";
    // Outside any running code the struct asks in the room category.
    g_probeAnswer = -1;
    F_ProbeFromStruct(&result, nullptr, nullptr, 0, nullptr);
    // 1 means empty: the GUI-layer instance is still there but is not seen from the room category.
    EXPECT_EQ(g_probeAnswer, 1);
}
