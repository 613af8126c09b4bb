// The particle solver as game code sees it: liquid settling under pressure
// in a box, rigid, elastic and springy groups keeping their shape, liquid
// holding up a body, and the particle flags' own behaviours.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/physics/Physics_Internal.h"
#include "tests/physics/PhysicsFixture.h"

// The crate meets the walls (a collision event gives the pair a category).
KWL_EVENT(kwl_Object_oCrate_Collision_oPlain) {}

namespace {

// Particle and group flag words as game code passes them.
constexpr double kWall = 1 << 2, kZombie = 1 << 1, kSpring = 1 << 3, kElastic = 1 << 4, kViscous = 1 << 5,
                 kPowder = 1 << 6, kTensile = 1 << 7, kColourMixing = 1 << 8;
constexpr double kSolidGroup = 1 << 0, kRigidGroup = 1 << 1;

class ParticleSolverTest : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        ASSERT_TRUE(Load({phystest::Object("oPlain")}));
        // Particles of 4 pixels' radius.
        Call("physics_particle_set_radius", {N(4)});
    }

    // A static box of the half extents (pixels) centred at (x, y).
    void Wall(float x, float y, double hw, double hh) {
        CInstance* inst = Create(0, x, y);
        const int32_t f = int32_t(Call("physics_fixture_create", {}));
        Call("physics_fixture_set_box_shape", {N(f), N(hw), N(hh)});
        Call("physics_fixture_bind", {N(f), N(inst->id)});
        Call("physics_fixture_delete", {N(f)});
    }

    // A box open at the top: floor top at y = 295, inner walls at x = 105
    // and x = 295.
    void Container() {
        Wall(200, 300, 100, 5);
        Wall(100, 200, 5, 100);
        Wall(300, 200, 5, 100);
    }

    int32_t Group(double flags, double groupFlags, double x, double y, double hw, double hh, double angle = 0,
                  double angularSpeed = 0, double strength = 1) {
        Call("physics_particle_group_begin", {N(flags), N(groupFlags), N(x), N(y), N(angle), N(0), N(0),
                                              N(angularSpeed), N(0xFFFFFF), N(1), N(strength), N(0)});
        Call("physics_particle_group_box", {N(hw), N(hh)});
        return int32_t(Call("physics_particle_group_end", {}));
    }

    PhysicsParticleSystem& System() { return Physics_CurrentWorld()->particles; }

    // The particles' positions in pixels.
    std::vector<b2Vec2> Positions() {
        std::vector<b2Vec2> out;
        for (const PhysicsParticle& p : System().particles) out.push_back(10.0f * p.position);
        return out;
    }

    float MaxSpeed() {
        float speed = 0;
        for (const PhysicsParticle& p : System().particles) speed = std::max(speed, 10.0f * p.velocity.Length());
        return speed;
    }

    // Height over width of the particles' bounding box.
    static float Aspect(const std::vector<b2Vec2>& ps) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (b2Vec2 p : ps) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return (y1 - y0) / std::max(1e-3f, x1 - x0);
    }
};

TEST(ParticleGridTest, FindsExactlyThePairsWithinReach) {
    // A cloud across cell and sign boundaries, with a pair on one spot and
    // a particle far away.
    std::vector<PhysicsParticle> ps;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int32_t i = 0; i < 400; ++i) {
        PhysicsParticle p;
        p.position = b2Vec2(next() * 6 - 3, next() * 6 - 3);
        ps.push_back(p);
    }
    ps.push_back(ps[7]);
    PhysicsParticle far;
    far.position = b2Vec2(1e30f, -1e30f);
    ps.push_back(far);
    const float reach = 0.4f;
    std::vector<ParticleContact> found;
    ParticleGrid_FindPairs(ps, reach, &found);
    std::vector<std::pair<int32_t, int32_t>> got, want;
    for (const ParticleContact& c : found) {
        got.emplace_back(c.a, c.b);
        const b2Vec2 d = ps[size_t(c.b)].position - ps[size_t(c.a)].position;
        EXPECT_NEAR(c.weight, 1 - d.Length() / reach, 1e-5);
        if (d.Length() > 0) EXPECT_NEAR(b2Dot(c.normal, d), d.Length(), 1e-5);
    }
    for (int32_t i = 0; i < int32_t(ps.size()); ++i) {
        for (int32_t j = i + 1; j < int32_t(ps.size()); ++j) {
            if (b2DistanceSquared(ps[size_t(i)].position, ps[size_t(j)].position) < reach * reach) want.emplace_back(i, j);
        }
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_GT(want.size(), 400u);
}

