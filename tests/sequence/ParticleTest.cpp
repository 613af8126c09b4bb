// The particle engine without drawing: the type and system tables, spawning
// in its fixed order of random draws (a golden table of a seeded burst),
// emission, the age, move and look passes, emitters that drain, systems on
// layers across room changes, resources from the package, the built-ins and
// their info structs, and the simple effects.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"
#include "runner/object/TimeSource.h"
#include "runner/room/Function_Layer.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/sprite/Sprite.h"
#include "tests/sequence/ParticleFixture.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tools/pack/Chunks_Sprite.h"

using namespace parttest;

namespace {

// A system with one emitter over a region, and a type, made directly.
struct Rig {
    int32_t system, emitter, type;
};

Rig MakeRig(bool persistent = true) {
    Rig rig;
    rig.system = ParticleSystem_Create(-1, persistent);
    rig.emitter = ParticleEmitter_Create(rig.system);
    rig.type = ParticleType_Create();
    return rig;
}

ParticleEmitter* EmitterOf(const Rig& rig) { return ParticleEmitter_Get(rig.system, rig.emitter); }
const Particle& First(const Rig& rig) { return EmitterOf(rig)->particles[0]; }

// The state of every live particle of an emitter, one line each.
std::string Dump(const ParticleEmitter* e) {
    std::string out;
    char line[200];
    for (int32_t i = 0; i < e->count; ++i) {
        const Particle& p = e->particles[size_t(i)];
        snprintf(line, sizeof line, "%d %d/%d %.3f %.3f %.3f %.3f %.3f %06X %.3f %.3f\n", i, p.age, p.lifetime,
                 double(p.x), double(p.y), double(p.speed), double(p.direction), double(p.angle), p.colour,
                 double(p.alpha), double(p.xSize));
        out += line;
    }
    return out;
}

// Frame 0 is the burst itself; each later block one step. Columns: index,
// age/lifetime, x, y, speed, direction, angle, colour, alpha, x size.
const char* const kGolden =
    "0 0/3 121.176 110.959 2.176 21.840 63.372 0000FF 1.000 0.698\n"
    "1 0/5 114.980 112.012 1.751 98.792 11.775 0000FF 1.000 0.953\n"
    "2 0/5 114.979 113.655 1.627 36.338 82.160 0000FF 1.000 0.841\n"
    "-\n"
    "0 1/3 123.153 110.391 2.057 17.700 65.372 00AA55 0.667 0.798\n"
    "1 1/5 114.733 110.528 1.504 101.088 13.775 006699 0.800 1.053\n"
    "2 1/5 116.186 112.827 1.464 31.102 84.160 006699 0.800 0.941\n"
    "-\n"
    "0 2/3 125.060 109.975 1.952 13.131 67.372 55AA00 0.333 0.898\n"
    "1 2/5 114.447 109.302 1.259 103.994 15.775 00CC33 0.600 1.153\n"
    "2 2/5 117.341 112.190 1.319 24.721 86.160 00CC33 0.600 1.041\n"
    "-\n"
    "0 3/5 114.134 108.334 1.017 107.909 17.775 33CC00 0.400 1.253\n"
    "1 3/5 118.449 111.741 1.196 17.052 88.160 33CC00 0.400 1.141\n"
    "-\n"
    "0 4/5 113.810 107.623 0.781 113.671 19.775 996600 0.200 1.353\n"
    "1 4/5 119.524 111.507 1.100 8.098 90.160 996600 0.200 1.241\n";

class Particles : public ParticleGame {};

TEST_F(Particles, TypeSlotsAreReusedLowestFirstAndClearKeepsAdditive) {
    ASSERT_TRUE(Load());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ParticleType_Create(), i);
    ParticleType_Destroy(2);
    EXPECT_FALSE(ParticleType_Exists(2));
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_Create(), 4);
    ParticleType_Destroy(3);
    int32_t highest = 0, size = 0;
    EXPECT_EQ(Particles_CountTypes(&highest, &size), 4);
    EXPECT_EQ(highest, 4);
    EXPECT_EQ(size, 5);

    ParticleType* t = ParticleType_Get(1);
    t->additive = true;
    t->colour[4] = 77;
    t->speedMax = 9;
    ParticleType_Reset(1);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colour[4], 77);
    EXPECT_EQ(t->speedMax, 0);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->gravDir, 270);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
}

