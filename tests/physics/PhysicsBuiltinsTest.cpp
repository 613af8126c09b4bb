// The physics built-ins: fixture definitions bound to instances, the body
// built-ins of self, ray casts, joints that hold, and the errors of bad
// arguments.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Path.h"
#include "runner/physics/Physics_Internal.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

constexpr int32_t kPlain = 0;
constexpr int32_t kOther = 1;

class PhysicsBuiltinsTest : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        ASSERT_TRUE(Load({phystest::Object("oPlain", {{4, kPlain, -1, false}}), phystest::Object("oOther")}));
    }

    // A fixture definition: a box of the half extents (pixels) and density.
    int32_t Box(float hw, float hh, float density) {
        const int32_t f = int32_t(Call("physics_fixture_create", {}));
        Call("physics_fixture_set_box_shape", {N(f), N(hw), N(hh)});
        Call("physics_fixture_set_density", {N(f), N(density)});
        return f;
    }

    // An instance of oPlain at (x, y) with a box body.
    CInstance* BoxBody(float x, float y, float hw, float hh, float density) {
        CInstance* inst = Create(kPlain, x, y);
        Call("physics_fixture_bind", {N(Box(hw, hh, density)), N(inst->id)});
        return inst;
    }
};

TEST_F(PhysicsBuiltinsTest, BindingGivesEveryLiveInstanceOfTheTargetItsOwnBody) {
    CInstance* a = Create(kPlain, 10, 10);
    CInstance* b = Create(kPlain, 50, 10);
    CInstance* off = Create(kPlain, 90, 10);
    off->instanceFlags |= kInstDeactivated;
    const int32_t f = Box(8, 8, 0.5f);
    EXPECT_EQ(Call("physics_fixture_bind", {N(f), N(kPlain)}), 0);
    ASSERT_NE(a->physicsObject, nullptr);
    ASSERT_NE(b->physicsObject, nullptr);
    EXPECT_EQ(off->physicsObject, nullptr);
    EXPECT_NE(a->physicsObject->body, b->physicsObject->body);
    EXPECT_EQ(Var(a, PHY_DYNAMIC), 1);

    // A second definition adds a fixture with id 1 to the same body.
    const int32_t g = Box(2, 2, 0);
    EXPECT_EQ(Call("physics_fixture_bind_ext", {N(g), N(a->id), N(4), N(0)}), 1);
    EXPECT_EQ(a->physicsObject->fixtures.size(), 2u);
    EXPECT_EQ(Var(a, PHY_DYNAMIC), 1);

    // Fixture properties by id; an unknown id reads 0, a body-less self -1.
    EXPECT_NEAR(Call("physics_get_density", {N(0)}, a), 0.5, 1e-6);
    EXPECT_EQ(Call("physics_get_density", {N(7)}, a), 0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Call("physics_set_friction", {N(0), N(-3)}, a), 0);
    EXPECT_EQ(Call("physics_get_friction", {N(0)}, a), 0);
    EXPECT_EQ(Call("physics_get_density", {N(0)}, off), -1);
    EXPECT_EQ(LastError(), "The instance does not have an associated physics representation");

    // Removing a fixture: 1 for the last instance that had it.
    EXPECT_EQ(Call("physics_remove_fixture", {N(a->id), N(1)}), 1);
    EXPECT_EQ(Call("physics_remove_fixture", {N(a->id), N(1)}), 0);
}

TEST_F(PhysicsBuiltinsTest, BodyTypeFollowsDensityAndTheKinematicFlag) {
    struct Case {
        float density;
        bool kinematic;
        PhysicsVar expectTrue;
    };
    const Case cases[] = {{0, false, PHY_DYNAMIC}, {0, true, PHY_KINEMATIC}, {0.5f, true, PHY_DYNAMIC}};
    for (const Case& c : cases) {
        CInstance* inst = Create(kPlain, 10, 10);
        const int32_t f = Box(4, 4, c.density);
        if (c.kinematic) Call("physics_fixture_set_kinematic", {N(f)});
        Call("physics_fixture_bind", {N(f), N(inst->id)});
        const bool isStatic = c.density == 0 && !c.kinematic;
        EXPECT_EQ(Var(inst, c.expectTrue), isStatic ? 0 : 1) << c.density << " " << c.kinematic;
    }
}