TEST_F(ParticleSolverTest, LiquidInABoxSettlesLevelUnderPressure) {
    Container();
    // A column of liquid against the left wall.
    Group(0, 0, 130, 200, 20, 80);
    const size_t count = System().particles.size();
    ASSERT_GT(count, 100u);
    Step(900);

    const std::vector<b2Vec2> ps = Positions();
    ASSERT_EQ(ps.size(), count);
    float left = 1e9f, right = 1e9f, reach = 0;
    for (b2Vec2 p : ps) {
        // Nothing leaks out of the box.
        EXPECT_GT(p.x, 104);
        EXPECT_LT(p.x, 296);
        EXPECT_LT(p.y, 296);
        reach = std::max(reach, p.x);
        if (p.x < 150) left = std::min(left, p.y);
        if (p.x > 250) right = std::min(right, p.y);
    }
    // The column has flowed across the whole floor and come to rest with a
    // level surface.
    EXPECT_GT(reach, 280);
    EXPECT_NEAR(left, right, 4);
    EXPECT_GT(left, 250);
    EXPECT_LT(MaxSpeed(), 10);
    float mean = 0;
    for (const PhysicsParticle& p : System().particles) mean += 10.0f * p.velocity.Length();
    EXPECT_LT(mean / float(count), 1);

    // Pressure holds the particles apart, more tightly packed at the
    // bottom than at the top.
    std::vector<ParticleContact> contacts;
    ParticleGrid_FindPairs(System().particles, 0.8f, &contacts);
    std::vector<float> crowding(ps.size(), 0);
    for (const ParticleContact& c : contacts) {
        EXPECT_LT(c.weight, 0.6f);
        crowding[size_t(c.a)] += c.weight;
        crowding[size_t(c.b)] += c.weight;
    }
    float top = 0, bottom = 0;
    int32_t tops = 0, bottoms = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (ps[i].y > 280) {
            bottom += crowding[i];
            ++bottoms;
        } else if (ps[i].y < left + 8 && ps[i].x > 115 && ps[i].x < 285) {
            top += crowding[i];
            ++tops;
        }
    }
    ASSERT_GT(tops, 0);
    ASSERT_GT(bottoms, 0);
    EXPECT_GT(bottom / float(bottoms), top / float(tops) * 1.2f);
}

TEST_F(ParticleSolverTest, ARigidGroupKeepsItsShapeWhereLiquidSpreads) {
    struct Case {
        double groupFlags;
        bool keepsShape;
    };
    for (const Case& c : {Case{kRigidGroup, true}, Case{0, false}}) {
        SCOPED_TRACE(c.groupFlags);
        ASSERT_TRUE(Load({phystest::Object("oPlain")}));
        Call("physics_particle_set_radius", {N(4)});
        Wall(200, 300, 150, 5);
        // Tilted and spinning, so it lands on a corner and turns.
        const int32_t g = Group(0, c.groupFlags, 200, 200, 20, 12, 30, 90);
        const std::vector<b2Vec2> before = Positions();
        const b2Vec2 firstSide = before[1] - before[0];
        Step(240);
        const std::vector<b2Vec2> after = Positions();
        ASSERT_EQ(after.size(), before.size());
        float worst = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            for (size_t j = i + 1; j < before.size(); ++j) {
                worst = std::max(worst, fabsf(b2Distance(after[i], after[j]) - b2Distance(before[i], before[j])));
            }
        }
        if (!c.keepsShape) {
            EXPECT_GT(worst, 10);
            continue;
        }
        EXPECT_LT(worst, 1.0f);
        // It has landed on the floor and is at rest there.
        float lowest = 0;
        for (b2Vec2 p : after) lowest = std::max(lowest, p.y);
        EXPECT_GT(lowest, 280);
        EXPECT_LT(lowest, 296);
        EXPECT_LT(MaxSpeed(), 2);
        // The group's angle follows the particles (degrees, y down).
        const b2Vec2 side = after[1] - after[0];
        const double turned = atan2(b2Cross(firstSide, side), b2Dot(firstSide, side)) * 180 / M_PI;
        const double expected = Call("physics_particle_group_get_angle", {N(g)}) + 30;
        EXPECT_NEAR(remainder(turned - expected, 360.0), 0, 1);
    }
}

