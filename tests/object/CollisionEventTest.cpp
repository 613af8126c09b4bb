// The collision pass: pairs found through the check list and the trees,
// events delivered once per pair to both sides, solid partners put back, and
// layer categories kept apart.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Kwl.h"
#include "runner/debug/Profiler.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Path.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/ProfiledSections.h"
#include "tests/support/TestRooms.h"
#include "tests/support/SpriteMaskTable.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;
using colltest::BoxSprite;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// oA (0) collides with oP (2); oB (1) only receives; oC (3) is a child of oP.
constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kP = 2;
constexpr int32_t kC = 3;

std::string Who(ZBObjectBase* o) { return std::to_string(static_cast<CInstance*>(o)->id); }

}  // namespace

KWL_EVENT(kwl_Object_oA_Collision_oP) {
    Log().push_back("A:" + Who(selfObject()) + "x" + Who(otherObject()));
}

KWL_EVENT(kwl_Object_oA_Collision_oB) {
    Log().push_back("AB:" + Who(selfObject()) + "x" + Who(otherObject()));
}

KWL_EVENT(kwl_Object_oP_Collision_oA) {
    Log().push_back("P:" + Who(selfObject()) + "x" + Who(otherObject()));
}

namespace {

class CollisionEventTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadObjects({
            Obj{"oA", -1, {Ev{4, kP, "kwl_Object_oA_Collision_oP"}, Ev{4, kB, "kwl_Object_oA_Collision_oB"}}},
            colltest::Plain("oB"),
            Obj{"oP", -1, {Ev{4, kA, "kwl_Object_oP_Collision_oA"}}},
            colltest::Plain("oC", kP),
        }));
        spritemasktest::Define(0, BoxSprite(10, 10));
    }
    CInstance* At(int32_t object, float x, float y) { return Make(object, x, y, 0); }
};

}  // namespace

TEST_F(CollisionEventTest, OverlappingPairsGetBothEventsOnceAndKeepCollidingWhileStill) {
    CInstance* a = At(kA, 0, 0);
    CInstance* p = At(kP, 5, 5);
    At(kP, 100, 100);
    Events_Collisions();
    // The later instance heads the check list, so its side of the pair runs first.
    const std::vector<std::string> once = {"P:" + Who(p) + "x" + Who(a), "A:" + Who(a) + "x" + Who(p)};
    EXPECT_EQ(Log(), once);
    // Neither moves: the second instance was linked again and finds the pair.
    Log().clear();
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
    Log().clear();
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(CollisionEventTest, OneSidedEventsAndChildObjects) {
    CInstance* a = At(kA, 0, 0);
    CInstance* b = At(kB, 5, 5);
    CInstance* c = At(kC, 200, 200);
    At(kA, 195, 195);
    Events_Collisions();
    // oB has no event of its own: only oA's half runs. oC finds oP's events
    // through the spread entry and its instances deliver (4, oC).
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_NE(std::find(Log().begin(), Log().end(), "AB:" + Who(a) + "x" + Who(b)), Log().end());
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(), [&](const std::string& s) { return s.rfind("P:" + Who(c), 0) == 0; }), 1);
}

// A copy of an instance whose box is up to date stands where its source
// stood: an instance coming over it meets it without the copy ever moving.
TEST_F(CollisionEventTest, ACopyThatNeverMovesIsMetWhereItStands) {
    CInstance* a = At(kA, 0, 0);
    CInstance* b = At(kB, 300, 300);
    Events_Collisions();
    ASSERT_EQ(a->instanceFlags & kInstBoxDirty, 0u);
    CInstance* copy = Instance_Copy(a, false);
    ASSERT_NE(copy, nullptr);
    a->SetPosition(600, 600);
    Events_Collisions();
    Log().clear();
    b->SetPosition(5, 5);
    Events_Collisions();
    EXPECT_EQ(Log(), std::vector<std::string>{"AB:" + Who(copy) + "x" + Who(b)});
}