// A seeded burst gives the same particles frame by frame. The first
// particle's start values are also replayed here draw by draw, in the order
// spawning takes them.
TEST_F(Particles, SeededBurstFollowsTheGoldenTable) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    ParticleType* t = ParticleType_Get(rig.type);
    t->speedMin = 1, t->speedMax = 3, t->speedIncr = -0.05f;
    t->dirMin = 0, t->dirMax = 360, t->dirIncr = 1, t->dirWiggle = 5;
    t->angMin = 0, t->angMax = 90, t->angIncr = 2;
    t->gravAmount = 0.2f, t->gravDir = 270;
    t->lifeMin = 3, t->lifeMax = 6;
    t->colourMode = 2, t->colour[0] = 0x0000FF, t->colour[1] = 0x00FF00, t->colour[2] = 0xFF0000;
    t->alpha1 = 1, t->alpha2 = 0.5f, t->alpha3 = 0;
    t->sizeXMin = 0.5f, t->sizeXMax = 1, t->sizeXIncr = 0.1f;
    ParticleEmitter_SetRegion(rig.system, rig.emitter, 100, 140, 100, 120, 1, 1);

    Random_SetSeed(42);
    ParticleEmitter_Burst(rig.system, rig.emitter, rig.type, 3);
    std::string frames = Dump(EmitterOf(rig));
    for (int f = 1; f <= 4; ++f) {
        ParticleSystem_Update(rig.system);
        frames += "-\n" + Dump(EmitterOf(rig));
    }
    EXPECT_EQ(frames, kGolden) << frames;

    // The first particle: region point (two gaussian fractions), then speed,
    // direction, angle, life, one size draw and the seed.
    Random_SetSeed(42);
    auto gaussian = [] {
        double a, b;
        do {
            a = (Random_Real(1) - 0.5) * 6;
            b = exp(-a * a * 0.5);
        } while (!(b > Random_Real(1)));
        return (a + 3) / 6;
    };
    double u, v;
    do {
        u = float(gaussian());
        v = float(gaussian());
    } while ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25);
    const float speed = float(1 + Random_Real(1) * 2);
    const float direction = float(Random_Real(1) * 360);
    const float angle = float(Random_Real(1) * 90);
    const int32_t life = int32_t(float(3 + Random_Real(1) * 3));
    const double g = Random_Real(1);
    const int32_t seed = int32_t(Random_IRandom(100000));
    Rig again = MakeRig();
    *ParticleType_Get(again.type) = *t;
    ParticleEmitter_SetRegion(again.system, again.emitter, 100, 140, 100, 120, 1, 1);
    Random_SetSeed(42);
    ParticleEmitter_Burst(again.system, again.emitter, again.type, 1);
    const Particle& p = First(again);
    EXPECT_FLOAT_EQ(p.x, float(100 + u * 40));
    EXPECT_FLOAT_EQ(p.y, float(100 + v * 20));
    EXPECT_FLOAT_EQ(p.speed, speed);
    EXPECT_FLOAT_EQ(p.direction, direction);
    EXPECT_FLOAT_EQ(p.angle, angle);
    EXPECT_EQ(p.lifetime, life);
    EXPECT_FLOAT_EQ(p.xSize, float(0.5 + g * 0.5));
    EXPECT_EQ(p.seed, seed);
}

TEST_F(Particles, SpawnRangesAndTheStepPasses) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    ParticleType* t = ParticleType_Get(rig.type);

    // An inverted range gives its lower end and draws nothing.
    t->speedMin = 3, t->speedMax = 1;
    Random_SetSeed(7);
    Particles_CreateAt(rig.system, 0, 0, rig.type, 1);
    const int32_t seedNoSpeed = First(rig).seed;
    EXPECT_EQ(First(rig).speed, 3);
    t->speedMin = 3, t->speedMax = 3;
    Particles_Clear(rig.system);
    Random_SetSeed(7);
    Particles_CreateAt(rig.system, 0, 0, rig.type, 1);
    EXPECT_EQ(First(rig).seed, seedNoSpeed);

    // Life 10 to 15 gives 10 to 14.
    t->lifeMin = 10, t->lifeMax = 15;
    Particles_Clear(rig.system);
    Particles_CreateAt(rig.system, 0, 0, rig.type, 400);
    int32_t lo = 99, hi = 0;
    for (int32_t i = 0; i < EmitterOf(rig)->count; ++i) {
        lo = std::min(lo, EmitterOf(rig)->particles[size_t(i)].lifetime);
        hi = std::max(hi, EmitterOf(rig)->particles[size_t(i)].lifetime);
    }
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 14);

    // Direction 0, speed 2, gravity 0.5 downwards: about 345.96 and 2.06.
    Particles_Clear(rig.system);
    ParticleType_Reset(rig.type);
    t->speedMin = t->speedMax = 2;
    t->gravAmount = 0.5f;
    t->lifeMin = t->lifeMax = 10;
    t->alpha1 = 1, t->alpha2 = 0.5f, t->alpha3 = 0;
    Particles_CreateAt(rig.system, 0, 0, rig.type, 1);
    ParticleSystem_Update(rig.system);
    EXPECT_NEAR(First(rig).direction, 345.96, 0.01);
    EXPECT_NEAR(First(rig).speed, 2.0616, 0.001);

    // Alpha over a life of 10: 0.9 after one step, 0.5 at age 5, 0.1 at 9,
    // and at age 10 the particle is gone before it would reach 0.
    EXPECT_FLOAT_EQ(First(rig).alpha, 0.9f);
    for (int i = 0; i < 4; ++i) ParticleSystem_Update(rig.system);
    EXPECT_FLOAT_EQ(First(rig).alpha, 0.5f);
    for (int i = 0; i < 4; ++i) ParticleSystem_Update(rig.system);
    EXPECT_EQ(First(rig).age, 9);
    EXPECT_NEAR(First(rig).alpha, 0.1f, 1e-6);
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(EmitterOf(rig)->count, 0);
}

TEST_F(Particles, EmissionCountsAndRegionShapes) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    ParticleEmitter* e = EmitterOf(rig);
    ParticleSystem* s = ParticleSystem_Get(rig.system);
    struct Case {
        float number;
        bool relative;
        int32_t lo, hi;      // particles one emission may give
        double mean;         // and on average over many
    };
    const Case cases[] = {
        {2.5f, false, 2, 3, 2.5},
        {-4, false, 0, 1, 0.25},
        {1, true, 0, 1, 0.3},      // 100 x 100 pixels: 0.29999... per emission
        {-0.5f, false, 0, 0, 0},   // no whole chance: nothing
    };
    for (const Case& c : cases) {
        e->relative = c.relative;
        int32_t total = 0;
        constexpr int kRuns = 4000;
        for (int run = 0; run < kRuns; ++run) {
            Particles_Clear(rig.system);
            ParticleEmitter_Emit(s, e, 0, 0, 100, 100, 0, 0, rig.type, c.number);
            EXPECT_GE(e->count, c.lo);
            EXPECT_LE(e->count, c.hi);
            total += e->count;
        }
        EXPECT_NEAR(double(total) / kRuns, c.mean, 0.05) << c.number;
    }

    e->relative = false;
    for (int32_t shape : {1, 2, 3}) {
        for (int32_t distribution : {0, 1, 2}) {
            Particles_Clear(rig.system);
            ParticleEmitter_Emit(s, e, 10, 20, 100, 50, shape, distribution, rig.type, 300);
            for (int32_t i = 0; i < e->count; ++i) {
                const double u = (e->particles[size_t(i)].x - 10) / 100, v = (e->particles[size_t(i)].y - 20) / 50;
                const double ellipse = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5);
                const double diamond = fabs(u - 0.5) + fabs(v - 0.5);
                EXPECT_TRUE(shape != 1 || ellipse <= 0.25 + 1e-5) << u << " " << v;
                EXPECT_TRUE(shape != 2 || diamond <= 0.5 + 1e-5) << u << " " << v;
                EXPECT_TRUE(shape != 3 || fabs(u - v) < 1e-5) << u << " " << v;
            }
        }
    }
}

