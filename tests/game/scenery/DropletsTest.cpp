// Droplets: activation and its type-dependent settings, the burst interval,
// the droplets per burst and the shared droplet type rewritten per emitter.
#include "runner/sequence/Particle.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(part_system_create);
KWL_BUILTIN(part_particles_count);

namespace {

class Droplets : public Stage {
protected:
    // The early return is needed because a fatal failure in the base SetUp only leaves that
    // function, and the lines below use the frame it prepares.
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::option_Gameplay_Weather] = 1;
        global[g::option_Gameplay_Particles] = 1;
        global[g::water_Colour_Splash] = 0x123456;
        // The test supplies the holder itself, with a particle system and one droplet type. Bursts
        // are counted in that system, and emitters write their settings into that type.
        holder = Create(0, 0, a::kParticleHolder);
        Of(holder)[particle_System] = frame->Call(part_system_create);
        Of(holder)[particle_Droplet] = frame->Call(fn::part_type_create);
    }
    // The scale is set after the create event has run, so the emitter can only pick it up at its
    // first step, when it activates.
    Val Emitter(double xscale, double yscale) {
        Val e = Create(100, 100, a::oDroplets);
        Of(e)[image_xscale] = xscale;
        Of(e)[image_yscale] = yscale;
        return e;
    }
    // Performs the step event alone, not a whole frame, so the particles already emitted do not
    // age between calls and the counts simply add up.
    void Run(const Val& e, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            for (auto each : frame->With(e)) frame->Call(fn::event_perform, 3, 0);
        }
    }
    int Particles() { return int(Real(frame->Call(part_particles_count, Of(holder)[particle_System]))); }
    ParticleType* Kind() { return ParticleType_Get(int32_t(V(holder, particle_Droplet))); }
    Val holder;
};

TEST_F(Droplets, ActivatesOnceWithItsKindsSettings) {
    Val water = Emitter(10, 2), dirt = Emitter(40, 2), other = Emitter(10, 2);
    Of(dirt)[type] = "DIRT"_s;
    Of(other)[type] = "MUD"_s;
    // A type with no settings of its own keeps the tint it was given, here 77, where the default
    // type takes the splash colour.
    Of(other)[tint] = 77;
    Run(water);
    Run(dirt);
    Run(other);
    EXPECT_EQ(Particles(), 0);  // activation emits nothing
    EXPECT_EQ(V(water, isActive), 1);
    EXPECT_EQ(V(water, repeats), 1);  // ceil(0.6)
    EXPECT_EQ(V(water, tint), 0x123456);
    EXPECT_EQ(V(dirt, repeats), 3);  // ceil(2.4)
    EXPECT_EQ(V(dirt, tint), 4878271);
    EXPECT_NEAR(V(dirt, startSpeed), 0.2, 1e-9);
    EXPECT_EQ(V(other, tint), 77);
    // Later scale changes and water colours do not count.
    Of(water)[image_xscale] = 100;
    global[g::water_Colour_Splash] = 5;
    Run(water);
    EXPECT_EQ(V(water, repeats), 1);
    EXPECT_EQ(V(water, tint), 0x123456);
}

TEST_F(Droplets, BurstsAtItsIntervalAndSetsTheSharedType) {
    Val e = Emitter(40, 3);
    Of(e)[type] = "DIRT"_s;
    Run(e);  // activates
    EXPECT_EQ(Particles(), 0);
    Run(e);  // the first burst comes on the next step
    EXPECT_EQ(Particles(), 3);
    // The wait is redrawn at each burst, so the loop below takes its length from the value read
    // here. With 40, the loop checks 39 quiet steps and the 40th bursts.
    const double next = V(e, countdown);
    EXPECT_GE(next, 33);
    EXPECT_LE(next, 45);
    ParticleType* kind = Kind();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->lifeMin, 27);
    EXPECT_EQ(kind->lifeMax, 27);
    EXPECT_NEAR(kind->speedMin, 0.2, 1e-6);
    EXPECT_NEAR(kind->speedMax, 0.25, 1e-6);
    EXPECT_NEAR(kind->speedIncr, 0.02, 1e-6);
    EXPECT_EQ(kind->colour[0], 4878271);
    for (int i = 1; i < int(next); ++i) {
        Run(e);
        ASSERT_EQ(Particles(), 3) << i << " " << V(e, countdown);
    }
    Run(e);
    EXPECT_EQ(Particles(), 6);

    // Frequency 1: a burst every step.
    Of(e)[frequency] = 1;
    // Cuts short the wait already drawn under the old frequency. Three steps of three droplets
    // then take the count from 6 to 15.
    Of(e)[countdown] = 1;
    for (int i = 0; i < 3; ++i) Run(e);
    EXPECT_EQ(Particles(), 15);
}

TEST_F(Droplets, StaysStillWhenItMayNotEmit) {
    struct Case {
        const char* what;
        double inView, weather, particles, paused, density, frequency;
        bool activates;
    };
    // The first four rows block activation itself. With density or frequency at 0 the emitter
    // still activates, but its countdown stays at 0 and nothing is emitted.
    const Case cases[] = {
        {"out of view", 0, 1, 1, 0, 1, 45, false},
        {"weather off", 1, 0, 1, 0, 1, 45, false},
        {"particles off", 1, 1, 0, 0, 1, 45, false},
        {"paused", 1, 1, 1, 1, 1, 45, false},
        {"density 0", 1, 1, 1, 0, 0, 45, true},
        {"frequency 0", 1, 1, 1, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        global[g::option_Gameplay_Weather] = c.weather;
        global[g::option_Gameplay_Particles] = c.particles;
        global[g::pause_All] = c.paused;
        Val e = Emitter(10, 2);
        Of(e)[isInView] = c.inView;
        Of(e)[density] = c.density;
        Of(e)[frequency] = c.frequency;
        // Five steps are enough to show silence, since a working emitter activates on the first
        // and bursts on the second.
        Run(e, 5);
        EXPECT_EQ(V(e, isActive), c.activates ? 1 : 0) << c.what;
        EXPECT_EQ(V(e, countdown), 0) << c.what;
        EXPECT_EQ(Particles(), 0) << c.what;
        frame->Call(fn::instance_destroy, e);
    }
}

TEST_F(Droplets, ANarrowEmitterStillDrips) {
    // A width of 0.5 gives 0.5 * 0.06 = 0.03 droplets, which rounds up to one. Rounding down would
    // leave narrow emitters dry.
    Val e = Emitter(0.5, 1);
    Run(e, 2);
    EXPECT_EQ(Particles(), 1);
}

}  // namespace
