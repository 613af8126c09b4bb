// Physics particles: particles and groups made, moved by the world's step,
// deleted by region, and exported to buffers.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/physics/Physics_Internal.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

class PhysicsParticlesTest : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        ASSERT_TRUE(Load({phystest::Object("oPlain")}));
    }

    // A group of the box's half extents (pixels) at (x, y) with category.
    int32_t BoxGroup(double x, double y, double hw, double hh, double category) {
        Call("physics_particle_group_begin",
             {N(0), N(0), N(x), N(y), N(0), N(0), N(0), N(0), N(0xFF8040), N(0.5), N(1), N(category)});
        Call("physics_particle_group_box", {N(hw), N(hh)});
        return int32_t(Call("physics_particle_group_end", {}));
    }
};

TEST_F(PhysicsParticlesTest, ParticlesFallWithGravityAndRestOnFixtures) {
    // A static floor at y = 200.
    CInstance* floor = Create(0, 100, 200);
    const int32_t f = int32_t(Call("physics_fixture_create", {}));
    Call("physics_fixture_set_box_shape", {N(f), N(100), N(5)});
    Call("physics_fixture_bind", {N(f), N(floor->id)});

    const int32_t p = int32_t(Call("physics_particle_create", {N(0), N(100), N(100), N(0), N(0), N(0xFF), N(1), N(3)}));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(Call("physics_particle_count", {}), 1);
    Step(10);
    const PhysicsParticle& q = Physics_CurrentWorld()->particles.particles[0];
    const double dt = 1.0 / 60;
    EXPECT_NEAR(q.position.y / 0.1, 100 + 10 * dt * dt * 55 / 0.1, 0.01);
    // It comes to rest touching the floor's top (y = 195) with its radius
    // of 10 pixels, never sinking into it.
    Step(120);
    EXPECT_GT(q.position.y / 0.1, 184);
    EXPECT_LT(q.position.y / 0.1, 195);
    EXPECT_LT(q.velocity.Length(), 0.05);
    EXPECT_EQ(q.colour[0], 0xFF);
    EXPECT_EQ(q.colour[3], 255);
}

TEST_F(PhysicsParticlesTest, CategoryFlagsSetTheFlagsOfOneCategoryOrOfEveryParticleForZero) {
    Call("physics_particle_create", {N(0), N(10), N(10), N(0), N(0), N(0), N(1), N(3)});
    Call("physics_particle_create", {N(0), N(40), N(10), N(0), N(0), N(0), N(1), N(4)});
    const std::vector<PhysicsParticle>& ps = Physics_CurrentWorld()->particles.particles;
    Call("physics_particle_set_category_flags", {N(3), N(0x10)});
    EXPECT_EQ(ps[0].flags, 0x10u);
    EXPECT_EQ(ps[1].flags, 0u);
    Call("physics_particle_set_category_flags", {N(0), N(0x20)});
    EXPECT_EQ(ps[0].flags, 0x20u);
    EXPECT_EQ(ps[1].flags, 0x20u);
}

TEST_F(PhysicsParticlesTest, GroupsFillTheirShapeAndTheirSlotsAreReused) {
    Call("physics_particle_set_radius", {N(5)});
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 5, 1e-5);
    const int32_t a = BoxGroup(100, 100, 20, 20, 1);
    const int32_t b = BoxGroup(300, 100, 0, 10, 2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // A half width of exactly 0 becomes 1.
    const CPhysicsWorld* w = Physics_CurrentWorld();
    EXPECT_NEAR(w->groupDef.halfWidth, 0.1f, 1e-6);
    EXPECT_NEAR(w->groupDef.halfHeight, 1.0f, 1e-6);
    const double countA = Call("physics_particle_group_count", {N(a)});
    const double countB = Call("physics_particle_group_count", {N(b)});
    EXPECT_GT(countA, countB);
    EXPECT_EQ(countA + countB, Call("physics_particle_count", {}));
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {N(a)}), 100, 4);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {N(b)}), 300, 1e-3);
    EXPECT_EQ(Call("physics_particle_group_count", {N(9)}), 0);

    // Deleting a group frees its slot for the next group.
    Call("physics_particle_group_delete", {N(a)});
    EXPECT_EQ(Call("physics_particle_count", {}), countB);
    EXPECT_EQ(Call("physics_particle_group_count", {N(b)}), countB);
    EXPECT_EQ(BoxGroup(100, 300, 10, 10, 1), a);

    // Joining moves the second group's particles into the first.
    Call("physics_particle_group_join", {N(a), N(b)});
    EXPECT_EQ(Call("physics_particle_group_count", {N(b)}), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {N(a)}), Call("physics_particle_count", {}));

    // Deleting by region.
    const double before = Call("physics_particle_count", {});
    Call("physics_particle_delete_region_circle", {N(300), N(100), N(30)});
    EXPECT_EQ(Call("physics_particle_count", {}), before - countB);
}

