// The instance query, activation and geometry built-ins.
#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Function.h"
#include "tests/object/CollisionFixture.h"

using colltest::BoxSprite;
using objtest::Obj;

namespace {

constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kC = 2;  // child of kB

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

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
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({colltest::Plain("oA"), colltest::Plain("oB"), colltest::Plain("oC", kB)}));
        SpriteMask_Define(0, BoxSprite(10, 10));
    }
};

}  // namespace

TEST_F(QueryTest, NearestFurthestAndFind) {
    CInstance* a = Make(kA, 0, 0, 0);
    CInstance* b1 = Make(kB, 10, 0, 0);
    CInstance* c = Make(kC, 20, 0, 0);
    CInstance* b2 = Make(kB, 30, 0, 0);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(12), Num(0), Num(kB)})), b1->id);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(15), Num(0), Num(kB)})), b1->id) << "first one on ties";
    EXPECT_EQ(RefOf(Call("instance_furthest", a, {Num(0), Num(0), Num(kB)})), b2->id);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(0), Num(0), Num(kTargetAll)})), a->id);
    EXPECT_EQ(RefOf(Call("instance_nearest", a, {Num(0), Num(0), Num(b1->id)})), kTargetNoone);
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

TEST_F(QueryTest, RegionDeactivationThenDeactivateAllLeavesNothingLive) {
    CInstance* a = Make(kA, 0, 0, 0);
    Make(kB, 100, 100, 0);
    Make(kC, 300, 300, 0);
    Call("instance_deactivate_region", a, {Num(90), Num(90), Num(50), Num(50), Num(1), Num(1)});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 2);
    EXPECT_EQ(Call("instance_number", a, {Num(kB)}).real, 1) << "only the child outside the region is left";
    Call("instance_deactivate_all", a, {Num(0)});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 0);
    Call("instance_activate_region", a, {Num(250), Num(250), Num(100), Num(100), Num(1)});
    EXPECT_EQ(Call("instance_number", a, {Num(kC)}).real, 1);
    Call("instance_activate_all", a, {});
    EXPECT_EQ(Call("instance_number", a, {Num(kTargetAll)}).real, 3);
}

TEST_F(QueryTest, Distances) {
    CInstance* a = Make(kA, 0, 0, 0);  // box 0..10
    EXPECT_EQ(Call("distance_to_point", a, {Num(5), Num(5)}).real, 0);
    EXPECT_EQ(Call("distance_to_point", a, {Num(13), Num(14)}).real, 5);
    EXPECT_EQ(Call("distance_to_object", a, {Num(kB)}).real, 1000000);
    Make(kB, 40, 0, 0);
    Make(kC, 10, 30, 0);
    EXPECT_EQ(Call("distance_to_object", a, {Num(kB)}).real, 20);
}

TEST_F(QueryTest, GeometryBuiltins) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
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
