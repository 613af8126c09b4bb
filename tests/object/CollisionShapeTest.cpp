// Bounding boxes and the shape tests of single instances: exact and legacy
// edges, pixel centres, scales, rotation, and instances that cannot collide.
#include <gtest/gtest.h>

#include "runner/object/Instance_BBox.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/SpatialTree.h"
#include "runner/room/Room.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;
using objtest::Obj;

namespace {

class CollisionShapeTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({colltest::Plain("oA"), colltest::Plain("oB")}));
        spritemasktest::Define(0, BoxSprite(10, 10));
        spritemasktest::Define(1, BoxSprite(1, 1));
        spritemasktest::Define(2, BoxSprite(20, 10, 5, 5));
        spritemasktest::Define(3, BoxSprite(20, 10, 10, 5, kSpriteCollideRotated));
    }
    void Legacy(bool on) {
        if (on) {
            g_GameOptions.OptionFlags |= kOptionLegacyCollision;
        } else {
            g_GameOptions.OptionFlags &= ~kOptionLegacyCollision;
        }
    }
};

}  // namespace

TEST_F(CollisionShapeTest, BoxesFollowOriginScaleAndMirroring) {
    CInstance* a = Make(0, 100, 50, 2);
    a->ComputeBoundingBox(false);
    EXPECT_FLOAT_EQ(a->bboxLeft, 95);
    EXPECT_FLOAT_EQ(a->bboxRight, 115);
    EXPECT_FLOAT_EQ(a->bboxTop, 45);
    EXPECT_FLOAT_EQ(a->bboxBottom, 55);
    // A negative scale mirrors the box about the origin, keeping its width.
    a->SetImageXScale(-1);
    a->ComputeBoundingBox(false);
    EXPECT_FLOAT_EQ(a->bboxLeft, 85);
    EXPECT_FLOAT_EQ(a->bboxRight, 105);
    // A quarter turn swaps the extents around the origin.
    a->SetImageXScale(1);
    a->SetImageAngle(90);
    a->ComputeBoundingBox(false);
    EXPECT_NEAR(a->bboxLeft, 95, 1e-3);
    EXPECT_NEAR(a->bboxRight, 105, 1e-3);
    EXPECT_NEAR(a->bboxTop, 35, 1e-3);
    EXPECT_NEAR(a->bboxBottom, 55, 1e-3);
    EXPECT_EQ(a->instanceFlags & kInstBoxDirty, 0u);
}

TEST_F(CollisionShapeTest, EdgesAreOpenOutsideTheLegacyModeAndInclusiveInIt) {
    struct Case {
        bool legacy;
        float bx;     // second 10 x 10 instance's x (first at 0)
        bool collide;
    };
    const Case cases[] = {
        {false, 10, false},  // touching boxes
        {false, 9.5f, true},
        {true, 10, false},   // 0..9 and 10..19 inclusive
        {true, 9, true},     // 0..9 and 9..18 share a column
    };
    for (const Case& c : cases) {
        Legacy(c.legacy);
        CInstance* a = Make(0, 0, 0, 0);
        CInstance* b = Make(1, c.bx, 0, 0);
        EXPECT_EQ(a->CollideInstance(b, true), c.collide) << "legacy " << c.legacy << " x " << c.bx;
        a->instanceFlags |= kInstDestroyed;
        b->instanceFlags |= kInstDestroyed;
    }
}

TEST_F(CollisionShapeTest, OverlapWithoutACommonPixelCentreIsNoCollision) {
    CInstance* a = Make(0, 10.3f, 0, 1);
    CInstance* b = Make(1, 10.9f, 0, 1);
    EXPECT_FALSE(a->CollideInstance(b, true));
    b->SetPosition(10.0f, 0);
    EXPECT_TRUE(a->CollideInstance(b, true));
}

TEST_F(CollisionShapeTest, PointLineRectangleAndEllipseAgainstABox) {
    CInstance* a = Make(0, 0, 0, 0);  // box 0..10
    EXPECT_TRUE(a->CollidePoint(9.9f, 5, false));
    EXPECT_FALSE(a->CollidePoint(10, 5, false)) << "the right edge is outside";
    EXPECT_TRUE(a->CollideLine(-5, -5, 20, 20, false));
    EXPECT_FALSE(a->CollideLine(-5, 12, 20, 30, false));
    EXPECT_FALSE(a->CollideLine(10, 0, 20, 10, false)) << "a line starting on the open right edge";
    EXPECT_TRUE(a->CollideRectangle(9, 9, 30, 30, false));
    EXPECT_FALSE(a->CollideRectangle(10, 0, 30, 30, false));
    // The ellipse inscribed in (8, 8)-(20, 20) misses the corner (10, 10).
    EXPECT_FALSE(a->CollideEllipse(9, 9, 30, 30, false));
    EXPECT_TRUE(a->CollideEllipse(5, 5, 30, 30, false));
    // A zero-width ellipse rectangle is the rectangle test.
    EXPECT_EQ(a->CollideEllipse(5, -5, 5, 20, false), a->CollideRectangle(5, -5, 5, 20, false));
    Legacy(true);
    a->instanceFlags |= kInstBoxDirty;  // box 0..9 inclusive
    EXPECT_TRUE(a->CollidePoint(9, 5, false));
    EXPECT_FALSE(a->CollidePoint(10, 5, false));
}