TEST_F(PhysicsBuiltinsTest, PolygonPointsMustStayConvexAndClockwiseUpToThirtyTwo) {
    const int32_t f = int32_t(Call("physics_fixture_create", {}));
    Call("physics_fixture_set_polygon_shape", {N(f)});
    Call("physics_fixture_add_point", {N(f), N(0), N(0)});
    Call("physics_fixture_add_point", {N(f), N(10), N(0)});
    Call("physics_fixture_add_point", {N(f), N(10), N(10)});
    EXPECT_EQ(LastError(), "");
    // A point inside the triangle makes it concave: reported, yet kept; the
    // refusal then says what the fixture must be.
    console.text.clear();
    Call("physics_fixture_add_point", {N(f), N(6), N(3)});
    EXPECT_EQ(console.text,
              "ERROR!!! :: ERROR: The polygon shape for fixture " + std::to_string(f) +
                  " is concave or ordered anti-clockwise\n"
                  "ERROR!!! :: physics_fixture_add_point: the fixture must be a polygon shape, convex, ordered "
                  "clockwise and of no more than 32 points\n");
    EXPECT_EQ(PhysicsFixture_Find(f)->points.size(), 4u);
    // A fixture without a shape says so before the refusal.
    console.text.clear();
    Call("physics_fixture_add_point", {N(Call("physics_fixture_create", {})), N(1), N(1)});
    EXPECT_EQ(console.text.find("ERROR!!! :: physics_fixture_add_point called without shape having been set\n"
                                "ERROR!!! :: physics_fixture_add_point: the fixture must be"),
              0u)
        << console.text;

    // A circle of 32 points is taken; the 33rd is refused.
    Call("physics_fixture_set_polygon_shape", {N(f)});
    Error_ClearLast();
    for (int32_t i = 0; i < 32; ++i) {
        const double a = 2 * M_PI * i / 32;
        Call("physics_fixture_add_point", {N(f), N(20 * cos(a)), N(20 * sin(a))});
    }
    EXPECT_EQ(PhysicsFixture_Find(f)->points.size(), 32u);
    Error_ClearLast();
    Call("physics_fixture_add_point", {N(f), N(25), N(0)});
    EXPECT_EQ(PhysicsFixture_Find(f)->points.size(), 32u);
    EXPECT_NE(LastError().find("no more than 32 points"), std::string::npos);

    // More vertices than the kit holds in one polygon still make one fixture.
    Call("physics_fixture_set_density", {N(f), N(1)});
    CInstance* inst = Create(kPlain, 100, 100);
    EXPECT_EQ(Call("physics_fixture_bind", {N(f), N(inst->id)}), 0);
    ASSERT_NE(inst->physicsObject, nullptr);
    EXPECT_NEAR(Var(inst, PHY_MASS), M_PI * 2 * 2, 0.1);

    // Chains take any number of points.
    const int32_t c = int32_t(Call("physics_fixture_create", {}));
    Call("physics_fixture_set_chain_shape", {N(c), N(0)});
    for (int32_t i = 0; i < 40; ++i) Call("physics_fixture_add_point", {N(c), N(i * 5), N(i % 2)});
    EXPECT_EQ(PhysicsFixture_Find(c)->points.size(), 40u);
}

// A chain stops a body from either side: an open one from above and from
// below, a closed one from inside and from outside.
TEST_F(PhysicsBuiltinsTest, AChainStopsBodiesFromBothSides) {
    struct Case {
        const char* what;
        bool loop;
        float startY;   // the falling box's top
        float gravity;  // y, m/s^2
        float edgeY;    // the chain edge it meets
    };
    const Case cases[] = {
        {"open, from above", false, 100, 10, 200},
        {"open, from below", false, 300, -10, 200},
        {"closed, from inside", true, 300, 10, 400},
        {"closed, from outside", true, -100, 10, 0},
    };
    float x0 = 0;  // each case apart from the others
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x0 += 1000;
        const int32_t chain = int32_t(Call("physics_fixture_create", {}));
        Call("physics_fixture_set_chain_shape", {N(chain), N(c.loop ? 1 : 0)});
        const std::vector<std::pair<double, double>> points =
            c.loop ? std::vector<std::pair<double, double>>{{0, 0}, {400, 0}, {400, 400}, {0, 400}}
                   : std::vector<std::pair<double, double>>{{0, 200}, {200, 200}, {400, 200}};
        for (auto [x, y] : points) Call("physics_fixture_add_point", {N(chain), N(x), N(y)});
        CInstance* ground = Create(kPlain, x0, 0);
        Call("physics_fixture_bind", {N(chain), N(ground->id)});
        ASSERT_NE(ground->physicsObject, nullptr);
        Call("physics_world_gravity", {N(0), N(c.gravity)});
        CInstance* box = Create(kPlain, x0 + 200, c.startY + 8);
        Call("physics_fixture_bind", {N(Box(8, 8, 1)), N(box->id)});
        Step(120);
        // Two seconds of the fall would carry it 200 pixels on: it rests on
        // the edge instead, its centre 8 pixels from it on its own side.
        EXPECT_NEAR(box->y, c.edgeY - (c.gravity > 0 ? 8 : -8), 1.5);
    }
}