TEST_F(CollisionEventTest, SolidPartnersGoBackToTheirPreviousPositions) {
    CInstance* a = At(kA, 0, 0);
    CInstance* p = At(kP, 50, 0);
    p->instanceFlags |= kInstSolid;
    Events_Collisions();
    ASSERT_TRUE(Log().empty());
    a->xPrevious = 0;
    p->xPrevious = 50;
    a->SetPosition(20, 0);
    p->SetPosition(25, 0);
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(p->x, 50);
}

TEST_F(CollisionEventTest, ThePassIsAProfiledSectionWhileProfilingIsOn) {
    At(kA, 0, 0);
    CInstance* p = At(kP, 5, 5);
    p->SetPosition(6, 6);  // its box is stale: the pass computes it again
    const std::set<uint32_t> sections = proftest::ProfiledSections([] { Events_Collisions(); });
    // The pass, the two instances' test and the box computed for it.
    for (uint32_t id : {kProfileHandleCollision, kProfileCollisionInstance, kProfileComputeBoundingBox}) {
        EXPECT_EQ(sections.count(id), 1u) << id;
    }
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(CollisionEventTest, GuiLayerInstancesNeverMeetRoomLayerInstances) {
    CInstance* a = At(kA, 0, 0);
    CInstance* p = At(kP, 5, 5);
    p->instanceFlags |= kInstTreeGui | kInstTreeOther;
    Collision_RebuildTrees(false);
    Events_Collisions();
    EXPECT_TRUE(Log().empty());
    a->instanceFlags |= kInstTreeGui | kInstTreeOther;
    Collision_RebuildTrees(false);
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(CollisionEventTest, DestroyedPartnersAreSkippedAndAnEmptyPassDeliversNothing) {
    Events_Collisions();
    EXPECT_TRUE(Log().empty());
    At(kA, 0, 0);
    CInstance* p = At(kP, 5, 5);
    p->instanceFlags |= kInstDestroyed;
    Events_Collisions();
    EXPECT_TRUE(Log().empty());
    // Freeing a destroyed instance takes it out of its tree and lists.
    CurrentRoom->RemoveMarkedInstances();
    At(kP, 5, 5);
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
}

namespace {

// oA and oP as above with oP managed: the pair set is built and, during
// rollback play, managed instances collide through the scan of the pairs.
class RollbackCollisionTest : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        Build(2, 0, 1);
    }
    // `count` objects: oA at index a and the managed oP at index p collide;
    // an object at `extra` (when not -1) has a collision event with object 0.
    void Build(int32_t count, int32_t a, int32_t p, int32_t extra = -1) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder.push_back(0);
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oA_Collision_oP", "kwl_Object_oP_Collision_oA"});
        std::vector<pack::ObjectInfo> objects(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) objects[size_t(i)].name = "o" + std::to_string(i);
        objects[size_t(a)].name = "oA";
        objects[size_t(a)].events.push_back({4, p, 0, true});
        objects[size_t(p)].name = "oP";
        objects[size_t(p)].managed = true;
        objects[size_t(p)].events.push_back({4, a, 1, true});
        if (extra >= 0) objects[size_t(extra)].events.push_back({4, 0, 0, true});
        pack::WriteObjects(b, objects);
        m_package = b.Build();
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size()));
        Runner_StartGame();
        testrooms::Define(0);
        ASSERT_TRUE(testrooms::SetCurrent(0));
        Collision_ResetTrees();
        spritemasktest::Define(0, BoxSprite(10, 10));
    }
    void TearDown() override {
        g_CollisionRollbackActive = false;
        g_TreeExclusionMask &= ~kInstManaged;
        CollisionGame::TearDown();
    }
    std::vector<uint8_t> m_package;
};

}  // namespace

