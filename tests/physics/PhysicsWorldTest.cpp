// The physics world of a room: bodies from the objects' settings fall and
// rest, positions and angles come back into the instances, contacts become
// collision events for the objects that have them, and a fixed scene runs
// the same every time.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"
#include "runner/object/Instance_Create.h"
#include "runner/physics/Physics_Internal.h"
#include "tests/debug/ReporterReset.h"
#include "tests/physics/PhysicsFixture.h"
#include "runner/code/Code_Exception.h"
#include "runner/debug/Error_Report.h"

using namespace kwl;
using phystest::Log;

namespace {

constexpr int32_t kBall = 0;
constexpr int32_t kGround = 1;
constexpr int32_t kGhost = 2;
constexpr int32_t kWheel = 3;

// Points of the contact seen from the asking instance, recorded in its event.
struct ContactSeen {
    double points = -1;
    double normalY = 0;
};
ContactSeen g_ballSeen;
ContactSeen g_groundSeen;
// Set: the ball's event removes the ground's fixture 0.
bool g_removeGroundFixture = false;
// Set: the ball's event destroys the instance it met.
bool g_ballDestroysOther = false;

// The ball's and the ground's events are shared by every fixture of this
// file: each starts them plain, whatever the case before it asked of them.
class ContactEventsGame : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        g_ballSeen = ContactSeen();
        g_groundSeen = ContactSeen();
        g_removeGroundFixture = false;
        g_ballDestroysOther = false;
    }
};

std::string Who(ZBObjectBase* o) { return std::to_string(static_cast<CInstance*>(o)->id); }

}  // namespace

KWL_EVENT(kwl_Object_oBall_Collision_oGround) {
    Log().push_back("ball:" + Who(selfObject()) + "x" + Who(otherObject()));
    CInstance* me = static_cast<CInstance*>(selfObject());
    Physics_GetVariable(me, PHY_COLLISION_POINTS, 0, &g_ballSeen.points);
    Physics_GetVariable(me, PHY_COL_NORMAL_Y, 0, &g_ballSeen.normalY);
    if (g_removeGroundFixture) static_cast<CInstance*>(otherObject())->physicsObject->RemoveFixture(0);
    if (g_ballDestroysOther) Instance_DestroyWithEvents(otherObject());
}

KWL_EVENT(kwl_Object_oGround_Collision_oBall) {
    Log().push_back("ground:" + Who(selfObject()) + "x" + Who(otherObject()));
    g_groundSeen.points = -1;
    Physics_GetVariable(static_cast<CInstance*>(selfObject()), PHY_COLLISION_POINTS, 0, &g_groundSeen.points);
}