TEST_F(PhysicsBuiltinsTest, ShapesTheKitCannotTakeAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        bool chain;
        const char* message;
    };
    const Case cases[] = {
        {"two points", {{0, 0}, {10, 0}}, false, "Too few vertices in polygon shape fixture for oPlain"},
        {"a line", {{0, 0}, {10, 0}, {20, 0}}, false, "Too few vertices in polygon shape fixture for oPlain"},
        {"one point twice", {{0, 0}, {0, 0}}, true, "Too few vertices in chain shape fixture for oPlain"},
    };
    for (const Case& c : cases) {
        const int32_t f = int32_t(Call("physics_fixture_create", {}));
        Call(c.chain ? "physics_fixture_set_chain_shape" : "physics_fixture_set_polygon_shape", {N(f), N(0)});
        for (auto [x, y] : c.points) Call("physics_fixture_add_point", {N(f), N(x), N(y)});
        Error_ClearLast();
        CInstance* inst = Create(kPlain, 10, 10);
        EXPECT_EQ(Call("physics_fixture_bind", {N(f), N(inst->id)}), -1) << c.what;
        EXPECT_EQ(inst->physicsObject, nullptr) << c.what;
        EXPECT_EQ(LastError(), c.message) << c.what;
    }
    // A definition without a shape.
    const int32_t f = int32_t(Call("physics_fixture_create", {}));
    EXPECT_EQ(Call("physics_fixture_bind", {N(f), N(Create(kPlain, 0, 0)->id)}), -1);
    EXPECT_EQ(LastError(), "No fixture shape data present for oPlain\n");
}

TEST_F(PhysicsBuiltinsTest, BadArgumentsGiveTheirMessages) {
    CInstance* plain = Create(kPlain, 0, 0);
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* message;
    };
    const Case cases[] = {
        {"physics_fixture_set_density", {999, 1}, "The physics fixture does not exist"},
        {"physics_fixture_bind", {999, -3}, "The physics fixture does not exist"},
        {"physics_apply_force", {0, 0, 1, 1}, "The instance does not have an associated physics representation"},
        {"physics_joint_distance_create", {double(plain->id), 123456, 0, 0, 0, 0, 0}, "Unable to find instance: 123456"},
        {"physics_joint_distance_create", {double(plain->id), double(plain->id), 0, 0, 0, 0, 0},
         "physics_joint_distance_create: An instance does not have an associated physics representation"},
        {"physics_joint_rope_create", {double(plain->id), double(plain->id), 0, 0, 0, 0, 5, 0},
         "physics_rope_distance_create: An instance does not have an associated physics representation"},
        {"physics_joint_get_value", {424242, 0}, "A joint does not exist"},
        {"physics_raycast", {0, 0, 10, 10}, "physics_raycast() :: must have at least 5 parameters"},
        {"physics_fixture_add_point", {double(Call("physics_fixture_create", {})), 1, 1},
         "physics_fixture_add_point: the fixture must be a polygon shape, convex, ordered clockwise and of no more "
         "than 32 points"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.builtin, c.args, plain), c.message) << c.builtin;
    EXPECT_EQ(Value_Kind(&last), VALUE_UNDEFINED);
}

