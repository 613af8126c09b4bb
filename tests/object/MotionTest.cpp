// The motion built-ins against walls of solid instances: contact and outside
// moves, bounces, move_and_collide, wrapping, snapping, distances, and the
// linear and potential planners.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/object/Motion.h"
#include "runner/object/Path.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;

namespace {

constexpr int32_t kMover = 0;
constexpr int32_t kWall = 1;
constexpr int32_t kSprite = 0;  // 10 x 10, origin at the top-left

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

class MotionTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        objtest::Obj wall = colltest::Plain("oWall");
        ASSERT_TRUE(LoadObjects({colltest::Plain("oMover"), wall}));
        spritemasktest::Define(kSprite, BoxSprite(10, 10));
    }
    void TearDown() override {
        Motion_PotentialSettings(30, 10, 3, true);  // the defaults, for the tests after
        Path_FreeAll();
        CollisionGame::TearDown();
    }

    CInstance* Wall(float x, float y) {
        CInstance* w = Make(kWall, x, y, kSprite);
        w->instanceFlags |= kInstSolid;
        w->MarkMoved();
        return w;
    }

    RValue Call(const char* name, CInstance* self, std::vector<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        RValue result;
        Value_InitUndefined(&result);
        if (id >= 0) Builtin_Row(id)->routine(&result, self, self, int(args.size()), args.data());
        return result;
    }
};

TEST_F(MotionTest, MoveContactStopsAtTheWallOrTheLimit) {
    Wall(50, 0);
    CInstance* m = Make(kMover, 0, 0, kSprite);
    Call("move_contact_solid", m, {Num(0), Num(2.5)});
    EXPECT_EQ(m->x, 2);  // 2.5 rounds to 2 steps
    Call("move_contact_solid", m, {Num(0), Num(0)});
    EXPECT_EQ(m->x, 40);  // touching the wall
    CInstance* free = Make(kMover, 0, 100, kSprite);
    Call("move_contact_solid", free, {Num(0), Num(-1)});
    EXPECT_EQ(free->x, 1000);  // no limit: at most 1000 pixels
}

TEST_F(MotionTest, ContactAndOutsideMovesWithNaNOrHugeDistances) {
    // A NaN distance moves nothing; a huge one walks at most 100,000 pixels
    // (one collision test each), not a billion.
    CInstance* m = Make(kMover, 0, 0, kSprite);
    Call("move_contact_solid", m, {Num(0), Num(NAN)});
    EXPECT_EQ(m->x, 0);
    Call("move_contact_all", m, {Num(0), Num(1e9)});
    EXPECT_EQ(m->x, 100000);
    Call("move_contact_solid", m, {Num(180), Num(INFINITY)});
    EXPECT_EQ(m->x, 0);
    Wall(200, 0);
    CInstance* stuck = Make(kMover, 205, 0, kSprite);
    Call("move_outside_solid", stuck, {Num(0), Num(NAN)});
    EXPECT_EQ(stuck->x, 205);
    Call("move_outside_solid", stuck, {Num(0), Num(3e38)});
    EXPECT_EQ(stuck->x, 210);
}

TEST_F(MotionTest, MoveOutsideLeavesTheWall) {
    Wall(0, 0);
    CInstance* m = Make(kMover, 5, 0, kSprite);
    Call("move_outside_solid", m, {Num(0), Num(0)});
    EXPECT_EQ(m->x, 10);
    // Solid-only tests ignore a non-solid instance; the _all form does not.
    Make(kWall, 10, 30, kSprite);
    CInstance* n = Make(kMover, 12, 30, kSprite);
    Call("move_outside_solid", n, {Num(0), Num(0)});
    EXPECT_EQ(n->x, 12);
    Call("move_outside_all", n, {Num(0), Num(0)});
    EXPECT_EQ(n->x, 20);
}