TEST_F(Particles, StepAndDeathSpawns) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    const int32_t child = ParticleType_Create();
    ParticleType* t = ParticleType_Get(rig.type);
    t->lifeMin = t->lifeMax = 2;
    t->stepType = child;
    t->stepNumber = 1;
    t->deathType = child;
    t->deathNumber = 3;
    ParticleType_Get(child)->lifeMin = ParticleType_Get(child)->lifeMax = 50;
    Particles_CreateAt(rig.system, 5, 6, rig.type, 1);
    ParticleSystem_Update(rig.system);
    // The child spawned during the pass was aged by it too.
    ASSERT_EQ(EmitterOf(rig)->count, 2);
    EXPECT_EQ(EmitterOf(rig)->particles[1].age, 1);
    EXPECT_EQ(EmitterOf(rig)->particles[1].x, 5);
    ParticleSystem_Update(rig.system);
    // The parent died (three death spawns) and made no step spawn.
    EXPECT_EQ(EmitterOf(rig)->count, 4);
    EXPECT_EQ(Particles_Count(rig.system), 4);

    // A step spawn of the particle's own type is an error, every step.
    Particles_Clear(rig.system);
    t->lifeMin = t->lifeMax = 10;
    t->stepType = rig.type;
    t->deathNumber = 0;
    Particles_CreateAt(rig.system, 0, 0, rig.type, 2);
    const int before = Error_ReportCount();
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(Error_ReportCount() - before, 2);
    EXPECT_STREQ(Error_LastText(), "Error: a particle cannot spawn another of the same type");
    EXPECT_EQ(EmitterOf(rig)->count, 2);
}

TEST_F(Particles, DestroyedEmittersDrainBeforeTheirSlotIsReused) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    ParticleType_Get(rig.type)->lifeMin = ParticleType_Get(rig.type)->lifeMax = 2;
    const int32_t live = ParticleEmitter_LiveCount();
    Particles_CreateAt(rig.system, 0, 0, rig.type, 3);
    ParticleEmitter_Destroy(rig.system, rig.emitter);
    EXPECT_FALSE(ParticleEmitter_Exists(rig.system, rig.emitter));
    EXPECT_EQ(ParticleEmitter_LiveCount(), live - 1);
    EXPECT_EQ(Particles_Count(rig.system), 3);
    EXPECT_EQ(ParticleEmitter_Create(rig.system), 1);  // the draining slot is not taken
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(Particles_Count(rig.system), 3);         // draining emitters still update
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(Particles_Count(rig.system), 0);
    EXPECT_FALSE(EmitterOf(rig)->draining);
    EXPECT_EQ(ParticleEmitter_Create(rig.system), 0);  // now it is, records kept
    EXPECT_GE(EmitterOf(rig)->particles.size(), 3u);
}

TEST_F(Particles, DelaysAndStreams) {
    ASSERT_TRUE(Load());
    Rig rig = MakeRig();
    ParticleEmitter* e = EmitterOf(rig);
    e->mode = 1;
    e->type = rig.type;
    e->number = 2;
    ParticleEmitter_SetDelay(rig.system, rig.emitter, 30, 30, 1);
    for (int i = 0; i < 29; ++i) ParticleSystem_Update(rig.system);
    EXPECT_EQ(e->count, 0);
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(e->count, 2);  // one burst after 30 steps, and no more
    for (int i = 0; i < 5; ++i) ParticleSystem_Update(rig.system);
    EXPECT_EQ(e->count, 2);

    // A stream with interval 0 emits every step; those particles are fresh
    // when drawn that frame.
    Particles_Clear(rig.system);
    e->mode = 0;
    ParticleEmitter_SetStream(rig.system, rig.emitter, rig.type, 1);
    ParticleSystem_Update(rig.system);
    ParticleSystem_Update(rig.system);
    EXPECT_EQ(e->count, 2);
    EXPECT_EQ(e->particles[1].age, 0);
    // A frames range draws a whole number from lo to lo + range - 1.
    for (int i = 0; i < 50; ++i) {
        const double d = ParticleEmitter_DrawTime(5, 8, 1);
        EXPECT_TRUE(d == 5 || d == 6 || d == 7) << d;
    }
    EXPECT_EQ(ParticleEmitter_DrawTime(3, 3.5, 1), 3);  // below one frame: the lower end
}

TEST_F(Particles, SystemsFollowLayersAndRoomChanges) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA"), RoomWithLayer("rmB", {}, "Other", 7)}));
    const int32_t named = Index("part_system_create_layer", {Str("Effects"), Num(1)});
    EXPECT_EQ(ParticleSystem_GetLayer(named), 10);
    EXPECT_EQ(ParticleSystem_Get(named)->depth, 100);
    const int32_t loose = ParticleSystem_Create(-1, true);
    const int32_t bound = ParticleSystem_Create(-1, false);

    // Two depth changes before the check apply once, with the last depth.
    ParticleSystem_SetDepth(loose, 5);
    ParticleSystem_SetDepth(loose, 25);
    const int32_t layers = CurrentRoom->layerCount;
    Particles_ApplyPendingDepths();
    CLayer* layer = CurrentRoom->GetLayer(ParticleSystem_GetLayer(loose));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 25);
    EXPECT_TRUE(layer->autoCreated);
    EXPECT_EQ(CurrentRoom->layerCount, layers + 1);  // the other system keeps the depth-0 layer

    // part_system_clear moves a system off a layer whose depth is not 0.
    Call("part_system_clear", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, named)});
    EXPECT_EQ(CurrentRoom->GetLayer(ParticleSystem_GetLayer(named))->depth, 0);
    ParticleSystem_SetLayer(named, 10);
    EXPECT_EQ(ParticleSystem_GetLayer(named), 10);

    Room_Switch(1);
    EXPECT_FALSE(ParticleSystem_Exists(bound));
    // The persistent system of the named layer gets a layer of that name,
    // made at its depth; the other a dynamic layer at its depth.
    CLayer* again = CurrentRoom->GetLayer(ParticleSystem_GetLayer(named));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "Effects");
    EXPECT_EQ(again->depth, 100);
    CLayer* dynamic = CurrentRoom->GetLayer(ParticleSystem_GetLayer(loose));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->autoCreated);
    EXPECT_EQ(dynamic->depth, 25);
}