// Every row of the physics built-ins' tables is registered with the
// argument count the tables give; a routine that takes optional arguments
// beyond it reads them by the count it is called with.
TEST_F(PhysicsBuiltinsTest, RowsAreRegisteredWithTheirArgumentCounts) {
    struct Row {
        const char* name;
        int32_t count;
    };
    const Row rows[] = {
        {"physics_world_create", 1}, {"physics_world_gravity", 2}, {"physics_world_update_speed", 1},
        {"physics_world_update_iterations", 1}, {"physics_world_draw_debug", 1}, {"physics_pause_enable", 1},
        {"physics_debug", 1}, {"physics_fixture_create", 0}, {"physics_fixture_set_kinematic", 1},
        {"physics_fixture_set_awake", 2}, {"physics_fixture_set_density", 2}, {"physics_fixture_set_restitution", 2},
        {"physics_fixture_set_friction", 2}, {"physics_fixture_set_collision_group", 2},
        {"physics_fixture_set_sensor", 2}, {"physics_fixture_set_linear_damping", 2},
        {"physics_fixture_set_angular_damping", 2}, {"physics_fixture_set_circle_shape", 2},
        {"physics_fixture_set_box_shape", 3}, {"physics_fixture_set_edge_shape", 5},
        {"physics_fixture_set_polygon_shape", 1}, {"physics_fixture_set_chain_shape", 2},
        {"physics_fixture_add_point", 3}, {"physics_fixture_bind", 2}, {"physics_fixture_bind_ext", 4},
        {"physics_fixture_delete", 1}, {"physics_apply_force", 4}, {"physics_apply_impulse", 4},
        {"physics_apply_local_force", 4}, {"physics_apply_local_impulse", 4}, {"physics_apply_angular_impulse", 1},
        {"physics_apply_torque", 1}, {"physics_mass_properties", 4}, {"physics_get_density", 1},
        {"physics_get_friction", 1}, {"physics_get_restitution", 1}, {"physics_set_density", 2},
        {"physics_set_friction", 2}, {"physics_set_restitution", 2}, {"physics_remove_fixture", 2},
        {"physics_test_overlap", 4}, {"physics_draw_debug", 0}, {"physics_raycast", 5},
        {"physics_joint_distance_create", 7}, {"physics_joint_rope_create", 8},
        {"physics_joint_revolute_create", 11}, {"physics_joint_prismatic_create", 13},
        {"physics_joint_pulley_create", 12}, {"physics_joint_wheel_create", 12}, {"physics_joint_gear_create", 5},
        {"physics_joint_weld_create", 8}, {"physics_joint_friction_create", 7}, {"physics_joint_enable_motor", 2},
        {"physics_joint_get_value", 2}, {"physics_joint_set_value", 3}, {"physics_joint_delete", 1},
        // The particle rows.
        {"physics_particle_create", 8}, {"physics_particle_delete", 1}, {"physics_particle_delete_region_circle", 3},
        {"physics_particle_delete_region_box", 4}, {"physics_particle_delete_region_poly", 1},
        {"physics_particle_set_flags", 2}, {"physics_particle_set_category_flags", 2}, {"physics_particle_draw", 4},
        {"physics_particle_draw_ext", 9}, {"physics_particle_count", 0}, {"physics_particle_get_data", 2},
        {"physics_particle_get_data_particle", 3}, {"physics_particle_group_begin", 12},
        {"physics_particle_group_circle", 2}, {"physics_particle_group_box", 3},
        {"physics_particle_group_polygon", 1}, {"physics_particle_group_add_point", 3},
        {"physics_particle_group_end", 0}, {"physics_particle_group_join", 2}, {"physics_particle_group_delete", 1},
        {"physics_particle_group_count", 1}, {"physics_particle_group_get_data", 3},
        {"physics_particle_group_get_mass", 1}, {"physics_particle_group_get_inertia", 1},
        {"physics_particle_group_get_centre_x", 1}, {"physics_particle_group_get_centre_y", 1},
        {"physics_particle_group_get_vel_x", 1}, {"physics_particle_group_get_vel_y", 1},
        {"physics_particle_group_get_ang_vel", 1}, {"physics_particle_group_get_x", 1},
        {"physics_particle_group_get_y", 1}, {"physics_particle_group_get_angle", 1},
        {"physics_particle_set_group_flags", 2}, {"physics_particle_get_group_flags", 1},
        {"physics_particle_get_max_count", 0}, {"physics_particle_get_radius", 0},
        {"physics_particle_get_density", 0}, {"physics_particle_get_damping", 0},
        {"physics_particle_get_gravity_scale", 0}, {"physics_particle_set_max_count", 1},
        {"physics_particle_set_radius", 1}, {"physics_particle_set_density", 1}, {"physics_particle_set_damping", 1},
        {"physics_particle_set_gravity_scale", 1},
    };
    for (const Row& row : rows) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(row.name, &id)) << row.name;
        int32_t count = -2;
        Builtin_GetEntry(id, nullptr, nullptr, &count);
        EXPECT_EQ(count, row.count) << row.name;
    }
}