TEST_F(MotionTest, BounceOffAWallAndACorner) {
    Wall(20, 0);
    CInstance* m = Make(kMover, 5, 0, kSprite);
    m->SetHSpeed(8);
    m->SetVSpeed(3);
    Call("move_bounce_solid", m, {Num(0)});
    EXPECT_EQ(m->hSpeed, -8);
    EXPECT_EQ(m->vSpeed, 3);

    // A corner: the diagonal step is blocked, each axis on its own is free.
    Wall(100, 100);
    CInstance* c = Make(kMover, 85, 85, kSprite);
    c->SetHSpeed(8);
    c->SetVSpeed(8);
    Call("move_bounce_solid", c, {Num(0)});
    EXPECT_EQ(c->hSpeed, -8);
    EXPECT_EQ(c->vSpeed, -8);
}

TEST_F(MotionTest, AdvancedBounceTurnsAwayFromAWall) {
    Wall(20, -50);
    Wall(20, -40);
    Wall(20, -30);
    Wall(20, -20);
    Wall(20, -10);
    Wall(20, 0);
    Wall(20, 10);
    Wall(20, 20);
    Wall(20, 30);
    CInstance* m = Make(kMover, 5, 0, kSprite);
    m->SetDirection(0);
    m->SetSpeed(8);
    Call("move_bounce_solid", m, {Num(1)});
    EXPECT_GT(m->direction, 90);
    EXPECT_LT(m->direction, 270);
}