// A layer keeps the system its effects go to. When that system is destroyed
// and its id names another system, the layer's effects make a system of
// their own again rather than join the other.
TEST_F(Particles, ALayersEffectsGoToTheSystemOnThatLayer) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA")}));
    CLayer* layer = CurrentRoom->FindLayerByName("Effects");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->effectSystem, -1);
    Call("effect_create_layer", {Str("Effects"), Num(0), Num(10), Num(10), Num(1), Num(0)});
    const int32_t first = layer->effectSystem;
    ASSERT_TRUE(ParticleSystem_Exists(first));
    EXPECT_EQ(ParticleSystem_GetLayer(first), layer->id);
    Call("effect_create_layer", {Str("Effects"), Num(0), Num(10), Num(10), Num(1), Num(0)});
    EXPECT_EQ(layer->effectSystem, first);

    Call("part_system_destroy", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, first)});
    const int32_t other = Index("part_system_create");
    ASSERT_EQ(other, first);  // the freed id is taken again
    Call("effect_create_layer", {Str("Effects"), Num(0), Num(10), Num(10), Num(1), Num(0)});
    EXPECT_NE(layer->effectSystem, other);
    EXPECT_EQ(Particles_Count(other), 0);
    EXPECT_GT(Particles_Count(layer->effectSystem), 0);
}

// An effect never goes to a system gone since: the above system destroyed
// by game code is made again before the effect, and a layer of a room
// entered again starts with no effect system, even where another system took
// the id of the one the layer had before.
TEST_F(Particles, EffectsNeverGoToASystemGoneSince) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA"), RoomWithLayer("rmB", {}, "Other", 7)}));
    // Fresh arguments for each call: the call frees what it is given.
    auto explosion = [](std::vector<RValue> first = {}) {
        first.insert(first.end(), {Num(0), Num(10), Num(10), Num(1), Num(0)});
        return first;
    };
    auto withParticles = []() {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) {
            if (ParticleSystem_Exists(id) && Particles_Count(id) > 0) ids.push_back(id);
        }
        return ids;
    };
    Call("effect_create_above", explosion());
    const std::vector<int32_t> above = withParticles();
    ASSERT_EQ(above.size(), 1u);
    Call("part_system_destroy", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, above[0])});
    Call("effect_create_above", explosion());
    const std::vector<int32_t> remade = withParticles();
    ASSERT_EQ(remade.size(), 1u);
    EXPECT_EQ(Particles_Count(remade[0]), 21);
    Call("effect_clear");

    Call("effect_create_layer", explosion({Str("Effects")}));
    const int32_t first = CurrentRoom->FindLayerByName("Effects")->effectSystem;
    ASSERT_TRUE(ParticleSystem_Exists(first));
    Room_Switch(1);
    ASSERT_FALSE(ParticleSystem_Exists(first));
    const int32_t other = Index("part_system_create");
    ASSERT_EQ(other, first);
    Room_Switch(0);
    CLayer* layer = CurrentRoom->FindLayerByName("Effects");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->effectSystem, -1);
    Call("effect_create_layer", explosion({Str("Effects")}));
    EXPECT_EQ(Particles_Count(other), 0);
    EXPECT_NE(layer->effectSystem, other);
    EXPECT_EQ(Particles_Count(layer->effectSystem), 21);
}

// Effects asked for on a layer of a room that is not running go to a system
// in the running room (where the system has to stand); the layer keeps that
// one system for every later effect instead of making one more per call.
TEST_F(Particles, ALayerOfAnotherRoomKeepsOneEffectSystem) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA"), RoomWithLayer("rmB", {}, "Other", 7)}));
    Call("layer_set_target_room", {Num(1)});
    CRoom* other = Layer_GetTargetRoom();
    ASSERT_NE(other, CurrentRoom);
    struct Case {
        const char* builtin;
        RValue (*where)();
        CLayer* (*layer)(CRoom*);
    };
    const Case cases[] = {
        {"effect_create_layer", [] { return Str("Other"); }, [](CRoom* r) { return r->FindLayerByName("Other"); }},
        {"effect_create_depth", [] { return Num(300); }, [](CRoom* r) { return r->FindLayerAtDepth(300, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        Call(c.builtin, {c.where(), Num(0), Num(10), Num(10), Num(1), Num(0)});
        const int32_t systems = Particles_CountSystems(nullptr, nullptr);
        for (int i = 0; i < 3; ++i) Call(c.builtin, {c.where(), Num(0), Num(10), Num(10), Num(1), Num(0)});
        EXPECT_EQ(Particles_CountSystems(nullptr, nullptr), systems);
        CLayer* layer = c.layer(other);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(Particles_Count(layer->effectSystem), 4 * 21);  // four explosions in the one system
    }
    Call("layer_reset_target_room");
}

// The effect types are types like any other: a game that destroys every
// type also destroys them, and the next effect makes the ones it needs again
// instead of setting up a type that is gone, or one of the game's own that
// took a freed id.
TEST_F(Particles, EffectsOutliveTheirTypesBeingDestroyed) {
    ASSERT_TRUE(Load());
    Call("effect_create_above", {Num(0), Num(10), Num(10), Num(1), Num(0)});
    const int32_t types = ParticleType_TableSize();
    ASSERT_GE(types, 35);
    for (int32_t id = 0; id < types; ++id) Call("part_type_destroy", {Ref(REF_PARTICLE_TYPE, id)});
    Call("effect_clear");
    const int32_t own = Index("part_type_create");
    EXPECT_EQ(own, 0);  // a freed effect type's id
    Call("part_type_life", {Ref(REF_PARTICLE_TYPE, own), Num(777), Num(777)});
    for (int32_t kind = 0; kind <= 11; ++kind) {
        Call("effect_create_above", {Num(kind), Num(10), Num(10), Num(1), Num(0)});
    }
    int32_t total = 0;
    for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) total += Particles_Count(id);
    // 21 for the explosion, 150 fireworks, 11 smoke and 11 rising smoke,
    // 5 rain, 3 snow and one for each of the other six kinds.
    EXPECT_EQ(total, 21 + 150 + 11 + 11 + 5 + 3 + 6);
    EXPECT_EQ(Particles_CountTypes(nullptr, nullptr), 36);
    const ParticleType* t = ParticleType_Get(own);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lifeMin, 777);
    EXPECT_EQ(t->shape, 0);
}