TEST_F(PhysicsBuiltinsTest, RaycastGivesTheNearestHitOrEveryHitInWalkOrder) {
    CInstance* far = BoxBody(200, 50, 10, 10, 0);
    CInstance* near = BoxBody(100, 50, 10, 10, 0);
    Call("physics_raycast", {N(0), N(50), N(300), N(50), N(kPlain)});
    ASSERT_EQ(Array_LengthOf(&last), 1);
    auto member = [&](int32_t i, const char* name) {
        RValue hit;
        Value_InitUndefined(&hit);
        Array_GetElement(&hit, &last, nullptr, i, false, false);
        RValue* m = hit.obj->FindVarByName(name);
        const double d = m != nullptr ? Value_ToReal(m) : -1;
        Value_Free(&hit);
        return d;
    };
    EXPECT_EQ(member(0, "instance"), near->id);
    EXPECT_NEAR(member(0, "hitpointX"), 90, 0.2);
    EXPECT_NEAR(member(0, "normalX"), -1, 1e-5);
    Call("physics_raycast", {N(0), N(50), N(300), N(50), N(kPlain), N(1)});
    ASSERT_EQ(Array_LengthOf(&last), 2);
    EXPECT_EQ(member(0, "instance"), far->id);
    EXPECT_EQ(member(1, "instance"), near->id);
    // The hit point comes from the coordinates as given, in double
    // precision: x1 + (x2 - x1) * fraction.
    Call("physics_raycast", {N(0.1), N(50.3), N(300.7), N(50.1), N(kPlain)});
    ASSERT_EQ(Array_LengthOf(&last), 1);
    const double fraction = member(0, "fraction");
    EXPECT_EQ(member(0, "hitpointX"), 0.1 + (300.7 - 0.1) * fraction);
    EXPECT_EQ(member(0, "hitpointY"), 50.3 + (50.1 - 50.3) * fraction);
    // Nothing hit: undefined.
    Call("physics_raycast", {N(0), N(0), N(10), N(0), N(kPlain)});
    EXPECT_EQ(Value_Kind(&last), VALUE_UNDEFINED);
    // Overlap of self placed elsewhere.
    EXPECT_EQ(Call("physics_test_overlap", {N(195), N(50), N(0), N(far->id)}, near), 1);
    EXPECT_EQ(Call("physics_test_overlap", {N(100), N(150), N(0), N(far->id)}, near), 0);
}

// The reaction and motor values are the kit's for a step of 1 / update speed
// asked with that length: a bob hanging at rest on its rod reads the weight
// it pulls with divided by the update speed squared.
TEST_F(PhysicsBuiltinsTest, AJointsReactionIsTheKitsForTheStepLength) {
    Call("physics_world_gravity", {N(0), N(10)});
    CInstance* anchor = BoxBody(100, 100, 4, 4, 0);
    CInstance* bob = BoxBody(100, 120, 4, 4, 1);
    const int32_t rod =
        int32_t(Call("physics_joint_distance_create", {N(anchor->id), N(bob->id), N(100), N(100), N(100), N(120), N(0)}));
    ASSERT_GT(rod, 0);
    Step(30);
    const double weight = bob->physicsObject->body->GetMass() * 10.0;
    const double speed = CurrentRoom->physicsWorld->updateSpeed;
    ASSERT_GT(weight, 0);
    const double x = Call("physics_joint_get_value", {N(rod), N(4)});
    const double y = Call("physics_joint_get_value", {N(rod), N(5)});
    EXPECT_NEAR(hypot(x, y) * speed * speed, weight, weight * 0.05);
    EXPECT_NEAR(x, 0, 1e-6);
}

TEST_F(PhysicsBuiltinsTest, JointsHoldTheirBodies) {
    CInstance* anchor = BoxBody(100, 100, 4, 4, 0);
    CInstance* bob = BoxBody(120, 100, 4, 4, 1);
    const int32_t rod =
        int32_t(Call("physics_joint_distance_create", {N(anchor->id), N(bob->id), N(100), N(100), N(120), N(100), N(0)}));
    ASSERT_GT(rod, 0);
    EXPECT_NEAR(Call("physics_joint_get_value", {N(rod), N(15)}), 20, 1e-3);
    Step(40);
    // The bob swung down on its rod: still 20 pixels from the anchor.
    EXPECT_NEAR(hypot(bob->x - 100, bob->y - 100), 20, 0.5);
    EXPECT_GT(bob->y, 110);
    Call("physics_joint_set_value", {N(rod), N(15), N(30)});
    EXPECT_NEAR(Call("physics_joint_get_value", {N(rod), N(15)}), 30, 1e-3);
    Step(60);
    EXPECT_NEAR(hypot(bob->x - 100, bob->y - 100), 30, 0.5);

    // A revolute joint pins a second bob to the anchor's centre.
    CInstance* wheel = BoxBody(100, 100, 6, 2, 1);
    const int32_t pin = int32_t(Call("physics_joint_revolute_create",
                                     {N(anchor->id), N(wheel->id), N(100), N(100), N(0), N(0), N(0), N(0), N(0), N(0), N(0)}));
    Call("physics_apply_angular_impulse", {N(1)}, wheel);
    Step(30);
    EXPECT_NEAR(wheel->x, 100, 0.1);
    EXPECT_NEAR(wheel->y, 100, 0.1);
    EXPECT_NE(wheel->imageAngle, 0);

    // A gear needs two revolute or prismatic joints.
    EXPECT_EQ(Call("physics_joint_gear_create", {N(anchor->id), N(wheel->id), N(rod), N(pin), N(1)}), -1);
    // A gear over two pins goes before either pin does.
    CInstance* wheel2 = BoxBody(140, 100, 6, 2, 1);
    const int32_t pin2 = int32_t(Call("physics_joint_revolute_create", {N(anchor->id), N(wheel2->id), N(140), N(100),
                                                                        N(0), N(0), N(0), N(0), N(0), N(0), N(0)}));
    const int32_t gear = int32_t(Call("physics_joint_gear_create", {N(wheel->id), N(wheel2->id), N(pin), N(pin2), N(1)}));
    ASSERT_GT(gear, 0);
    Step(5);
    Call("physics_joint_delete", {N(pin2)});
    Error_ClearLast();
    Call("physics_joint_get_value", {N(gear), N(0)});
    EXPECT_EQ(LastError(), "A joint does not exist");
    Step(5);
    // Deleting the body's instance takes its joints with it.
    bob->instanceFlags |= kInstDestroyed;
    Step();
    Error_ClearLast();
    Call("physics_joint_get_value", {N(rod), N(15)});
    EXPECT_EQ(LastError(), "A joint does not exist");
}