TEST_F(MotionTest, MoveAndCollide) {
    CInstance* wall = Wall(30, 5);
    CInstance* m = Make(kMover, 0, 0, kSprite);

    // Nothing to do: no move, or already overlapping the target.
    RValue r = Call("move_and_collide", m, {Num(0), Num(0), Num(kWall)});
    ASSERT_EQ(Value_Kind(&r), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(r.arr->length, 0);
    CInstance* inside = Make(kMover, 32, 0, kSprite);  // overlaps the wall
    r = Call("move_and_collide", inside, {Num(5), Num(0), Num(kWall)});
    EXPECT_EQ(r.arr->length, 0);
    EXPECT_EQ(inside->x, 32);

    // Straight into the wall's upper half: it slides off upwards at 45
    // degrees and reports the wall once.
    r = Call("move_and_collide", m, {Num(40), Num(0), Num(kWall)});
    ASSERT_EQ(r.arr->length, 1);
    EXPECT_EQ(Value_RefIndex(&r.arr->elements[0]), wall->id);
    EXPECT_LT(m->y, 0);
    EXPECT_GT(m->x, 20);
    Value_Free(&r);

    // noone ends at once.
    r = Call("move_and_collide", m, {Num(5), Num(0), Num(kTargetNoone)});
    EXPECT_EQ(r.arr->length, 0);
}

TEST_F(MotionTest, MoveAndCollideWithASlideDirectionKeepsSlidingUntilTheWidestTry) {
    // A low wall ahead: the second step of 5 meets it. The first slide
    // candidate (j = 1) is free, and the wider ones after it (j = 2, 3) are
    // tried from there and taken too, each draining j steps of the length, so
    // the next step finds nothing left.
    Wall(15, 8);
    CInstance* m = Make(kMover, 0, 0, kSprite);
    RValue r = Call("move_and_collide", m, {Num(20), Num(0), Num(kWall), Num(4), Num(0), Num(-1)});
    ASSERT_EQ(Value_Kind(&r), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(r.arr->length, 1);
    const float d = 0.70710677f * 5;
    float x = 5, y = 0;
    for (int j = 1; j <= 3; ++j) {
        x += d * 1;
        y += d * -float(j);
    }
    EXPECT_FLOAT_EQ(m->x, x);
    EXPECT_FLOAT_EQ(m->y, y);
    Value_Free(&r);
}

TEST_F(MotionTest, MoveAndCollideReportsATargetOfAnotherReferenceType) {
    CInstance* m = Make(kMover, 0, 0, kSprite);
    RValue sprite;
    Value_InitRefTyped(&sprite, REF_SPRITE, 0);
    RValue r = Call("move_and_collide", m, {Num(5), Num(0), sprite});
    EXPECT_STREQ(Error_LastText(),
                 "Collision test being called with handle that isn't a tilemap, instance or object 16777217\n");
    Value_Free(&r);
}

TEST_F(MotionTest, WrapSnapAndMotionSetters) {
    CInstance* m = Make(kMover, -1, 5, -1);
    Call("move_wrap", m, {Num(1), Num(0), Num(0)});
    EXPECT_EQ(m->x, float(CurrentRoom->width - 1));
    m->SetPosition(CurrentRoom->width + 3, CurrentRoom->height + 20);
    Call("move_wrap", m, {Num(1), Num(1), Num(10)});
    EXPECT_EQ(m->x, float(CurrentRoom->width + 3));  // within the margin
    EXPECT_EQ(m->y, 0);

    m->SetPosition(25, 17);
    Call("move_snap", m, {Num(10), Num(0)});
    EXPECT_EQ(m->x, 20);  // 2.5 rounds to even
    EXPECT_EQ(m->y, 17);

    Call("motion_set", m, {Num(-90), Num(4)});
    EXPECT_EQ(m->direction, 270);
    EXPECT_EQ(m->vSpeed, 4);
    Call("motion_add", m, {Num(0), Num(3)});
    EXPECT_EQ(m->hSpeed, 3);
    EXPECT_EQ(m->speed, 5);
    Call("move_towards_point", m, {Num(20), Num(0), Num(2)});
    EXPECT_EQ(m->direction, 90);
    EXPECT_EQ(m->speed, 2);
}

TEST_F(MotionTest, MoveRandomLandsFreeSnappedAndInsideTheRoom) {
    for (int i = 0; i < 20; ++i) Wall(float(i * 30), 40);
    CInstance* m = Make(kMover, 0, 0, kSprite);
    for (int i = 0; i < 50; ++i) {
        Call("move_random", m, {Num(8), Num(8)});
        EXPECT_EQ(int(m->x) % 8, 0);
        EXPECT_EQ(int(m->y) % 8, 0);
        EXPECT_GE(m->x, 0);
        EXPECT_LE(m->x + 10, float(CurrentRoom->width));
        EXPECT_LE(m->y + 10, float(CurrentRoom->height));
        EXPECT_TRUE(Instance_PlaceFree(m, m->x, m->y));
    }
}

TEST_F(MotionTest, Distances) {
    CInstance* m = Make(kMover, 0, 0, kSprite);
    RValue d = Call("distance_to_point", m, {Num(13), Num(14)});
    EXPECT_NEAR(d.real, 5, 1e-4);  // box right 10, bottom 10 (exact edges)
    d = Call("distance_to_point", m, {Num(5), Num(5)});
    EXPECT_EQ(d.real, 0);
    d = Call("distance_to_object", m, {Num(kWall)});
    EXPECT_EQ(d.real, 1000000);
    Make(kWall, 30, 0, kSprite);
    d = Call("distance_to_object", m, {Num(kWall)});
    EXPECT_NEAR(d.real, 20, 1e-4);
}

TEST_F(MotionTest, NotAnInstanceIsReported) {
    Error_ClearLast();
    Call("motion_set", nullptr, {Num(0), Num(1)});
    EXPECT_STREQ(Error_LastText(), "current self is not an instance");
    Call("path_end", nullptr, {});
    EXPECT_STREQ(Error_LastText(), "path_end :: function cannot be called from outside the scope of an instance");
}

TEST_F(MotionTest, LinearPlanner) {
    Wall(50, 0);
    CInstance* m = Make(kMover, 0, 0, kSprite);
    EXPECT_EQ(Call("mp_linear_step", m, {Num(100), Num(0), Num(8), Num(0)}).real, 0);
    EXPECT_EQ(m->x, 8);
    const int32_t path = Path_Add();
    RValue pathRef;
    Value_InitRefTyped(&pathRef, REF_PATH, path);
    // Blocked at the wall: false, and the instance is back where it was.
    EXPECT_EQ(Call("mp_linear_path", m, {pathRef, Num(100), Num(0), Num(8), Num(0)}).real, 0);
    EXPECT_EQ(m->x, 8);
    EXPECT_GE(Path_Get(path)->GetPointCount(), 2);
    // A free route ends on the goal.
    EXPECT_EQ(Call("mp_linear_path", m, {pathRef, Num(8), Num(100), Num(8), Num(0)}).real, 1);
    CPath* p = Path_Get(path);
    EXPECT_EQ(p->GetPoint(p->GetPointCount() - 1).y, 100);
    EXPECT_FALSE(p->GetClosed());

    // A missing path is reported and the result stays undefined.
    Error_ClearLast();
    RValue r = Call("mp_linear_path", m, {Num(42), Num(8), Num(100), Num(8), Num(0)});
    EXPECT_EQ(Value_Kind(&r), uint32_t(VALUE_UNDEFINED));
    EXPECT_STREQ(Error_LastText(), "Trying to assign to a non-existing path.");
}

TEST_F(MotionTest, PotentialPlannerGoesAroundAWall) {
    for (int i = -3; i <= 3; ++i) Wall(60, float(100 + i * 10));
    CInstance* m = Make(kMover, 0, 100, kSprite);
    const int32_t path = Path_Add();
    RValue pathRef;
    Value_InitRefTyped(&pathRef, REF_PATH, path);
    EXPECT_EQ(Call("mp_potential_path", m, {pathRef, Num(150), Num(100), Num(4), Num(4), Num(0)}).real, 1);
    EXPECT_EQ(m->x, 0);  // put back
    CPath* p = Path_Get(path);
    EXPECT_EQ(p->GetPoint(p->GetPointCount() - 1).x, 150);
    // A factor below 1 refuses.
    EXPECT_EQ(Call("mp_potential_path", m, {pathRef, Num(150), Num(100), Num(4), Num(0.5), Num(0)}).real, 0);
}

TEST_F(MotionTest, PlannersFollowTheWorkedCases) {
    struct Direction {
        float x, y, degrees;
    } directions[] = {{0, 10, 270}, {0, -10, 90}, {10, 0, 0}, {-10, 0, 180}, {10, -10, 45}, {0, 0, 0}};
    for (const Direction& d : directions) {
        EXPECT_FLOAT_EQ(Motion_PointDirection(0, 0, d.x, d.y), d.degrees) << d.x << "," << d.y;
    }

    // A goal at the instance's place: every planner succeeds at once, a path
    // holds the start and the goal.
    CInstance* m = Make(kMover, 40, 40, kSprite);
    EXPECT_TRUE(Motion_LinearStep(m, 40, 40, 4, kTargetAll, false));
    EXPECT_TRUE(Motion_PotentialStep(m, 40, 40, 4, kTargetAll, false));
    const int32_t path = Path_Add();
    for (bool potential : {false, true}) {
        EXPECT_TRUE(potential ? Motion_PotentialPath(m, path, 40, 40, 4, 2, kTargetAll, false)
                              : Motion_LinearPath(m, path, 40, 40, 4, kTargetAll, false));
        ASSERT_EQ(Path_Get(path)->GetPointCount(), 2) << potential;
        EXPECT_EQ(Path_Get(path)->GetPoint(1).x, 40) << potential;
    }

    // A goal one step away but blocked: reached, and not moved.
    CInstance* s = Make(kMover, 0, 200, kSprite);
    Wall(15, 200);
    EXPECT_TRUE(Motion_LinearStep(s, 8, 200, 8, kTargetAll, false));
    EXPECT_EQ(s->x, 0);

    // A wall straight ahead: the potential step turns on the spot by the
    // maximum rotation; with every setting 0 (stored as 1) by one degree.
    CInstance* p = Make(kMover, 0, 100, kSprite);
    for (int i = -2; i <= 2; ++i) Wall(12, float(100 + i * 10));
    EXPECT_FALSE(Motion_PotentialStep(p, 100, 100, 4, kTargetAll, false));
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 100);
    EXPECT_FLOAT_EQ(p->direction, 30);
    p->SetDirection(0);
    Motion_PotentialSettings(0, 0, 0, true);
    EXPECT_FALSE(Motion_PotentialStep(p, 100, 100, 4, kTargetAll, false));
    EXPECT_EQ(p->x, 0);
    EXPECT_FLOAT_EQ(p->direction, 1);
}

}  // namespace