namespace {

class PhysicsWorldTest : public ContactEventsGame {
protected:
    void SetUp() override {
        ContactEventsGame::SetUp();
        pack::ObjectInfo wheel = phystest::Object("oWheel");
        wheel.usesPhysics = true;
        wheel.shape = 0;
        wheel.density = 0;
        wheel.vertices = {{8, 8}, {8, 0}};
        ASSERT_TRUE(Load({phystest::BoxObject("oBall", 16, 16, 0.5f, {{4, kGround, 0, true}}),
                          phystest::BoxObject("oGround", 320, 16, 0, {{4, kBall, 1, true}}),
                          phystest::BoxObject("oGhost", 16, 16, 0.5f), wheel},
                         {"kwl_Object_oBall_Collision_oGround", "kwl_Object_oGround_Collision_oBall"}));
    }
};

// A placed instance whose body cannot be made is reported for its object
// while the room's copy makes it.
TEST_F(PhysicsWorldTest, APlacedBodyThatCannotBeMadeIsReportedForItsObject) {
    pack::RoomInstanceInfo placed;
    placed.x = placed.y = 40;
    placed.object = 0;
    placed.id = 100001;
    placed.xScale = 2;  // a circle must scale alike on both axes
    pack::ObjectInfo wheel = phystest::Object("oWheel");
    wheel.usesPhysics = true;
    wheel.shape = 0;
    wheel.vertices = {{8, 8}, {8, 0}};
    // The reports are headed as the started runner heads them.
    Error_InstallReporter();
    std::string heading;
    try {
        Load({wheel}, {}, true, {placed});
    } catch (ZBKWLException& e) {
        ZBObjectBase* error = e.GetValue()->obj;
        const RValue* text = error != nullptr ? error->FindVarByName("longMessage") : nullptr;
        if (text != nullptr && Value_Kind(text) == VALUE_STRING) heading = Value_GetText(text);
    }
    errtest::UninstallReporter();
    EXPECT_NE(heading.find("for object oWheel:"), std::string::npos) << heading;
    EXPECT_NE(heading.find("should not vary across axes: oWheel"), std::string::npos) << heading;
}

TEST_F(PhysicsWorldTest, BodiesFallRestAndWriteBackPositionAndAngle) {
    CInstance* ball = Create(kBall, 100, 100);
    CInstance* ground = Create(kGround, 0, 200);
    ASSERT_NE(ball->physicsObject, nullptr);
    EXPECT_EQ(Var(ball, PHY_DYNAMIC), 1);
    EXPECT_EQ(Var(ground, PHY_DYNAMIC), 0);

    // Ten frames of free fall, one kit step of 1/60 s each: after n steps
    // y grows by g dt^2 n (n + 1) / 2 metres.
    Physics_SetVariable(ball, PHY_ROTATION, 30);
    Step(10);
    const double dt = 1.0 / 60.0;
    EXPECT_NEAR(ball->y, 100 + 10 * dt * dt * 55 / 0.1, 0.01);
    EXPECT_FLOAT_EQ(ball->x, 100);
    EXPECT_NEAR(Var(ball, PHY_POSITION_YPREVIOUS), ball->y - Var(ball, PHY_LINEAR_VELOCITY_Y) * dt, 0.01);
    // The angle goes into image_angle counter-clockwise: -a in degrees.
    EXPECT_NEAR(ball->imageAngle, -30, 1e-3);
    EXPECT_NEAR(Var(ball, PHY_ROTATION), 30, 1e-3);

    // It comes to rest flat on the ground, a skin's width above it.
    Step(200);
    EXPECT_NEAR(ball->y, 200 - 16, 0.5);
    EXPECT_NEAR(remainder(ball->imageAngle, 90), 0, 0.5);
    EXPECT_FLOAT_EQ(ground->y, 200);
}

// The body of a physics object is made from a fixture definition of the
// table, which takes the next fixture id and goes once the body is made.
TEST_F(PhysicsWorldTest, AnObjectsBodyUsesUpAFixtureId) {
    const int32_t before = int32_t(Call("physics_fixture_create", {}));
    ASSERT_NE(Create(kBall, 100, 100)->physicsObject, nullptr);
    const int32_t after = int32_t(Call("physics_fixture_create", {}));
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(PhysicsFixture_Find(before + 1), nullptr);
}

TEST_F(PhysicsWorldTest, ACircleBodySitsAtItsCentreAndWritesBackThroughTheTurnedOffset) {
    CInstance* wheel = Create(kWheel, 50, 60);
    ASSERT_NE(wheel->physicsObject, nullptr);
    EXPECT_NEAR(Var(wheel, PHY_POSITION_X), 58, 1e-3);
    EXPECT_NEAR(Var(wheel, PHY_POSITION_Y), 68, 1e-3);
    Physics_SetVariable(wheel, PHY_ROTATION, 90);
    Step();
    // Offset (-8, -8) turned by 90 degrees: x = bx / s - oy, y = by / s + ox.
    EXPECT_NEAR(wheel->x, 58 + 8, 1e-3);
    EXPECT_NEAR(wheel->y, 68 - 8, 1e-3);
    EXPECT_NEAR(wheel->imageAngle, -90, 1e-3);
}

TEST_F(PhysicsWorldTest, ContactsRaiseCollisionEventsOnlyBetweenObjectsThatHaveThem) {
    CInstance* ball = Create(kBall, 100, 150);
    CInstance* ghost = Create(kGhost, 200, 150);
    CInstance* ground = Create(kGround, 0, 200);
    Step(90);
    // The ghost has no collision event with the ground: it falls through.
    EXPECT_GT(ghost->y, 250);
    ASSERT_FALSE(Log().empty());
    const std::string ballSide = "ball:" + std::to_string(ball->id) + "x" + std::to_string(ground->id);
    const std::string groundSide = "ground:" + std::to_string(ground->id) + "x" + std::to_string(ball->id);
    int32_t ballEvents = 0, groundEvents = 0;
    for (const std::string& e : Log()) {
        ballEvents += e == ballSide;
        groundEvents += e == groundSide;
    }
    EXPECT_GT(ballEvents, 0);
    EXPECT_EQ(ballEvents, groundEvents);
    // Inside the event the contact is the asking instance's: two corner
    // points, the normal pointing from the ball toward the ground.
    EXPECT_EQ(g_ballSeen.points, 2);
    EXPECT_NEAR(g_ballSeen.normalY, 1, 1e-4);
    // Outside an event there is no contact to read.
    EXPECT_EQ(Var(ball, PHY_COLLISION_POINTS), 0);

}

TEST_F(PhysicsWorldTest, TwoSubStepsOfOnePairMakeOneRecordWithBothManifolds) {
    CInstance* ball = Create(kBall, 100, 184);
    CInstance* ground = Create(kGround, 0, 200);
    Call("physics_world_update_speed", {N(120)});
    Step();
    const std::string ballSide = "ball:" + std::to_string(ball->id) + "x" + std::to_string(ground->id);
    const std::string groundSide = "ground:" + std::to_string(ground->id) + "x" + std::to_string(ball->id);
    EXPECT_EQ(Log(), (std::vector<std::string>{ballSide, groundSide}));
    // Each kit step's report adds its manifold (two corner points) to the record.
    EXPECT_GE(g_ballSeen.points, 4);
    EXPECT_EQ(int32_t(g_ballSeen.points) % 2, 0);
}

// Both events of a contact run, the second even when the first destroyed the
// instance it goes to; the whole step is one profiler section.
TEST_F(PhysicsWorldTest, BothEventsOfAContactRunAndTheStepIsOneProfilerSection) {
    CInstance* ball = Create(kBall, 100, 184);
    CInstance* ground = Create(kGround, 0, 200);
    g_ballDestroysOther = true;
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::FrameBegin();
    Step();
    Profiler::FrameEnd();
    const std::string ballSide = "ball:" + std::to_string(ball->id) + "x" + std::to_string(ground->id);
    const std::string groundSide = "ground:" + std::to_string(ground->id) + "x" + std::to_string(ball->id);
    EXPECT_EQ(Log(), (std::vector<std::string>{ballSide, groundSide}));
    bool section = false;
    for (int32_t i = 0; i < int32_t(g_ProfilerState.nodes.size()); ++i) {
        const Profiler::Node* node = &g_ProfilerState.nodes.at(size_t(i));
        section = section || (node->key == (kProfileInternal << 28 | kProfilePhysicsWorldUpdate) && node->calls == 1);
    }
    EXPECT_TRUE(section);
    Profiler::Shutdown();
}

TEST_F(PhysicsWorldTest, ADestroyedInstanceNeitherGetsNorCausesEventsAndLosesItsBody) {
    CInstance* ball = Create(kBall, 100, 184);
    Create(kGround, 0, 200);
    Step(2);
    ASSERT_FALSE(Log().empty());
    ball->instanceFlags |= kInstDestroyed;
    Log().clear();
    Step();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(ball->physicsObject, nullptr);
}

TEST_F(PhysicsWorldTest, APausedWorldFreezesBodiesAndRaisesNothing) {
    CInstance* ball = Create(kBall, 100, 183);
    Create(kGround, 0, 200);
    Call("physics_pause_enable", {N(1)});
    const float y = ball->y;
    Step(10);
    EXPECT_EQ(ball->y, y);
    EXPECT_TRUE(Log().empty());
    Call("physics_pause_enable", {N(0)});
    Step(10);
    EXPECT_FALSE(Log().empty());
}

TEST_F(PhysicsWorldTest, SubStepsFollowTheUpdateSpeed) {
    CInstance* ball = Create(kBall, 100, 100);
    // 120 steps a second in a 60-frame game: two steps of 1/120 s a frame.
    Call("physics_world_update_speed", {N(120)});
    Step(10);
    const double dt = 1.0 / 120.0;
    EXPECT_NEAR(ball->y, 100 + 10 * dt * dt * 210 / 0.1, 0.01);
    // 90 steps: one of 1/90 s, then one of half that.
    Call("physics_world_update_speed", {N(90)});
    const double vy = Var(ball, PHY_LINEAR_VELOCITY_Y) * 0.1;
    const double y0 = ball->y * 0.1;
    Step();
    const double v1 = vy + 10.0 / 90, y1 = y0 + v1 / 90;
    const double v2 = v1 + 10.0 / 180, y2 = y1 + v2 / 180;
    EXPECT_NEAR(ball->y, y2 / 0.1, 0.01);
    // Update speed 0: no step at all.
    Call("physics_world_update_speed", {N(0)});
    const float y = ball->y;
    Step(3);
    EXPECT_EQ(ball->y, y);
}

// A fixed scene of a pile of boxes, some turned, dropped on the ground.
std::vector<float> RunScene() {
    std::vector<CInstance*> boxes;
    for (int32_t i = 0; i < 6; ++i) {
        CInstance* box = CurrentRoom->CreateInstanceAtDepth(90.0f + 5.0f * i, 40.0f + 20.0f * i, 0, kBall);
        Physics_SetVariable(box, PHY_ROTATION, 17.0 * i);
        boxes.push_back(box);
    }
    CurrentRoom->CreateInstanceAtDepth(0, 200, 0, kGround);
    for (int32_t f = 0; f < 120; ++f) DoAStep();
    std::vector<float> out;
    for (CInstance* b : boxes) {
        out.push_back(b->x);
        out.push_back(b->y);
        out.push_back(b->imageAngle);
    }
    return out;
}

TEST_F(PhysicsWorldTest, AFixedSceneGivesTheSamePositionsOnEveryRun) {
    const std::vector<float> first = RunScene();
    // The same scene again in a fresh room of a fresh load.
    TearDown();
    SetUp();
    const std::vector<float> second = RunScene();
    EXPECT_EQ(first, second);
    // And the boxes did move and turn.
    EXPECT_GT(first[1], 150);
}

TEST_F(PhysicsWorldTest, ACircleObjectNeedsEqualScales) {
    CInstance* wheel = Create(kWheel, 50, 60);
    wheel->SetImageXScale(2);
    wheel->SetImageYScale(2.00001f);
    Physics_RebuildInstanceBody(wheel, CurrentRoom);
    ASSERT_NE(wheel->physicsObject, nullptr);
    EXPECT_NEAR(Var(wheel, PHY_POSITION_X), 66, 1e-3);
    wheel->SetImageYScale(2.5f);
    Physics_RebuildInstanceBody(wheel, CurrentRoom);
    EXPECT_EQ(wheel->physicsObject, nullptr);
    EXPECT_EQ(LastError(), "Image scale for physics object using circle collision should not vary across axes: oWheel\n");
}

TEST_F(PhysicsWorldTest, ObjectChangeRebuildsTheBody) {
    CInstance* ball = Create(kBall, 100, 100);
    Create(kGround, 0, 200);
    ASSERT_NE(ball->physicsObject, nullptr);
    ball->SetObjectIndex(kWheel);
    ASSERT_NE(ball->physicsObject, nullptr);
    EXPECT_EQ(Var(ball, PHY_DYNAMIC), 0);
    // The room's removal of a destroyed instance frees its body.
    ball->instanceFlags |= kInstDestroyed;
    CurrentRoom->RemoveMarkedInstances();
    Step();
}

class PhysicsNoWorldTest : public phystest::PhysicsGame {};

class PhysicsPlacedTest : public phystest::PhysicsGame {};

TEST_F(PhysicsPlacedTest, PlacedInstancesGetBodiesWithTheirScaleAndAngle) {
    pack::RoomInstanceInfo placed;
    placed.x = 100;
    placed.y = 50;
    placed.object = 0;
    placed.id = 100500;
    placed.angle = 45;
    placed.xScale = 2;
    ASSERT_TRUE(Load({phystest::BoxObject("oBall", 16, 16, 0.5f)}, {}, true, {placed}));
    CInstance* ball = Instance_FindById(100500);
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->physicsObject, nullptr);
    EXPECT_NEAR(Var(ball, PHY_ROTATION), -45, 1e-3);
    EXPECT_NEAR(Var(ball, PHY_MASS), 0.5 * 3.2 * 1.6, 1e-3);
    Step();
    EXPECT_NEAR(ball->imageAngle, 45, 1e-3);
}