// A room starts with no effect particles of the room before: the two effect
// systems outlive rooms, their particles do not.
TEST_F(Particles, ARoomStartClearsTheEffectSystems) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA"), RoomWithLayer("rmB", {}, "Other", 7)}));
    Call("effect_create_above", {Num(0), Num(10), Num(10), Num(1), Num(0x00FF00)});
    Call("effect_create_below", {Num(0), Num(10), Num(10), Num(1), Num(0x00FF00)});
    std::vector<int32_t> effects;
    for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) {
        if (ParticleSystem_Exists(id) && Particles_Count(id) > 0) effects.push_back(id);
    }
    ASSERT_EQ(effects.size(), 2u);
    Room_Switch(1);
    for (int32_t id : effects) {
        EXPECT_TRUE(ParticleSystem_Exists(id));
        EXPECT_EQ(Particles_Count(id), 0) << id;
    }
}

pack::ParticleEmitterInfo Emitter(const std::string& name) {
    pack::ParticleEmitterInfo e;
    e.name = name;
    e.mode = 1;
    e.number = 4;
    e.x = 50, e.y = 60, e.width = 20, e.height = 10;
    e.colour[0] = 0x80FF0000u;  // blue 255, alpha 128
    e.lifeMin = 10.9f, e.lifeMax = 20.9f;
    return e;
}

TEST_F(Particles, ResourcesMakeSystemsAndBurstIntoThem) {
    pack::ParticleEmitterInfo a = Emitter("A"), b = Emitter("B"), c = Emitter("C");
    c.delayMin = c.delayMax = 30;
    pack::ParticleEmitterInfo stream = Emitter("S");
    stream.mode = 0;
    pack::ParticleEmitterInfo missing;
    missing.present = false;
    pack::ParticleEmitterInfo huge = Emitter("H");  // lives beyond any integer
    huge.lifeMin = -1e30f;
    huge.lifeMax = NAN;
    pack::ParticleSystemInfo abc{true, "psABC", 3, 4, 1, false, {0, 1, 2}};
    pack::ParticleSystemInfo placed{true, "psPlaced", 0, 0, 0, false, {3}};
    pack::RoomParticleInfo element;
    element.name = "fx";
    element.system = 1;
    element.x = 5;
    ASSERT_TRUE(Load({RoomWithLayer("rmA", {element}), RoomWithLayer("rmB")}, {a, b, c, stream, missing, huge},
                     {abc, placed}));
    const ParticleType* th = ParticleType_Get(ParticleEmitterResource_Get(5)->type);
    EXPECT_EQ(th->lifeMin, INT32_MIN);
    EXPECT_EQ(th->lifeMax, 0);

    // The emitter records made types: alpha from the top byte, lives truncated.
    const ParticleEmitter* ra = ParticleEmitterResource_Get(0);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ParticleEmitterResource_Get(4), nullptr);
    const ParticleType* ta = ParticleType_Get(ra->type);
    EXPECT_NEAR(ta->alpha1, 128 / 255.0, 1e-6);
    EXPECT_EQ((ta->colour[0] >> 16) & 0xFF, 255);
    EXPECT_EQ(ta->lifeMin, 10);
    EXPECT_EQ(ta->lifeMax, 20);
    EXPECT_EQ(ta->colourMode, 2);
    EXPECT_EQ(ra->xMin, 40);
    EXPECT_EQ(ra->yMax, 65);

    // Emitters come in reverse: C, B, A. A and B burst at once, C after 30 steps.
    const int32_t id = Index("part_system_create", {Ref(REF_PARTICLE_SYSTEM_RESOURCE, 0)});
    const ParticleSystem* s = ParticleSystem_Get(id);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->emitters.size(), 3u);
    EXPECT_STREQ(s->emitters[0]->name, "C");
    EXPECT_STREQ(s->emitters[2]->name, "A");
    EXPECT_FALSE(s->oldToNew);
    EXPECT_EQ(s->emitters[0]->count, 0);
    EXPECT_EQ(s->emitters[1]->count, 4);
    EXPECT_EQ(s->emitters[2]->count, 4);

    // A burst of the resource into a system with one enabled emitter adds two.
    const int32_t target = ParticleSystem_Create(-1, true);
    ParticleEmitter_Create(target);
    Call("part_particles_burst", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, target), Num(100), Num(0),
                                  Ref(REF_PARTICLE_SYSTEM_RESOURCE, 0)});
    EXPECT_EQ(ParticleSystem_Get(target)->emitters.size(), 3u);
    EXPECT_EQ(Particles_Count(target), 12);
    EXPECT_GE(ParticleSystem_Get(target)->emitters[0]->particles[0].x, 140);  // C's region moved by x
    Call("part_particles_burst", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, target), Num(0), Num(0), Num(9)});
    EXPECT_TRUE(console.Has("part_particles_burst :: particle system asset does not exist!"));

    // The room's element made a room-bound system from its resource; it goes
    // at room end and is made anew when the room is entered again.
    CLayerElement* e = CurrentRoom->GetLayer(10)->elementsHead;
    ASSERT_NE(e, nullptr);
    const int32_t roomSystem = e->particle.systemInstance;
    ASSERT_TRUE(ParticleSystem_Exists(roomSystem));
    EXPECT_EQ(ParticleSystem_Get(roomSystem)->resource, 1);
    EXPECT_EQ(ParticleSystem_Get(roomSystem)->emitters[0]->mode, 0);
    Room_Switch(1);
    EXPECT_FALSE(ParticleSystem_Exists(roomSystem));
    Room_Switch(0);
    e = CurrentRoom->GetLayer(10)->elementsHead;
    ASSERT_TRUE(ParticleSystem_Exists(e->particle.systemInstance));
    EXPECT_EQ(ParticleSystem_Get(e->particle.systemInstance)->resource, 1);

    // particle_get_info of the resource lists C, B, A with "ind" 0, 1, 2.
    const RValue& info = Call("particle_get_info", {Ref(REF_PARTICLE_SYSTEM_RESOURCE, 0)});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    RValue* emitters = info.obj->FindVarByName("emitters");
    ASSERT_NE(emitters, nullptr);
    ASSERT_EQ(Value_Kind(emitters), VALUE_ARRAY);
    ASSERT_EQ(emitters->arr->length, 3);
    for (int i = 0; i < 3; ++i) {
        ZBObjectBase* es = emitters->arr->elements[i].obj;
        EXPECT_EQ(Value_RefIndex(es->FindVarByName("ind")), i);
        EXPECT_STREQ(Value_GetText(es->FindVarByName("name")), std::string(1, char('C' - i)).c_str());
    }
    EXPECT_STREQ(Value_GetText(info.obj->FindVarByName("name")), "psABC");
    EXPECT_EQ(Value_ToReal(info.obj->FindVarByName("xorigin")), 3);
}