// An object index names the first instance of the object, as every other
// built-in finds it: one deactivated in this step, or destroyed and not yet
// removed, is still the first, and the joint takes its body.
TEST_F(PhysicsBuiltinsTest, AJointToAnObjectIndexTakesItsFirstInstance) {
    CInstance* deactivated = BoxBody(100, 100, 4, 4, 1);
    CInstance* plain = BoxBody(140, 100, 4, 4, 1);
    CInstance* destroyed = Create(kOther, 100, 140);
    CInstance* other = Create(kOther, 140, 140);
    for (CInstance* inst : {destroyed, other}) Call("physics_fixture_bind", {N(Box(4, 4, 0)), N(inst->id)});
    Call("instance_deactivate_object", {N(deactivated->id)});
    Call("instance_destroy", {N(destroyed->id)});
    const int32_t joint =
        int32_t(Call("physics_joint_distance_create", {N(kPlain), N(kOther), N(100), N(100), N(100), N(140), N(0)}));
    ASSERT_GE(joint, 0) << LastError();
    for (CInstance* inst : {deactivated, destroyed}) EXPECT_NE(inst->physicsObject->body->GetJointList(), nullptr);
    for (CInstance* inst : {plain, other}) EXPECT_EQ(inst->physicsObject->body->GetJointList(), nullptr);
    // The destroyed instance's body goes with the step, and its joint with it.
    Step();
    Error_ClearLast();
    Call("physics_joint_get_value", {N(joint), N(15)});
    EXPECT_EQ(LastError(), "A joint does not exist");
}

// The kit turns a friction limit below zero into a push (a body at rest
// starts turning, a moving one speeds up) and one that is not a number into
// a body at a position that is not a number: such a limit holds nothing.
TEST_F(PhysicsBuiltinsTest, FrictionLimitsBelowZeroOrNotANumberHoldNothing) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double force, torque, speed;  // limits; the body's starting speed (px/s)
    };
    const Case cases[] = {
        {"force below zero", -1, 0, 10},
        {"force not a number", nan, 0, 10},
        {"torque below zero", 0, -1, 0},
        {"torque not a number", 0, nan, 0},
    };
    Call("physics_world_gravity", {N(0), N(0)});
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* anchor = BoxBody(50, y, 4, 4, 0);
        CInstance* body = BoxBody(200, y, 4, 4, 1);
        const int32_t joint = int32_t(Call("physics_joint_friction_create",
                                           {N(anchor->id), N(body->id), N(200), N(y), N(c.force), N(c.torque), N(0)}));
        y += 100;
        ASSERT_GT(joint, 0);
        EXPECT_EQ(Call("physics_joint_get_value", {N(joint), N(24)}), 0);  // max force
        EXPECT_EQ(Call("physics_joint_get_value", {N(joint), N(23)}), 0);  // max torque
        Physics_SetVariable(body, PHY_LINEAR_VELOCITY_X, c.speed);
        Step(60);
        EXPECT_NEAR(Var(body, PHY_LINEAR_VELOCITY_X), c.speed, 1e-3);
        EXPECT_NEAR(Var(body, PHY_ANGULAR_VELOCITY), 0, 1e-3);
        EXPECT_NEAR(body->x, 200 + c.speed, 0.1);
        EXPECT_EQ(body->imageAngle, 0);
    }
}

TEST_F(PhysicsBuiltinsTest, WorldCreateOnARoomWithAWorldOnlyChangesItsScaleAndSpeed) {
    CPhysicsWorld* w = Physics_CurrentWorld();
    Call("physics_world_update_speed", {N(30)});
    Call("physics_world_create", {N(0.05)});
    EXPECT_EQ(Physics_CurrentWorld(), w);
    EXPECT_EQ(w->scale, 0.05f);
    EXPECT_EQ(w->updateSpeed, 60);
}