TEST_F(ParticleSolverTest, ElasticAndSpringGroupsHoldTheirShapeByTheirStrength) {
    struct Case {
        double flags;
        double strength;
        bool holds;
    };
    for (const Case& c : {Case{kElastic, 1, true}, Case{kSpring, 1, true}, Case{kElastic, 0, false},
                          Case{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " strength " << c.strength);
        ASSERT_TRUE(Load({phystest::Object("oPlain")}));
        Call("physics_particle_set_radius", {N(4)});
        Wall(200, 300, 150, 5);
        Group(c.flags, 0, 200, 250, 20, 20, 0, 0, c.strength);
        Step(180);
        const float aspect = Aspect(Positions());
        if (c.holds) {
            EXPECT_GT(aspect, 0.7f);
        } else {
            EXPECT_LT(aspect, 0.4f);
        }
    }
}

TEST_F(ParticleSolverTest, LiquidHoldsUpALightBody) {
    for (const bool liquid : {true, false}) {
        SCOPED_TRACE(liquid);
        ASSERT_TRUE(Load({phystest::Object("oPlain"), phystest::BoxObject("oCrate", 32, 16, 0.3f, {{4, 0, 0, true}})},
                         {"kwl_Object_oCrate_Collision_oPlain"}));
        Call("physics_particle_set_radius", {N(4)});
        Container();
        if (liquid) Group(0, 0, 200, 270, 94, 24);
        CInstance* crate = Create(1, 184, 150);
        Step(360);
        const double bottom = crate->y + 16;
        if (!liquid) {
            EXPECT_NEAR(bottom, 295, 1);
            continue;
        }
        // The crate floats on the surface: above the floor, deep in no liquid.
        float surface = 1e9f;
        for (b2Vec2 p : Positions()) {
            if (p.x < 170 || p.x > 230) surface = std::min(surface, p.y);
        }
        EXPECT_LT(bottom, 280);
        EXPECT_NEAR(bottom, surface, 12);
        EXPECT_EQ(System().particles.size(), size_t(Call("physics_particle_count", {})));
    }
}

TEST_F(ParticleSolverTest, WallZombieAndColourMixingParticles) {
    Wall(200, 300, 150, 5);
    // A wall particle stays put and holds up a particle that falls on it.
    Call("physics_particle_create", {N(kWall), N(100), N(200), N(0), N(0), N(0), N(1), N(1)});
    Call("physics_particle_create", {N(0), N(100), N(150), N(0), N(0), N(0), N(1), N(2)});
    // Two mixing particles side by side, and one that does not mix.
    Call("physics_particle_create", {N(kColourMixing), N(200), N(291), N(0), N(0), N(0x0000FF), N(1), N(3)});
    Call("physics_particle_create", {N(kColourMixing), N(204), N(291), N(0), N(0), N(0xFF0000), N(1), N(3)});
    Call("physics_particle_create", {N(0), N(208), N(291), N(0), N(0), N(0x00FF00), N(1), N(3)});
    Call("physics_particle_create", {N(kZombie), N(300), N(200), N(0), N(0), N(0), N(1), N(4)});
    Step(1);
    EXPECT_EQ(Call("physics_particle_count", {}), 5);
    Step(120);
    const std::vector<PhysicsParticle>& ps = System().particles;
    EXPECT_EQ(10.0f * ps[0].position, b2Vec2(100, 200));
    EXPECT_GT(10.0f * ps[1].position.y, 190);
    EXPECT_LT(10.0f * ps[1].position.y, 197);
    EXPECT_NEAR(10.0f * ps[1].position.x, 100, 1);
    // The mixing pair traded much of their colour before pressure parted them.
    EXPECT_GT(ps[2].colour[0], 60);
    EXPECT_LT(ps[3].colour[0], 195);
    EXPECT_EQ(ps[2].colour[0] + ps[3].colour[0], 255);
    EXPECT_EQ(ps[4].colour[0], 0);
    EXPECT_EQ(ps[4].colour[1], 255);
}

TEST_F(ParticleSolverTest, ParticleKindsActOnTheirNeighbours) {
    // Without gravity two particles 5 pixels apart (closer than a diameter
    // of 8, not so close that plain liquid pushes them apart) slide past
    // each other at 6 pixels per second; each kind changes that.
    struct Case {
        const char* name;
        double flags;
        double groupFlags;
        float distanceAfter[2];  // accepted range of their distance
        bool slowed;             // their sideways speed mostly gone
    };
    const Case cases[] = {
        {"water", 0, 0, {4.5f, 5.5f}, false},
        {"viscous", kViscous, 0, {4.5f, 5.5f}, true},
        {"powder", kPowder, 0, {5.9f, 100}, false},
        {"tensile", kTensile, 0, {0, 4.5f}, false},
        {"solid group", 0, kSolidGroup, {5.9f, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load({phystest::Object("oPlain")}));
        Call("physics_particle_set_radius", {N(4)});
        Call("physics_world_gravity", {N(0), N(0)});
        // The first particle is a one-particle group (solid in that case).
        Call("physics_particle_group_begin", {N(c.flags), N(c.groupFlags), N(100), N(100), N(0), N(0), N(-3), N(0),
                                              N(0), N(1), N(1), N(0)});
        Call("physics_particle_group_box", {N(0.1), N(0.1)});
        ASSERT_GE(Call("physics_particle_group_end", {}), 0);
        ASSERT_EQ(System().particles.size(), 1u);
        Call("physics_particle_create", {N(c.flags), N(105), N(100), N(0), N(3), N(0), N(1), N(0)});
        Step(10);
        const std::vector<PhysicsParticle>& ps = System().particles;
        const float distance = 10.0f * b2Distance(ps[0].position, ps[1].position);
        const float across = 10.0f * fabsf(ps[1].velocity.y - ps[0].velocity.y);
        EXPECT_GE(distance, c.distanceAfter[0]);
        EXPECT_LE(distance, c.distanceAfter[1]);
        if (c.slowed) {
            EXPECT_LT(across, 3);
        } else {
            EXPECT_GT(across, 5);
        }
    }
}

TEST_F(ParticleSolverTest, ConnectionsFollowTheirParticlesThroughDeletesAndJoins) {
    Wall(200, 300, 150, 5);
    const int32_t a = Group(kElastic + kSpring, 0, 150, 250, 20, 20);
    const int32_t b = Group(kElastic + kSpring, 0, 250, 250, 20, 20);
    Call("physics_particle_delete_region_circle", {N(150), N(250), N(8)});
    Call("physics_particle_delete", {N(0)});
    Call("physics_particle_group_join", {N(b), N(a)});
    Call("physics_particle_group_delete", {N(a)});
    Call("physics_particle_delete_region_box", {N(250), N(270), N(30), N(4)});
    const PhysicsParticleSystem& s = System();
    ASSERT_FALSE(s.pairs.empty());
    ASSERT_FALSE(s.triads.empty());
    const int32_t count = int32_t(s.particles.size());
    auto sameGroup = [&](int32_t i, int32_t j) {
        return i >= 0 && i < count && j >= 0 && j < count && s.particles[size_t(i)].group == b &&
               s.particles[size_t(j)].group == b;
    };
    // Every connection names live particles of the one group left, and the
    // rest lengths still match where its particles were made.
    for (const ParticlePair& p : s.pairs) {
        ASSERT_TRUE(sameGroup(p.a, p.b));
        EXPECT_NEAR(b2Distance(s.particles[size_t(p.a)].position, s.particles[size_t(p.b)].position), p.restLength,
                    1e-4);
    }
    for (const ParticleTriad& t : s.triads) ASSERT_TRUE(sameGroup(t.index[0], t.index[1]) && sameGroup(t.index[1], t.index[2]));
    Step(60);
    for (const PhysicsParticle& p : s.particles) ASSERT_TRUE(p.position.IsValid());
}

}  // namespace