// A region box holds what lies within its half extents, no more; a polygon
// region is the convex hull of its points, in whatever order they come.
TEST_F(PhysicsParticlesTest, RegionDeletionsTakeWhatTheirShapesHold) {
    auto particle = [&](double x, double y) {
        Call("physics_particle_create", {N(0), N(x), N(y), N(0), N(0), N(0), N(1), N(0)});
    };
    const std::vector<PhysicsParticle>& ps = Physics_CurrentWorld()->particles.particles;
    particle(109.9, 100);   // inside the box
    particle(110.05, 100);  // 0.005 m beyond its edge
    Call("physics_particle_delete_region_box", {N(100), N(100), N(10), N(10)});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_NEAR(ps[0].position.x / 0.1, 110.05, 1e-3);

    particle(5, 1);  // in the square, outside both triangles of the crossed list
    Call("ds_list_create", {});
    const double list = Value_RefIndex(&last);
    for (double d : {0, 0, 10, 10, 10, 0, 0, 10}) Call("ds_list_add", {N(list), N(d)});
    Call("physics_particle_delete_region_poly", {N(list)});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_NEAR(ps[0].position.x / 0.1, 110.05, 1e-3);
}

// A group's polygon is filled as the convex hull of its points: the same
// square given in a crossed order holds as many particles.
TEST_F(PhysicsParticlesTest, APolygonGroupFillsTheHullOfItsPoints) {
    auto group = [&](const std::vector<std::pair<double, double>>& points) {
        Call("physics_particle_group_begin",
             {N(0), N(0), N(200), N(200), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0)});
        Call("physics_particle_group_polygon", {});
        for (auto [x, y] : points) Call("physics_particle_group_add_point", {N(x), N(y)});
        return Call("physics_particle_group_count", {N(Call("physics_particle_group_end", {}))});
    };
    const double ordered = group({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_GT(ordered, 0);
    EXPECT_EQ(group({{0, 0}, {100, 100}, {100, 0}, {0, 100}}), ordered);
}

TEST_F(PhysicsParticlesTest, ExportsWriteTheChosenFieldsAndLeaveThePositionAlone) {
    Call("physics_particle_create", {N(0), N(10), N(20), N(0), N(0), N(0), N(1), N(7)});
    Call("physics_particle_create", {N(0), N(30), N(40), N(0), N(0), N(0), N(1), N(8)});
    const int32_t buffer = Buffer_Create(64, 1, 1);
    IBuffer* buf = Buffer_GetByIndex(buffer);
    buf->position = 4;
    EXPECT_EQ(Call("physics_particle_get_data", {N(buffer), N(2 | 16)}), -1);
    EXPECT_EQ(buf->position, 4);
    float xy[2];
    int32_t category = 0;
    const uint8_t* bytes = buf->data;
    memcpy(xy, bytes + 4 + 12, 8);
    memcpy(&category, bytes + 4 + 12 + 8, 4);
    EXPECT_NEAR(xy[0], 30, 1e-4);
    EXPECT_NEAR(xy[1], 40, 1e-4);
    EXPECT_EQ(category, 8);
    Call("physics_particle_get_data", {N(99), N(2)});
    EXPECT_EQ(LastError(), "Illegal Buffer Index 99");
    Buffer_Delete(buffer);
}

TEST_F(PhysicsParticlesTest, APolygonGroupTakesThirtyTwoPointsAndIgnoresMore) {
    Call("physics_particle_group_begin", {N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0)});
    Call("physics_particle_group_polygon", {});
    for (int32_t i = 0; i < 33; ++i) Call("physics_particle_group_add_point", {N(i), N(i * i)});
    EXPECT_EQ(Physics_CurrentWorld()->groupDef.points.size(), 32u);
    EXPECT_EQ(LastError(), "");
}

}  // namespace