TEST_F(RollbackCollisionTest, ManagedInstancesCollideThroughTheScanDuringRollbackPlay) {
    CInstance* a = Make(0, 0, 0, 0);
    CInstance* p = Make(1, 5, 5, 0);
    ASSERT_NE(p->instanceFlags & kInstManaged, 0u);
    Collision_SetRollbackActive(true);
    EXPECT_EQ(p->instanceFlags & kInstInTree, 0u) << "managed instances stay out of the trees";
    Events_Collisions();
    // The tree finds nothing for a; the scan delivers the pair once.
    const std::vector<std::string> expected = {"A:" + Who(a) + "x" + Who(p), "P:" + Who(p) + "x" + Who(a)};
    EXPECT_EQ(Log(), expected);
    Log().clear();
    Collision_SetRollbackActive(false);
    Events_Collisions();
    EXPECT_EQ(Log().size(), 2u);
}

// Every pair of the set is scanned, whatever the objects' places in the
// object table: with more than 512 objects an object of a higher index may
// come first in the table's order.
TEST_F(RollbackCollisionTest, EveryPairOfTheSetIsScannedPastFiveHundredAndTwelveObjects) {
    struct Case {
        int32_t count, a, p, extra;
    };
    const Case cases[] = {{600, 5, 100, 516}, {1100, 513, 2, 1024}, {2, 0, 1, -1}};
    for (const Case& c : cases) {
        Log().clear();
        Build(c.count, c.a, c.p, c.extra);
        CInstance* a = Make(c.a, 0, 0, 0);
        CInstance* p = Make(c.p, 5, 5, 0);
        Collision_SetRollbackActive(true);
        Events_Collisions();
        // The instance of the lower object index gets its event first.
        std::vector<std::string> expected = {"A:" + Who(a) + "x" + Who(p), "P:" + Who(p) + "x" + Who(a)};
        if (c.p < c.a) std::swap(expected[0], expected[1]);
        EXPECT_EQ(Log(), expected) << c.a << " and " << c.p;
        Collision_SetRollbackActive(false);
    }
}

TEST_F(RollbackCollisionTest, LegacyModeMovesSolidPartnersOnAlongPathAndSpeedAfterTheEvents) {
    // The scan of rollback play tests the moved pair with fresh boxes.
    g_GameOptions.OptionFlags |= kOptionLegacyCollision;
    Collision_SetRollbackActive(true);
    // A straight path 100 pixels long to the right of (10, 20); speed 10
    // moves a tenth of it per step.
    const int32_t path = Path_Add();
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(10, 20, 100);
    Path_Get(path)->AddPoint(110, 20, 100);
    struct Case {
        float partnerSpeed;  // the solid partner's hspeed
        float endX, endPosition;
    };
    // Moving away, the partner no longer meets the walker, which stays one
    // path step on; standing still, it meets it again and both go back.
    const Case cases[] = {{50, 20, 0.1f}, {0, 10, 0}};
    for (const Case& c : cases) {
        Log().clear();
        CInstance* a = Make(0, 0, 0, 0);
        a->StartPath(path, 10, 1, 0, false, 0);
        a->xPrevious = a->x;
        a->yPrevious = a->y;
        a->pathState->pathPositionPrevious = a->pathState->pathPosition;
        CInstance* p = Make(1, 25, 20, 0);
        p->instanceFlags |= kInstSolid;
        p->SetHSpeed(c.partnerSpeed);
        p->xPrevious = 25;
        p->yPrevious = 20;
        a->AdvancePath();  // the step's motion: into the partner
        ASSERT_FLOAT_EQ(a->x, 20);
        Events_Collisions();
        EXPECT_EQ(Log().size(), 2u) << c.partnerSpeed;
        EXPECT_FLOAT_EQ(a->x, c.endX) << c.partnerSpeed;
        EXPECT_FLOAT_EQ(a->pathState->pathPosition, c.endPosition) << c.partnerSpeed;
        a->instanceFlags |= kInstDestroyed;
        p->instanceFlags |= kInstDestroyed;
        CurrentRoom->RemoveMarkedInstances();
    }
    Path_FreeAll();
}