TEST_F(PhysicsNoWorldTest, InstancesOfPhysicsObjectsInARoomWithoutAWorldHaveNoBody) {
    ASSERT_TRUE(Load({phystest::BoxObject("oBall", 16, 16, 0.5f)}, {}, false));
    CInstance* ball = Create(0, 10, 10);
    EXPECT_EQ(ball->physicsObject, nullptr);
    Step();
    EXPECT_FALSE(Physics_CurrentRoomHasWorld());
    EXPECT_FLOAT_EQ(ball->y, 10);
}

}  // namespace

namespace {

constexpr int32_t kSensor = 4;

class PhysicsContactTest : public ContactEventsGame {
protected:
    void SetUp() override {
        ContactEventsGame::SetUp();
        pack::ObjectInfo sensor = phystest::BoxObject("oSensor", 64, 64, 0, {{4, 0, 2, true}});
        sensor.sensor = true;
        ASSERT_TRUE(Load({phystest::BoxObject("oBall", 16, 16, 0.5f, {{4, kGround, 0, true}}),
                          phystest::BoxObject("oGround", 320, 16, 0, {{4, kBall, 1, true}}), phystest::Object("oGhost"),
                          phystest::Object("oWheel"), sensor},
                         {"kwl_Object_oBall_Collision_oGround", "kwl_Object_oGround_Collision_oBall",
                          "kwl_Object_oSensor_Collision_oBall"}));
    }
};

}  // namespace