// Resource chunks cut short or with counts and offsets past the file: the
// readers leave such records out and read nothing outside the package.
TEST_F(Particles, CorruptResourceChunksAreReadWithinTheFile) {
    pack::Builder b;
    pack::ParticleEmitterInfo e = Emitter("E");
    pack::WriteParticleEmitters(b, {e, e});
    pack::WriteParticleSystems(b, {{true, "ps", 0, 0, 0, false, {0, 1}}});
    const std::vector<uint8_t> whole = b.Build();
    auto read = [](std::vector<uint8_t> file) {
        // The dispatcher's walk hands each body over; its bounds hold.
        DataPackage_WalkChunks(file.data(), file.size(),
                               [](const char* tag, uint32_t, const uint8_t*, uint32_t size, uint32_t at, void* user) {
                                   auto* f = static_cast<std::vector<uint8_t>*>(user);
                                   DataPackage_Chunk c{f->data(), f->size(), f->data() + at, at, size, {}};
                                   memcpy(c.tag, tag, 5);
                                   if (memcmp(tag, "PSEM", 4) == 0) PSEM_Load(c);
                                   if (memcmp(tag, "PSYS", 4) == 0) PSYS_Load(c);
                               },
                               &file);
        for (int32_t r = 0; r < ParticleResource_Count(); ++r) ParticleSystem_CreateFromResource(r, -1, true, nullptr);
        Particles_PreLoad();
    };
    ASSERT_TRUE(Load());
    read(whole);
    // Every length the file could be cut to (with a FORM size that agrees).
    for (size_t cut = 8; cut < whole.size(); cut += 3) {
        std::vector<uint8_t> file(whole.begin(), whole.begin() + cut);
        const uint32_t form = uint32_t(cut - 8);
        memcpy(&file[4], &form, 4);
        read(file);
    }
    // Counts and offsets replaced by large values, word by word.
    for (size_t at = 8; at + 4 <= whole.size(); at += 4) {
        std::vector<uint8_t> file = whole;
        const uint32_t big = 0xFFFFFFF0u;
        memcpy(&file[at], &big, 4);
        read(file);
    }
    EXPECT_TRUE(console.Has("lies outside the game file"));
    // A second system chunk's records come after the first's.
    pack::Builder twice;
    pack::WriteParticleSystems(twice, {{true, "first", 0, 0, 0, false, {}}});
    pack::WriteParticleSystems(twice, {{true, "second", 0, 0, 0, false, {}}});
    read(twice.Build());
}

// Two system chunks fill the resource table one after the other.
TEST_F(Particles, ASecondSystemChunkAppendsItsSystems) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA")}, {}, {{true, "second", 0, 0, 0, false, {}}}, [](pack::Builder& b) {
        pack::WriteParticleSystems(b, {{true, "first", 0, 0, 0, false, {}}});
    }));
    ASSERT_EQ(ParticleResource_Count(), 2);
    for (int32_t r = 0; r < 2; ++r) {
        const RValue& info = Call("particle_get_info", {Ref(REF_PARTICLE_SYSTEM_RESOURCE, r)});
        ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
        EXPECT_STREQ(Value_GetText(info.obj->FindVarByName("name")), r == 0 ? "first" : "second");
    }
}