// A save of a room with a world reports that the world cannot be saved, the
// world of the room's settings and one game code made alike, and is written
// all the same.
class PhysicsSaveTest : public phystest::PhysicsGame {};

TEST_F(PhysicsSaveTest, ASaveOfARoomWithAWorldReportsThatItsWorldIsNotSaved) {
    struct Case {
        const char* what;
        bool roomWorld;  // the room's settings give it a world
        bool madeWorld;  // physics_world_create gives it one
        const char* error;
    };
    const Case cases[] = {
        {"world of the room's settings", true, false, "ERROR: game_save unavailable for rooms using physics"},
        {"world made by game code", false, true, "ERROR: game_save unavailable for rooms using physics"},
        {"no world", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load({phystest::Object("oPlain")}, {}, c.roomWorld));
        if (c.madeWorld) Call("physics_world_create", {N(0.1)});
        ASSERT_EQ(Physics_CurrentWorld() != nullptr, c.roomWorld || c.madeWorld);
        const int32_t buffer = Buffer_Create(64, eBuffer_Grow, 1);
        Error_ClearLast();
        Call("game_save_buffer", {N(buffer)});
        EXPECT_EQ(LastError(), c.error);
        EXPECT_GT(Buffer_GetByIndex(buffer)->usedSize, 0);
        Buffer_Delete(buffer);
    }
}

class PhysicsNoWorldBuiltinsTest : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        ASSERT_TRUE(Load({phystest::Object("oPlain")}, {}, false));
    }
};

TEST_F(PhysicsNoWorldBuiltinsTest, BuiltinsNeedingAWorldSayThatTheRoomHasNone) {
    CInstance* plain = Create(kPlain, 0, 0);
    const char* kNoWorld = "The current room does not have a physics world representation";
    struct Case {
        const char* builtin;
        std::vector<double> args;
        std::string message;
    };
    const Case cases[] = {
        {"physics_world_gravity", {0, 1}, kNoWorld},
        {"physics_apply_angular_impulse", {1}, kNoWorld},
        {"physics_pause_enable", {1}, std::string("physics_pause_enable() ") + kNoWorld},
        {"physics_raycast", {0, 0, 1, 1, -3}, std::string("physics_raycast() ") + kNoWorld},
        {"physics_fixture_bind", {double(Call("physics_fixture_create", {})), -3},
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_particle_count", {}, std::string("physics_particle_count() ") + kNoWorld},
        {"physics_particle_draw", {0, 0, 0, 0}, std::string("physics_particles_draw() ") + kNoWorld},
        // Torque does not look for a world: it finds no body first.
        {"physics_apply_torque", {1}, "The instance does not have an associated physics representation"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.builtin, c.args, plain), c.message) << c.builtin;
    // physics_world_create gives the room a world; instances made then get bodies.
    Call("physics_world_create", {N(0.05)});
    ASSERT_TRUE(Physics_CurrentRoomHasWorld());
    EXPECT_EQ(Physics_CurrentWorld()->scale, 0.05f);
    // Without a room there is none to give one.
    CRoom* room = CurrentRoom;
    CurrentRoom = nullptr;
    Error_ClearLast();
    Call("physics_world_create", {N(0.1)});
    EXPECT_EQ(LastError(), "No room is available to create a physics world for");
    CurrentRoom = room;
}

}  // namespace

namespace {

class PhysicsCategoryTest : public phystest::PhysicsGame {};

TEST_F(PhysicsCategoryTest, AThirtyThirdCollidingObjectGetsNoCategoryButStillItsBody) {
    std::vector<pack::ObjectInfo> objects;
    static std::vector<std::string> names;
    for (int32_t i = 0; i < 33; ++i) {
        names.push_back("o" + std::to_string(i));
        objects.push_back(phystest::Object(names.back().c_str(), {{4, i, -1, false}}));
    }
    ASSERT_TRUE(Load(objects));
    const int32_t f = int32_t(Call("physics_fixture_create", {}));
    Call("physics_fixture_set_circle_shape", {N(f), N(4)});
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 33; ++i) {
        made.push_back(Create(i, 20.0f * i, 0));
        Call("physics_fixture_bind", {N(f), N(made.back()->id)});
    }
    EXPECT_EQ(LastError(),
              "Unable to assign a collision category for object o32.\nConsider using parenting to reduce collision "
              "overheads where possible.");
    ASSERT_NE(made[32]->physicsObject, nullptr);
    EXPECT_EQ(made[32]->physicsObject->categorySlot, -1);
    EXPECT_EQ(made[31]->physicsObject->categorySlot, 31);
    // Each of the others meets its own kind only.
    const CPhysicsWorld* w = Physics_CurrentWorld();
    EXPECT_EQ(w->slots[5].mask, w->slots[5].category);
}

}  // namespace