KWL_EVENT(kwl_Object_oSensor_Collision_oBall) {
    double points = -1;
    Physics_GetVariable(static_cast<CInstance*>(selfObject()), PHY_COLLISION_POINTS, 0, &points);
    Log().push_back("sensor:" + std::to_string(int(points)));
}

namespace {

TEST_F(PhysicsContactTest, ASensorReportsOnceWhenTheOverlapBeginsWithoutPoints) {
    Create(kSensor, 80, 80);
    Create(kBall, 100, 20);
    Step(60);
    EXPECT_EQ(Log(), (std::vector<std::string>{"sensor:0"}));
}

TEST_F(PhysicsContactTest, GravityWakesSleepingBodiesUnlessItIsZero) {
    CInstance* ball = Create(kBall, 100, 184);
    Create(kGround, 0, 200);
    Step(120);
    ASSERT_EQ(Var(ball, PHY_SLEEPING), 1);
    Call("physics_world_gravity", {N(0), N(0)});
    EXPECT_EQ(Var(ball, PHY_SLEEPING), 1);
    Call("physics_world_gravity", {N(0), N(-10)});
    EXPECT_EQ(Var(ball, PHY_SLEEPING), 0);
    Step(30);
    EXPECT_LT(ball->y, 180);
}

TEST_F(PhysicsContactTest, AFixtureRemovedDuringAnEventIsNotReachedAgain) {
    CInstance* ball = Create(kBall, 100, 184);
    CInstance* ground = Create(kGround, 0, 200);
    g_removeGroundFixture = true;
    Step(1);
    // The ground's event of the same record still runs, with no contact to read.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(g_groundSeen.points, 0);
    EXPECT_TRUE(ground->physicsObject->fixtures.empty());
    g_removeGroundFixture = false;
    Log().clear();
    Step(30);
    EXPECT_TRUE(Log().empty());
    EXPECT_GT(ball->y, 190);
}

TEST_F(PhysicsContactTest, ABodyDroppedByAnObjectChangeTakesItsContactsWithIt) {
    CInstance* ball = Create(kBall, 100, 184);
    CInstance* ground = Create(kGround, 0, 200);
    Step(1);
    ASSERT_FALSE(Log().empty());
    ground->SetObjectIndex(kGhost);
    EXPECT_EQ(ground->physicsObject, nullptr);
    Log().clear();
    Step(30);
    EXPECT_TRUE(Log().empty());
    EXPECT_GT(ball->y, 190);
}

TEST_F(PhysicsContactTest, AMirroredInstanceOfAPolygonObjectGetsItsBody) {
    CInstance* ball = Create(kBall, 100, 100);
    ball->SetImageXScale(-1);
    Physics_RebuildInstanceBody(ball, CurrentRoom);
    ASSERT_NE(ball->physicsObject, nullptr);
    // The box now reaches left of the instance: its centre of mass is at x - 8.
    EXPECT_NEAR(Var(ball, PHY_COM_X), 92, 1e-3);
}

}  // namespace