TEST_F(Particles, BuiltinArgumentsAndInfo) {
    ASSERT_TRUE(Load());
    const int32_t s = Index("part_system_create");
    const int32_t t = Index("part_type_create");
    const int32_t e = Index("part_emitter_create", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s)});

    // An empty system's info.
    const RValue& info = Call("part_system_get_info", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, Index("part_system_create"))});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    EXPECT_STREQ(Value_GetText(info.obj->FindVarByName("name")), "");
    EXPECT_EQ(Value_ToReal(info.obj->FindVarByName("xorigin")), 0);
    EXPECT_TRUE(Value_ToBool(info.obj->FindVarByName("oldtonew")));
    EXPECT_EQ(Value_Kind(info.obj->FindVarByName("emitters")), VALUE_REAL);

    // alpha2 falls linearly; burst and stream numbers truncate.
    Call("part_type_alpha2", {Ref(REF_PARTICLE_TYPE, t), Num(1), Num(0)});
    EXPECT_EQ(ParticleType_Get(t)->alpha2, 0.5f);
    Call("part_emitter_burst", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e),
                                Ref(REF_PARTICLE_TYPE, t), Num(2.9)});
    EXPECT_EQ(Particles_Count(s), 2);
    Call("part_emitter_stream", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e),
                                 Ref(REF_PARTICLE_TYPE, t), Num(-3.5)});
    EXPECT_EQ(ParticleEmitter_Get(s, e)->number, -3);

    // Errors: a bad time unit names argument 5; a missing sprite is an
    // invalid reference; exists and destroy of non-systems say nothing.
    Call("part_emitter_delay", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e), Num(1), Num(2),
                                Num(2)});
    EXPECT_STREQ(Error_LastText(), "part_emitter_delay invalid argument 5 expecting a time source unit");
    EXPECT_EQ(ParticleEmitter_Get(s, e)->delayUnit, 2);
    Call("part_type_sprite", {Ref(REF_PARTICLE_TYPE, t), Num(40), Num(1), Num(0), Num(0)});
    EXPECT_NE(std::string(Error_LastText()).find("part_type_sprite argument 2 invalid reference to (sprite)"),
              std::string::npos);
    const int errors = Error_ReportCount();
    EXPECT_EQ(Real("part_system_exists", {Undefined()}), 0);
    Call("part_system_destroy", {Num(99)});
    EXPECT_EQ(Error_ReportCount(), errors);
    Call("part_system_clear", {Num(99)});
    EXPECT_NE(std::string(Error_LastText()).find("invalid reference to (particle_system_instance) - requested 99"),
              std::string::npos);

    // A destroyed emitter with live particles: gone for exists, clear is quiet.
    Call("part_emitter_destroy", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e)});
    EXPECT_EQ(Real("part_emitter_exists", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e)}), 0);
    const int before = Error_ReportCount();
    Call("part_emitter_clear", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Ref(REF_PARTICLE_EMITTER, e)});
    EXPECT_EQ(Error_ReportCount(), before);
    EXPECT_EQ(Real("part_particles_count", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s)}), 2);

    // The frame's pass steps systems with automatic update only.
    Call("part_system_automatic_update", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s), Num(0)});
    Particles_UpdateAll();
    EXPECT_EQ(ParticleEmitter_Get(s, e)->particles[0].age, 0);
    Call("part_system_update", {Ref(REF_PARTICLE_SYSTEM_INSTANCE, s)});
    EXPECT_EQ(ParticleEmitter_Get(s, e)->particles[0].age, 1);
}

TEST_F(Particles, EffectsMakeTheirSystemsAndTypesOnce) {
    ASSERT_TRUE(Load());
    const int32_t types = ParticleType_TableSize();
    Call("effect_create_above", {Num(0), Num(10), Num(10), Num(1), Num(0x00FF00)});
    EXPECT_EQ(ParticleType_TableSize(), types + 35);
    // Two systems: below (depth 50) and above (-15000), placed at the check.
    Particles_ApplyPendingDepths();
    int32_t above = -1;
    for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) {
        if (ParticleSystem_Exists(id) && Particles_Count(id) > 0) above = id;
    }
    ASSERT_NE(above, -1);
    EXPECT_EQ(CurrentRoom->GetLayer(ParticleSystem_GetLayer(above))->depth, -15000);
    // 20 particles in the colour and one black smoke particle.
    EXPECT_EQ(Particles_Count(above), 21);
    const ParticleEmitter* e = ParticleSystem_Get(above)->emitters[0];
    EXPECT_EQ(e->particles[0].colour, 0x00FF00);
    EXPECT_EQ(e->particles[20].colour, 0);

    Call("effect_create_above", {Num(12), Num(10), Num(10), Num(1), Num(0)});
    EXPECT_EQ(Particles_Count(above), 21);
    EXPECT_EQ(ParticleType_TableSize(), types + 35);
    Call("effect_create_above", {Num(3), Num(10), Num(10), Num(-1), Num(0)});
    EXPECT_EQ(Particles_Count(above), 21 + 150);  // size -1 is medium

    // A layer's effect system is not cleared by effect_clear.
    Call("effect_create_depth", {Num(7), Num(6), Num(1), Num(1), Num(0), Num(0)});
    Call("effect_clear");
    EXPECT_EQ(Particles_Count(above), 0);
    CLayer* layer = CurrentRoom->FindLayerAtDepth(7, true);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->elementsHead, nullptr);
    EXPECT_EQ(Particles_Count(layer->elementsHead->particle.systemInstance), 1);

    Call("effect_create_layer", {Str("NoSuchLayer"), Num(6), Num(1), Num(1), Num(0), Num(0)});
    EXPECT_STREQ(Error_LastText(), "Specified layer does not exist");
}