namespace {

// Inputs the kit answers by stopping the process: each is refused, clamped
// or reported, and the world goes on stepping.
TEST_F(PhysicsBuiltinsTest, InputsTheKitWouldStopOnAreCaughtFirst) {
    CInstance* anchor = BoxBody(100, 100, 4, 4, 0);
    CInstance* bob = BoxBody(140, 100, 4, 4, 1);
    const double nan = std::nan("");
    Call("physics_set_density", {N(0), N(-2)}, bob);
    EXPECT_EQ(Call("physics_get_density", {N(0)}, bob), 0);
    Call("physics_mass_properties", {N(2), N(10), N(0), N(0.5)}, bob);  // inertia below m r^2
    Physics_SetVariable(bob, PHY_LINEAR_DAMPING, -1);
    EXPECT_EQ(Var(bob, PHY_LINEAR_DAMPING), 0);
    Call("physics_world_gravity", {N(nan), N(1)});
    Physics_SetVariable(bob, PHY_POSITION_X, nan);
    EXPECT_NEAR(Var(bob, PHY_POSITION_X), 140, 1e-3);
    // Crossed limits meet; a pulley needs a positive ratio.
    EXPECT_GT(Call("physics_joint_revolute_create",
                   {N(anchor->id), N(bob->id), N(100), N(100), N(30), N(-30), N(1), N(0), N(0), N(0), N(0)}),
              0);
    Error_ClearLast();
    EXPECT_EQ(Call("physics_joint_pulley_create", {N(anchor->id), N(bob->id), N(100), N(0), N(140), N(0), N(0), N(0),
                                                    N(0), N(0), N(0), N(0)}),
              -1);
    EXPECT_EQ(LastError(), "physics_joint_pulley_create: the ratio must be greater than 0");
    // A joint of a body with itself.
    Error_ClearLast();
    EXPECT_EQ(Call("physics_joint_weld_create", {N(bob->id), N(bob->id), N(0), N(0), N(0), N(0), N(0), N(0)}), -1);
    EXPECT_EQ(LastError(), "physics_joint_weld_create: A joint needs two different physics bodies");
    // A box without area cannot carry mass.
    Error_ClearLast();
    CInstance* flat = Create(kPlain, 10, 10);
    EXPECT_EQ(Call("physics_fixture_bind", {N(Box(0, 4, 1)), N(flat->id)}), -1);
    EXPECT_EQ(LastError(), "Too few vertices in polygon shape fixture for oPlain");
    Step(30);
    EXPECT_TRUE(std::isfinite(bob->x) && std::isfinite(bob->y));
}

}  // namespace

namespace {

TEST_F(PhysicsBuiltinsTest, InAPausedWorldPathsStillMoveInstancesAndTheirKinematicBodies) {
    const int32_t path = Path_Add();
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(10, 20, 100);
    Path_Get(path)->AddPoint(110, 20, 100);
    CInstance* mover = Create(kPlain, 10, 20);
    const int32_t f = Box(4, 4, 0);
    Call("physics_fixture_set_kinematic", {N(f)});
    Call("physics_fixture_bind", {N(f), N(mover->id)});
    mover->StartPath(path, 5, 1, 0, false, 0);
    Call("physics_pause_enable", {N(1)});
    Step(4);
    EXPECT_NEAR(mover->x, 30, 1e-3);
    EXPECT_NEAR(Var(mover, PHY_POSITION_X), 30, 1e-3);
    Path_FreeAll();
}

TEST_F(PhysicsBuiltinsTest, ADestroyedInstanceStillListedIsNotMovedAlongItsPathByTheWorldStep) {
    const int32_t path = Path_Add();
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(10, 20, 100);
    Path_Get(path)->AddPoint(110, 20, 100);
    CInstance* mover = Create(kPlain, 10, 20);
    const int32_t f = Box(4, 4, 0);
    Call("physics_fixture_set_kinematic", {N(f)});
    Call("physics_fixture_bind", {N(f), N(mover->id)});
    mover->StartPath(path, 5, 1, 0, false, 0);
    Instance_DestroyWithEvents(mover);
    bool listed = false;
    for (CInstance* i = CurrentRoom->activeHead; i != nullptr; i = i->roomNext) listed |= i == mover;
    ASSERT_TRUE(listed);  // until the removal pass at the end of the step
    Physics_CurrentWorld()->Update(60, true);
    EXPECT_EQ(mover->x, 10);
    Path_FreeAll();
}

}  // namespace