TEST_F(CollisionShapeTest, RotatedRectangleKindRefinesTheBox) {
    // A 20 x 10 sprite turned 45 degrees about its centre: its box corner
    // region lies outside the rotated rectangle.
    CInstance* a = Make(0, 100, 100, 3, 1, 1, 45);
    a->ComputeBoundingBox(false);
    EXPECT_TRUE(a->CollidePoint(100, 100, false));
    EXPECT_FALSE(a->CollidePoint(a->bboxLeft + 1, a->bboxTop + 1, false));
    CInstance* b = Make(1, a->bboxLeft - 5, a->bboxTop - 5, 0);  // its 10 x 10 box reaches the corner only
    EXPECT_FALSE(a->CollideInstance(b, true));
    b->SetPosition(95, 95);
    EXPECT_TRUE(a->CollideInstance(b, true));
}

TEST_F(CollisionShapeTest, InstancesWithoutSpriteOrMaskNeverCollide) {
    CInstance* a = Create(0, 40, 30);
    a->ComputeBoundingBox(false);
    EXPECT_EQ(a->bboxLeft, 40);
    EXPECT_EQ(a->bboxRight, 40);
    EXPECT_EQ(a->bboxTop, 30);
    CInstance* b = Make(1, 35, 25, 0);
    EXPECT_FALSE(a->CollidePoint(40, 30, false));
    EXPECT_FALSE(b->CollideInstance(a, true));
    // A mask alone is enough.
    a->SetMaskIndex(0);
    EXPECT_TRUE(b->CollideInstance(a, true));
}

TEST_F(CollisionShapeTest, DestroyedInstancesNeverCollide) {
    CInstance* a = Make(0, 0, 0, 0);
    CInstance* b = Make(1, 5, 5, 0);
    ASSERT_TRUE(a->CollideInstance(b, true));
    b->instanceFlags |= kInstDestroyPending;
    EXPECT_FALSE(a->CollideInstance(b, true));
    EXPECT_FALSE(b->CollidePoint(6, 6, false));
}

// A query for an object tests it through the trees when it has at least as
// many instances as a tree holds, one by one when it has fewer.
TEST_F(CollisionShapeTest, TheTreeChoiceComparesInstanceCountsWithTheTrees) {
    for (int i = 0; i < 40; ++i) Make(0, float(i * 20), 0, 0);
    for (int i = 0; i < 5; ++i) Make(1, float(i * 20), 100, 0);
    EXPECT_EQ(Collision_PrepareTree(0), 1);  // the trees are empty: object 0's 40 go in
    EXPECT_EQ(Collision_GetTree(0)->Count(), 40);
    EXPECT_EQ(Collision_PrepareTree(1), 2);  // 5 against 40
    ASSERT_EQ(Collision_PrepareTree(kTargetAll), 1);
    EXPECT_EQ(Collision_GetTree(0)->Count(), 45);
    EXPECT_EQ(Collision_PrepareTree(0), 2);  // 40 against 45
    EXPECT_EQ(Collision_QueryPoint(25, 5, 0, false, nullptr, nullptr) != nullptr, true);
}

// While rollback play runs a managed object is tested one by one, even when
// it has no instance at all; with play stopped an empty object has nothing
// to test.
TEST_F(CollisionShapeTest, AManagedObjectIsTestedOneByOneWhileRollbackPlayRuns) {
    CObject* object = Object_FindByIndex(1);
    ASSERT_NE(object, nullptr);
    object->flags |= kObjectManaged;
    EXPECT_EQ(Collision_PrepareTree(1), -1);
    Collision_SetRollbackActive(true);
    EXPECT_EQ(Collision_PrepareTree(1), 2);
    Collision_SetRollbackActive(false);
    object->flags &= ~kObjectManaged;
}

// Purging more than 250 destroyed instances drops the trees and rebuilds
// them once; 250 are taken out one by one. Either way the trees hold the
// survivors and no more.
TEST_F(CollisionShapeTest, PurgingMoreThan250InstancesRebuildsTheTrees) {
    for (const int destroyed : {250, 251}) {
        SCOPED_TRACE(destroyed);
        std::vector<CInstance*> made;
        for (int i = 0; i < destroyed + 10; ++i) made.push_back(Make(0, float(i * 20), 0, 0));
        ASSERT_EQ(Collision_PrepareTree(kTargetAll), 1);
        Collision_FlushDirtyBoxes();
        ASSERT_EQ(Collision_GetTree(0)->Count(), destroyed + 10);
        for (int i = 0; i < destroyed; ++i) Instance_DestroyWithEvents(made[size_t(i)]);
        CurrentRoom->RemoveMarkedInstances();
        EXPECT_EQ(CurrentRoom->activeCount, 10);
        EXPECT_EQ(Collision_GetTree(0)->Count(), 10);
        EXPECT_NE(Collision_QueryPoint(float(destroyed * 20 + 5), 5, 0, false, nullptr, nullptr), nullptr);
        for (int i = destroyed; i < destroyed + 10; ++i) Instance_DestroyWithEvents(made[size_t(i)]);
        CurrentRoom->RemoveMarkedInstances();
        Collision_ResetTrees();
        g_AllObjectsSpatial = false;
    }
}

// Clearing a room (as every new room is) rebuilds the trees and forgets that
// a query filled them with every instance.
TEST_F(CollisionShapeTest, ClearingARoomForgetsTheLazilyFilledTrees) {
    Make(0, 0, 0, 0);
    ASSERT_EQ(Collision_PrepareTree(kTargetAll), 1);
    ASSERT_TRUE(g_AllObjectsSpatial);
    delete new CRoom(7);
    EXPECT_FALSE(g_AllObjectsSpatial);
}