// Sprite particles advance their sub-image: by frames over the life when
// stretched, else one a step; a skeleton sprite's sub-image is a time, so it
// stretches over its first animation and otherwise moves 1 / game speed.
TEST_F(Particles, SpriteSubimagesFollowTheLife) {
    ASSERT_TRUE(Load({RoomWithLayer("rmA")}, {}, {}, [](pack::Builder& b) {
        pack::TexturePageEntryInfo e;
        e.sourceWidth = e.targetWidth = e.boundingWidth = 4;
        e.sourceHeight = e.targetHeight = e.boundingHeight = 2;
        const std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {e});
        pack::SpriteInfo bitmap;
        bitmap.name = "sFour";
        bitmap.width = bitmap.height = 2;
        bitmap.frames = {entries[0], entries[0], entries[0], entries[0]};
        pack::WriteSprites(b, {bitmap, skeltest::SpriteInfo("sSkel", entries[0])});
    }));
    const double savedSpeed = GameSpeed_GetFPS(&g_GameSpeed);
    GameSpeed_SetFPS(&g_GameSpeed, 30);
    Rig rig = MakeRig();
    ParticleType* t = ParticleType_Get(rig.type);
    t->lifeMin = t->lifeMax = 8;
    const struct {
        int32_t sprite;
        bool animate, stretch;
        float afterTwo;  // sub-image after two steps, starting at 0
    } cases[] = {
        {0, true, true, 1},        // 2 x 4 frames / 8 steps
        {0, true, false, 2},
        {0, false, false, 0},
        {1, true, true, 0.25f},    // 2 x 1 s ("walk") / 8 steps
        {1, true, false, 2.0f / 30},
    };
    for (const auto& c : cases) {
        t->sprite = c.sprite;
        t->animate = c.animate;
        t->stretch = c.stretch;
        Particles_Clear(rig.system);
        Particles_CreateAt(rig.system, 0, 0, rig.type, 1);
        ParticleSystem_Update(rig.system);
        ParticleSystem_Update(rig.system);
        EXPECT_FLOAT_EQ(First(rig).subimage, c.afterTwo) << c.sprite << c.animate << c.stretch;
    }
    GameSpeed_SetFPS(&g_GameSpeed, savedSpeed);

    // A deleted sprite leaves a gap: the live sprite after it is still taken,
    // the deleted one is an invalid reference.
    ASSERT_TRUE(Sprite_Delete(0));
    const int errors = Error_ReportCount();
    Call("part_type_sprite", {Ref(REF_PARTICLE_TYPE, rig.type), Ref(REF_SPRITE, 1), Num(0), Num(0), Num(0)});
    EXPECT_EQ(Error_ReportCount(), errors) << Error_LastText();
    EXPECT_EQ(t->sprite, 1);
    Call("part_type_sprite", {Ref(REF_PARTICLE_TYPE, rig.type), Ref(REF_SPRITE, 0), Num(0), Num(0), Num(0)});
    EXPECT_NE(std::string(Error_LastText()).find("part_type_sprite argument 2 invalid reference to (sprite) - requested 0 max is 2"),
              std::string::npos);
    EXPECT_EQ(t->sprite, 1);
}

// The step of a frame: depth changes are applied at the checks between its
// passes and the particle pass ends it, for systems that update themselves.
TEST_F(Particles, TheFramesStepUpdatesSystemsAndAppliesDepths) {
    ASSERT_TRUE(Load());
    Rig automatic = MakeRig();
    Rig manual = MakeRig();
    ParticleSystem_Get(manual.system)->autoUpdate = false;
    Particles_CreateAt(automatic.system, 0, 0, automatic.type, 1);
    Particles_CreateAt(manual.system, 0, 0, manual.type, 1);
    ParticleSystem_SetDepth(automatic.system, -40);
    DoAStep();
    EXPECT_EQ(First(automatic).age, 1);
    EXPECT_EQ(First(manual).age, 0);
    EXPECT_EQ(CurrentRoom->GetLayer(ParticleSystem_GetLayer(automatic.system))->depth, -40);
}

// A profiled frame shows the particle pass as its own section, once per pass.
TEST_F(Particles, TheParticlePassIsAProfiledSection) {
    ASSERT_TRUE(Load());
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::FrameBegin();
    Particles_UpdateAll();
    Particles_UpdateAll();
    Profiler::FrameEnd();
    const uint32_t key = kProfileInternal << 28 | kProfileParticleUpdate;
    const Profiler::Node* found = nullptr;
    for (int32_t i = 0; i < int32_t(g_ProfilerState.nodes.size()); ++i)
        if (g_ProfilerState.nodes.at(size_t(i)).key == key) found = &g_ProfilerState.nodes.at(size_t(i));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->calls, 2u);
    Profiler::Shutdown();
}

// Effects look alike at higher frame rates: speeds scale by the time scale
// and lifetimes by its inverse.
TEST_F(Particles, EffectsFollowTheFrameRate) {
    ASSERT_TRUE(Load());
    const double savedSpeed = GameSpeed_GetFPS(&g_GameSpeed);
    const int32_t savedMeasured = g_FramesLastSecond;
    const struct {
        double gameSpeed;
        int32_t measured;
        float speed;            // of a small explosion's main particles
        int32_t lifeMin, lifeMax;
    } cases[] = {
        {30, 30, 2, 10, 15},
        {60, 60, 1, 20, 30},                       // e = 0.5
        {60, 45, 2 * 30.0f / 45, 15, 22},          // a / b = 1.33: e = 30 / 45
    };
    for (const auto& c : cases) {
        GameSpeed_SetFPS(&g_GameSpeed, c.gameSpeed);
        g_FramesLastSecond = c.measured;
        Call("effect_create_below", {Num(0), Num(10), Num(10), Num(0), Num(0xFFFFFF)});
        int32_t below = -1;
        for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) {
            if (Particles_Count(id) > 0) below = id;
        }
        ASSERT_NE(below, -1);
        const ParticleEmitter* e = ParticleSystem_Get(below)->emitters[0];
        EXPECT_FLOAT_EQ(e->particles[0].speed, c.speed) << c.gameSpeed << " " << c.measured;
        const ParticleType* main = ParticleType_Get(e->particles[0].type);
        EXPECT_EQ(main->lifeMin, c.lifeMin);
        EXPECT_EQ(main->lifeMax, c.lifeMax);
        Call("effect_clear");
    }
    GameSpeed_SetFPS(&g_GameSpeed, savedSpeed);
    g_FramesLastSecond = savedMeasured;
}

}  // namespace
