// The weather, particle and gadget stage scripts run in the runner on the
// stand-in package: the weather after a respawn, the rain splash, the speed,
// glide and petal trails, the grabbing hand, the bells, the movers, the
// attack pillar, the anemometer and the bridge wheel.
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "runner/sequence/Particle.h"
#include "tests/game/StageFixture.h"

// Calls script routines on instances built by hand and checks the variables, globals, particles
// and sounds they leave behind. A base fixture swaps sfx_Play for a recorder, which writes through
// a file-level pointer into a list owned by the running fixture, and seeds the random generator.
// Derived fixtures build on it with the particle holders, the hand with its controller, or the
// bells that one family of scripts works on. Set-up runs from the base outwards and each level
// stops if the one beneath it failed; tear-down drops the swaps before the pointer they write
// through.
KWL_BUILTIN(part_system_create);
KWL_BUILTIN(random_set_seed);
KWL_VAR(direction);

namespace {

// One sound the scripts asked for: the sound, its priority, gain, the handle
// it stops first and its pitch (-1: left undefined).
struct Played {
    double sound, priority, gain, stops, pitch;
};
// Points at the running fixture's list from SetUp to TearDown and is null otherwise. It owns
// nothing, and the recorder uses it without a null check, so sfx_Play may only be swapped while it
// is set.
std::vector<Played>* g_played = nullptr;

// A missing argument and an undefined one both read as -1, so the tests cannot tell those two from
// a real -1. The index is compared with argc first because argv is only read within its count.
double OrNone(RValue** argv, int argc, int i) {
    if (i >= argc || argv[i]->kind == VALUE_UNDEFINED) return -1;
    return ToReal(argv[i]);
}

}  // namespace

// Takes the place of sfx_Play. Arguments 0, 1, 3, 4 and 8 are kept in the order of Played's
// fields; the others are dropped, so no test here can check them.
KWL_ROUTINE_NAMED(stagescript4test_Play, "stagescript4test_Play", 9) {
    RValue** argv = m_arguments;
    int n = m_argumentCount;
    g_played->push_back({OrNone(argv, n, 0), OrNone(argv, n, 1), OrNone(argv, n, 3), OrNone(argv, n, 4),
                         OrNone(argv, n, 8)});
    // The size is read after the push, so the first sound gets handle 1001 and the second 1002.
    // Clearing the list starts the handles at 1001 again, which matters to tests that compare
    // stored handles.
    Return(static_cast<double>(1000 + g_played->size()));
}

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr int32_t kPlain = 481;  // an object with no events of its own
// The speed trail takes its particle system and its four particle types from variables on an
// instance of this object.
constexpr int32_t kSpeedHolder = 643;
// The glide and petal trails take their system and types from an instance of this object.
constexpr int32_t kAirHolder = 644;

// Base of every fixture here. Derived fixtures call its SetUp first, then create what their
// scripts need.
class StageScript4 : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal assertion inside Stage::SetUp only returns from that function, so the failure
        // has to be tested here before the stage is used.
        if (HasFatalFailure()) return;
        // Set before the swap, so the recorder has a list to write to from the first call that
        // reaches it.
        g_played = &played;
        swaps.push_back(std::make_unique<Swap>(sfx_Play, stagescript4test_Play));
        // The fixed seed makes the random draws repeat from run to run, so the frequency checks
        // further down give the same counts each time.
        frame->Call(random_set_seed, 4242);
    }
    void TearDown() override {
        // The reverse of SetUp: the recorder goes out of use first, then its pointer is cleared,
        // then the stage comes down. Clearing the pointer first would leave a swapped routine that
        // writes through null.
        swaps.clear();
        g_played = nullptr;
        Stage::TearDown();
    }
    // Every live particle of a particle system.
    std::vector<Particle> Particles(const Val& system) {
        // Returns copies, emitter by emitter, so the caller's list does not change when more
        // particles are made. Tests take back() as the newest particle, which holds while new ones
        // are appended to the last emitter. An unknown system gives an empty list.
        std::vector<Particle> all;
        ParticleSystem* s = ParticleSystem_Get(ToInt(system));
        if (s == nullptr) return all;
        for (const ParticleEmitter* e : s->emitters) {
            for (int32_t i = 0; i < e->count; ++i) all.push_back(e->particles[i]);
        }
        return all;
    }
    // The result of the lookup is dereferenced unchecked, so the value must name an existing type.
    // Scripts rewrite their types as they emit, so read the type after the call whose settings are
    // wanted.
    const ParticleType& Type(const Val& type) { return *ParticleType_Get(ToInt(type)); }

    // GoogleTest builds a new fixture object for each test, so this list starts empty every time.
    std::vector<Played> played;
    std::vector<std::unique_ptr<Swap>> swaps;
};

// ---- weather ----

TEST_F(StageScript4, TheWeatherComesBackFromTheCheckpointUnlessInABonusRoom) {
    // The two arrays pair up by index and follow the argument order of reset_Weather. A new
    // weather value needs an entry at the same place in both, and the loops that run to 9 must
    // grow with them.
    const kwl::Global* snapshot[] = {&g::player_Checkpoint_BackgroundColour, &g::player_Checkpoint_BacklightIntensity,
                                     &g::player_Checkpoint_Darkness, &g::player_Checkpoint_Fog,
                                     &g::player_Checkpoint_Lightning, &g::player_Checkpoint_Rain,
                                     &g::player_Checkpoint_Snow, &g::player_Checkpoint_Wind,
                                     &g::player_Checkpoint_Spotlight};
    const kwl::Global* weather[] = {&g::weather_BackgroundColour, &g::weather_BacklightIntensity, &g::weather_Darkness,
                                    &g::weather_Fog, &g::weather_Lightning, &g::weather_Rain, &g::weather_Snow,
                                    &g::weather_Wind, &g::weather_Spotlight};
    // Gives all eighteen globals known values: the snapshot holds 10 to 18 and the weather runs up
    // from base. With a base of 50 the ranges do not overlap, so a value copied to the wrong
    // global shows.
    auto setWeather = [&](double base) {
        for (int i = 0; i < 9; ++i) {
            global[*snapshot[i]] = 10 + i;
            global[*weather[i]] = base + i;
        }
    };
    global[g::isBonus] = 0;
    setWeather(50);
    frame->Call(reset_Weather);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(G(*weather[i]), 10 + i) << i;

    // Zero is a given value, not a missing one: it must win over the snapshot's 10 to 18.
    frame->Call(reset_Weather, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(G(*weather[i]), 0) << i;

    // Given values and snapshot values mix argument by argument.
    frame->Call(reset_Weather, 7, undefined, 8, undefined, undefined, undefined, undefined, -3);
    const double mixed[] = {7, 11, 8, 13, 14, 15, 16, -3, 18};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(G(*weather[i]), mixed[i]) << i;

    // In a bonus room both forms, with and without arguments, must leave the weather at 50 to 58.
    global[g::isBonus] = 1;
    setWeather(50);
    frame->Call(reset_Weather);
    frame->Call(reset_Weather, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(G(*weather[i]), 50 + i) << i;
}

TEST_F(StageScript4, TheRainSplashTypeIsSetUpAndTheInstanceClassified) {
    Val plain = Create(0, 0, kPlain);
    // A value other than zero beforehand, so the later check proves that the routine resets it.
    Of(plain)[last_Wind] = 5;
    On(plain, particles_Rain_Create);
    const ParticleType& type = Type(Of(plain)[splash]);
    EXPECT_EQ(type.shape, 0);
    EXPECT_FLOAT_EQ(type.sizeXMin, 1);
    EXPECT_FLOAT_EQ(type.sizeXMax, 1);
    EXPECT_FLOAT_EQ(type.xScale, 1);
    EXPECT_FLOAT_EQ(type.yScale, 1);
    EXPECT_EQ(type.colour[0], 15178059);
    EXPECT_EQ(type.colour[1], 15178059);
    EXPECT_EQ(type.colour[2], 15178059);
    EXPECT_FALSE(type.additive);
    EXPECT_EQ(type.lifeMin, 10);
    EXPECT_EQ(type.lifeMax, 20);
    EXPECT_FLOAT_EQ(type.gravAmount, 0.3f);
    // The runner's angles run anticlockwise from the right, so 270 pulls the splash downwards.
    EXPECT_FLOAT_EQ(type.gravDir, 270);
    EXPECT_FLOAT_EQ(type.speedMin, 1);
    EXPECT_FLOAT_EQ(type.speedMax, 1.75f);
    EXPECT_EQ(V(plain, splashFrequency), 0);
    EXPECT_EQ(V(plain, last_Rain), 0);
    EXPECT_EQ(V(plain, last_Wind), 0);

    // The expected flags for an instance of each object. None of these cases sets more than one,
    // and kPlain and 1170 set none.
    struct Case {
        int32_t object;
        double slope, water, actor;
    };
    // 1159 is a kind of water body but not the plain one; a player projectile
    // is an actor through its parent.
    for (const Case& c : {Case{kPlain, 0, 0, 0}, Case{1115, 1, 0, 0}, Case{564, 1, 0, 0}, Case{1156, 0, 1, 0},
                          Case{1159, 0, 0, 0}, Case{1380, 0, 0, 1}, Case{1170, 0, 0, 0}}) {
        Val inst = Create(0, 0, c.object);
        On(inst, particles_Rain_Create);
        EXPECT_EQ(V(inst, isSlope), c.slope) << c.object;
        EXPECT_EQ(V(inst, isWater), c.water) << c.object;
        EXPECT_EQ(V(inst, isActor), c.actor) << c.object;
        EXPECT_EQ(V(inst, isPsychic), 0) << c.object;
    }
}

// ---- the file's top level ----

TEST_F(StageScript4, TheWeatherParticleAndGadgetScriptsAreBoundAsGlobals) {
    const kwl::Global* bound[] = {&g::reset_Weather, &g::particles_Rain_Create, &g::particles_Warp_Create,
                                  &g::particles_StarSpeed, &g::particles_Glide, &g::particles_RosePetals,
                                  &g::grabbyHand_Create, &g::grabbyHand_Move, &g::grabbyHand_Percent,
                                  &g::bell_Activate, &g::target_Move, &g::attackPillar_Activate,
                                  &g::anemometer_Activate, &g::bridgeWheel_Create};
    for (const kwl::Global* name : bound) EXPECT_TRUE(IsMethod(global[*name])) << name->text;
    // Two names bound to the same method would pass the loop above, so this pair is also compared
    // with each other.
    EXPECT_FALSE(Eq(global[g::grabbyHand_Move], global[g::grabbyHand_Percent]));
}

// ---- the player's particles ----

class PlayerParticles : public StageScript4 {
protected:
    void SetUp() override {
        StageScript4::SetUp();
        if (HasFatalFailure()) return;
        speedHolder = Create(0, 0, kSpeedHolder);
        // The system is made here and written to the holder, so the tests know which system to
        // look in for the particles.
        speedSystem = frame->Call(part_system_create);
        Of(speedHolder)[particle_System] = speedSystem;
        // The order of this list fixes the kinds: SpeedKind returns the position, so
        // particle_MaxSpeed0 is kind 0, the plain one, and 1 to 3 are the brighter ones.
        for (kwl::Var* v : {&particle_MaxSpeed0, &particle_MaxSpeed1, &particle_MaxSpeed2, &particle_MaxSpeed3}) {
            speedTypes.push_back(frame->Call(fn::part_type_create));
            Of(speedHolder)[*v] = speedTypes.back();
        }
        // There must be exactly one holder. With a second one in the room, a script could emit
        // into a system the tests do not look at.
        ASSERT_EQ(Real(frame->Call(instance_number, Obj(kSpeedHolder))), 1);
        airHolder = Create(0, 0, kAirHolder);
        ASSERT_EQ(Real(frame->Call(instance_number, Obj(kAirHolder))), 1);
        airSystem = frame->Call(part_system_create);
        Of(airHolder)[particle_System] = airSystem;
        Of(airHolder)[particle_Gliding] = frame->Call(fn::part_type_create);
        Of(airHolder)[particle_Rose][0] = frame->Call(fn::part_type_create);
        Of(airHolder)[particle_Rose][1] = frame->Call(fn::part_type_create);
        // Entries 100 to 103 with the frame count at 1 make the script pick entries 1, 2 and 3,
        // which is why a speed particle is expected in colours 101, 102 and 103.
        for (int i = 0; i < 4; ++i) global[g::colourWheel][i] = 100 + i;
        global[g::frameCount_ColourWheel] = 1;
        global[g::weather_Wind] = 0;
        runner = Create(200, 300, kPlain);
        Of(runner)[accel_Attack_Max] = 2;  // the threshold is 4
        Of(runner)[challenge_StarSpeed] = 0;
        // A count-down of 1 emits on the next call, a higher one only drops by one, and 0 keeps
        // the trail off. Tests set it again before each call that must emit.
        Of(runner)[particle_Countdown_MaxSpeed] = 1;
        Of(runner)[particle_Countdown_Gliding] = 1;
        // State 20 is the one in which the glide trail runs; with state 0 it does nothing.
        Of(runner)[baseState] = 20;
        Of(runner)[object_Direction] = 1;
        // Speed particles start half of this, 10 pixels, above the position, while glide particles
        // and petals start the full 20 above it.
        Of(runner)[object_Height] = 20;
        Of(runner)[speed_H] = 0;
        Of(runner)[speed_V] = 0;
    }
    // Which of the four speed types a particle is, -1 for none of them.
    int SpeedKind(const Particle& p) {
        // Compares type numbers, since a particle stores only the number of its type.
        for (size_t i = 0; i < speedTypes.size(); ++i) {
            if (p.type == ToInt(speedTypes[i])) return static_cast<int>(i);
        }
        return -1;
    }

    Val speedHolder, speedSystem, airHolder, airSystem, runner;
    std::vector<Val> speedTypes;
};

TEST_F(PlayerParticles, TheSpeedCountGrowsAboveTwiceTheTopSpeedAndClearsAtOrBelow) {
    struct Case {
        double enabled, speed, counterOnly, before, after;
    };
    // A speed within the tolerance of the threshold is not above it.
    const Case cases[] = {{1, 4.5, 1, 3, 4}, {1, 4, 1, 3, 0}, {1, 4.000001, 1, 3, 0}, {0, 9, 1, 3, 3},
                          {1, 4.5, 0, 3, 4}, {1, 4, 0, 3, 0}, {0, 9, 0, 3, 3}};
    for (const Case& c : cases) {
        Of(runner)[challenge_StarSpeed] = c.before;
        // Starting at 3 leaves the count-down at 2 or more after one call, so nothing is emitted
        // and the system can be checked as empty after the loop.
        Of(runner)[particle_Countdown_MaxSpeed] = 3;
        // The two undefined arguments are the particle's offsets, which have to be passed over to
        // reach the counter-only switch.
        On(runner, particles_StarSpeed, c.enabled, c.speed, undefined, undefined, c.counterOnly);
        EXPECT_EQ(V(runner, challenge_StarSpeed), c.after) << c.speed << " " << c.counterOnly;
        // The counter-only form never touches the count-down.
        bool counted = c.counterOnly == 0 && c.enabled != 0 && c.after != 0;
        EXPECT_EQ(V(runner, particle_Countdown_MaxSpeed), counted ? 2 : 3) << c.speed;
    }
    EXPECT_TRUE(Particles(speedSystem).empty());

    // The petals keep the count when the speed drops, except in counter-only form.
    struct Petal {
        double speed, counterOnly, after;
    };
    // Speed 3 is below the threshold of 4: the full form keeps the count at 3, the counter-only
    // form clears it to 0.
    for (const Petal& c : {Petal{4.5, 0, 4}, Petal{3, 0, 3}, Petal{4.5, 1, 4}, Petal{3, 1, 0}}) {
        Of(runner)[challenge_StarSpeed] = 3;
        Of(runner)[particle_Countdown_MaxSpeed] = 3;
        On(runner, particles_RosePetals, 1, c.speed, c.counterOnly);
        EXPECT_EQ(V(runner, challenge_StarSpeed), c.after) << c.speed << " " << c.counterOnly;
    }
    // The petals' defaults: enabled, speed 0 (never above).
    Of(runner)[challenge_StarSpeed] = 3;
    // This also shows that counter-only is off by default, since at speed 0 that form would have
    // cleared the count.
    On(runner, particles_RosePetals);
    EXPECT_EQ(V(runner, challenge_StarSpeed), 3);
    EXPECT_TRUE(Particles(airSystem).empty());
}

TEST_F(PlayerParticles, ASpeedParticleFliesOutBehindInTheColourWheelsColours) {
    struct Case {
        double facing, speedV, offsetX, offsetY, baseDirection;
    };
    // The base direction is 180 facing right and 360 facing left; a vertical speed of 2 turns it
    // by 20, to 160. It is 360 and not 0 because the check below compares plain numbers without
    // wrapping round a turn.
    for (const Case& c : {Case{1, 0, 0, 0, 180}, Case{-1, 0, 0, 0, 360}, Case{1, 2, 7, -3, 160}}) {
        Of(runner)[object_Direction] = c.facing;
        Of(runner)[speed_V] = c.speedV;
        // The previous case left a random count-down from 1 to 4, so it is put back to 1 to make
        // this call emit.
        Of(runner)[particle_Countdown_MaxSpeed] = 1;
        size_t before = Particles(speedSystem).size();
        On(runner, particles_StarSpeed, 1, 5, c.offsetX, c.offsetY);
        std::vector<Particle> all = Particles(speedSystem);
        ASSERT_EQ(all.size(), before + 1);
        const Particle& p = all.back();
        int kind = SpeedKind(p);
        ASSERT_GE(kind, 0);
        const ParticleType& type = Type(speedTypes[kind]);
        // The same jitter places the particle and wiggles its direction.
        double jitter = type.dirWiggle;
        EXPECT_LE(std::fabs(jitter), 5);
        EXPECT_FLOAT_EQ(p.x, 200 + jitter - 10 * c.facing + c.offsetX);
        EXPECT_FLOAT_EQ(p.y, 300 - 10 - 5 + jitter + c.offsetY);
        // Equal ends mean that the script drew one direction itself and left no range to the
        // particle system. That draw lies within 20 degrees of the base.
        EXPECT_FLOAT_EQ(type.dirMin, type.dirMax);
        EXPECT_LE(std::fabs(type.dirMin - c.baseDirection), 20) << c.facing;
        EXPECT_EQ(type.colour[0], 101);
        EXPECT_EQ(type.colour[1], 102);
        EXPECT_EQ(type.colour[2], 103);
        double next = V(runner, particle_Countdown_MaxSpeed);
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 4);
    }
    // A count-down above 1 only counts down; one at 0 stops the particles.
    Of(runner)[particle_Countdown_MaxSpeed] = 3;
    On(runner, particles_StarSpeed, 1, 5);
    EXPECT_EQ(V(runner, particle_Countdown_MaxSpeed), 2);
    Of(runner)[particle_Countdown_MaxSpeed] = 0;
    On(runner, particles_StarSpeed, 1, 5);
    EXPECT_EQ(V(runner, particle_Countdown_MaxSpeed), 0);
    // One particle from each of the three cases; neither of the last two calls added any.
    EXPECT_EQ(Particles(speedSystem).size(), 3u);
}

TEST_F(PlayerParticles, FasterRunsMakeBrighterSpeedParticlesLikelier) {
    // Speeds above 2, 2.5 and 2.75 times the top speed: levels 1, 2 and 3.
    struct Case {
        double speed;
        int level;
    };
    constexpr int kDraws = 1200;
    // With a top speed of 2 the levels start above 4, 5 and 5.5, so these speeds sit inside levels
    // 1, 2 and 3 and clear of the borders.
    for (const Case& c : {Case{4.5, 1}, Case{5.2, 2}, Case{5.6, 3}}) {
        std::map<int, int> seen;
        for (int n = 0; n < kDraws; ++n) {
            Of(runner)[particle_Countdown_MaxSpeed] = 1;
            On(runner, particles_StarSpeed, 1, c.speed);
            // One call emits one particle, so each draw adds one to exactly one kind.
            seen[SpeedKind(Particles(speedSystem).back())] += 1;
        }
        // Each bright kind up to the level comes one time in six, the plain
        // kind the rest; kinds above the level never.
        for (int kind = 1; kind <= 3; ++kind) {
            if (kind <= c.level) {
                // Each bright kind is expected 200 times out of 1200, give or take 60.
                EXPECT_NEAR(seen[kind], kDraws / 6.0, kDraws * 0.05) << c.speed << " kind " << kind;
            } else {
                // Indexing the map creates a zero for a kind that was never drawn, so the
                // comparison also works for absent kinds.
                EXPECT_EQ(seen[kind], 0) << c.speed << " kind " << kind;
            }
        }
        // The plain kind takes what the bright ones leave: 1000 draws at level 1, 800 at level 2
        // and 600 at level 3.
        EXPECT_NEAR(seen[0], kDraws * (6 - c.level) / 6.0, kDraws * 0.05) << c.speed;
        // Particles copies the whole system on every draw, so the system is emptied between levels
        // to keep those copies short.
        Particles_Clear(ToInt(speedSystem));
    }
}

TEST_F(PlayerParticles, AGlidingPlayerTrailsParticlesThatDriftWithTheWind) {
    // Not gliding: the count-down stays.
    Of(runner)[baseState] = 0;
    Of(runner)[particle_Countdown_Gliding] = 1;
    On(runner, particles_Glide);
    EXPECT_EQ(V(runner, particle_Countdown_Gliding), 1);
    Of(runner)[baseState] = 20;
    Of(runner)[particle_Countdown_Gliding] = 0;
    On(runner, particles_Glide);
    EXPECT_EQ(V(runner, particle_Countdown_Gliding), 0);
    // From 2 the count-down drops to 1 without emitting; the particle would come on the call after
    // that.
    Of(runner)[particle_Countdown_Gliding] = 2;
    On(runner, particles_Glide);
    EXPECT_EQ(V(runner, particle_Countdown_Gliding), 1);
    EXPECT_TRUE(Particles(airSystem).empty());

    struct Case {
        double wind, speedV;
    };
    // Wind 10 gives a boost of 0.3, so speeds of 0.6 to 1.3, around direction 255. Wind -10 with a
    // vertical speed of 1 gives the same boost but centres the direction on 225.
    for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{-10, 1}}) {
        global[g::weather_Wind] = c.wind;
        Of(runner)[speed_V] = c.speedV;
        Of(runner)[particle_Countdown_Gliding] = 1;
        On(runner, particles_Glide);
        double next = V(runner, particle_Countdown_Gliding);
        EXPECT_GE(next, 6);
        EXPECT_LE(next, 12);
        const ParticleType& type = Type(Of(airHolder)[particle_Gliding]);
        // Only the strength of the wind speeds the particles up; its sign counts in the direction
        // alone.
        double boost = 0.03 * std::fabs(c.wind);
        EXPECT_FLOAT_EQ(type.speedMin, 0.3 + boost) << c.wind;
        EXPECT_FLOAT_EQ(type.speedMax, 1 + boost) << c.wind;
        EXPECT_FLOAT_EQ(type.speedIncr, -0.05f);
        EXPECT_FLOAT_EQ(type.speedWiggle, 0.25f);
        EXPECT_LE(std::fabs(type.dirMin - (245 - 10 * c.speedV + c.wind)), 8) << c.wind;
        std::vector<Particle> all = Particles(airSystem);
        // Must be fatal, because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(all.empty()) << c.wind;
        const Particle& p = all.back();
        EXPECT_FLOAT_EQ(p.x, 200 + type.dirWiggle);
        EXPECT_FLOAT_EQ(p.y, 300 - 20 + type.dirWiggle);
    }
}

TEST_F(PlayerParticles, PetalsOfBothKindsDriftBehindAFastPlayer) {
    Of(runner)[speed_H] = 3;
    Of(runner)[speed_V] = -1;
    int kinds[2] = {0, 0};
    Val rose0 = Of(airHolder)[particle_Rose][0];
    constexpr int kDraws = 600;
    for (int n = 0; n < kDraws; ++n) {
        // Each call leaves a new count-down of 2 to 6, so without this most draws would emit
        // nothing.
        Of(runner)[particle_Countdown_MaxSpeed] = 1;
        On(runner, particles_RosePetals, 1, 5, 0);
        double next = V(runner, particle_Countdown_MaxSpeed);
        ASSERT_GE(next, 2);
        ASSERT_LE(next, 6);
        std::vector<Particle> all = Particles(airSystem);
        ASSERT_FALSE(all.empty());
        const Particle& p = all.back();
        // Whatever is not the first rose counts as the second; the position checks below then use
        // the wiggle of the kind that was chosen.
        int kind = p.type == ToInt(rose0) ? 0 : 1;
        kinds[kind] += 1;
        const ParticleType& type = Type(Of(airHolder)[particle_Rose][kind]);
        // The -6 here and the +1 in the next check come from the speeds set at the top, 3 across
        // and -1 up. They have to change if those speeds do.
        ASSERT_FLOAT_EQ(p.x, 200 - 6 + type.dirWiggle);
        ASSERT_FLOAT_EQ(p.y, 300 - 20 + 1 + type.dirWiggle);
    }
    // The count starts at 0 and rises by one on every call above the threshold, whether or not the
    // petal kinds differ.
    EXPECT_EQ(V(runner, challenge_StarSpeed), kDraws);
    // One petal in three is of the first kind: 200 of 600 expected, with 36 allowed either way,
    // and 400 of the second.
    EXPECT_NEAR(kinds[0], kDraws / 3.0, kDraws * 0.06);
    EXPECT_NEAR(kinds[1], kDraws * 2 / 3.0, kDraws * 0.06);
}

// ---- the grabbing hand ----

// An instance keeps its position in single precision.
double Stored(double position) { return static_cast<float>(position); }

// The scripts run on the controller, which holds the path and the progress, while the instance
// that moves is its target_Object, the hand.
class GrabbyHand : public StageScript4 {
protected:
    void SetUp() override {
        StageScript4::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        hand = Create(100, 300, kPlain);
        // The runner's value for no instance, so the hand carries nothing and never has to wait
        // for a cannon.
        Of(hand)[target_BaseObject] = -4;
        controller = Create(0, 0, kPlain);
        // The states used here: -1 is not yet woken, 0 is at rest or on the way back, and 1 is on
        // the way out. The tests set 1 by hand to send the hand off.
        Of(controller)[isActive] = -1;
        Of(controller)[target_Object] = hand;
        Of(controller)[startX] = 100;
        Of(controller)[startY] = 300;
        Of(controller)[destX] = 200;
        Of(controller)[destY] = 250;
        // Must match the distance between start and destination on the axis in use, since progress
        // is measured against it. It is 100 across; the vertical test sets 50.
        Of(controller)[maxDistance] = 100;
        Of(controller)[progressPercent] = 0;
    }
    // A dirType of 1 moves along x and 2 along y, and dir is the sign of the way out, so 2 with -1
    // goes up.
    void Move(double dirType, double dir, double speed = 0.075) {
        On(controller, grabbyHand_Move, dirType, dir, speed);
    }
    Val hand, controller;
};

TEST_F(GrabbyHand, CreateNamesTheTargetAndBindsItOnTheNextStep) {
    On(controller, grabbyHand_Create);
    EXPECT_TRUE(Eq(Of(controller)[gTarget], Obj(431)));
    EXPECT_EQ(V(controller, gForce), 0);
    // An alarm set to 1 goes off on the next step, which is what puts off binding the target.
    EXPECT_EQ(Real(Of(controller)[names::alarm][0]), 1);
    On(controller, grabbyHand_Create, hand, 1);
    EXPECT_TRUE(Eq(Of(controller)[gTarget], hand));
    EXPECT_EQ(V(controller, gForce), 1);
}

TEST_F(GrabbyHand, NothingMovesWhilePausedAndTheFirstStepOnlyWakesTheHand) {
    global[g::pause_All] = 1;
    Move(1, 1);
    // While paused even the waking step is held back, so the state is still -1.
    EXPECT_EQ(V(controller, isActive), -1);
    global[g::pause_All] = 0;
    Move(1, 1);
    EXPECT_EQ(V(controller, isActive), 0);
    EXPECT_EQ(V(hand, x), 100);
    // At rest at the start it stays there.
    Move(1, 1);
    EXPECT_EQ(V(hand, x), 100);
    EXPECT_EQ(V(controller, isActive), 0);
}

TEST_F(GrabbyHand, TheHandEasesOutToItsDestinationAndComesBackToTheStart) {
    Of(controller)[isActive] = 1;
    double pos = 100;
    int steps = 0;
    for (; steps < 200 && V(controller, isActive) == 1; ++steps) {
        double remaining = 200 - pos;
        // Each step covers 7.5 percent of what remains: 100, 107.5, 114.4375 and so on. Rounding
        // through Stored keeps this expected position equal to the one the instance holds; in
        // double precision the two would drift apart and the exact comparison would fail.
        pos = Stored(pos + remaining * 0.075);
        Move(1, 1);
        // Arrival is judged by the distance before the step, so the hand still makes its move and
        // is then put on the destination.
        if (std::fabs(remaining) - 0.1 <= 0.00001) pos = 200;
        ASSERT_DOUBLE_EQ(V(hand, x), pos) << steps;
        // Progress also uses the distance before the step, so it lags the position by one step: 0
        // on the first, 0.075 on the second.
        ASSERT_DOUBLE_EQ(V(controller, progressPercent), 1 - std::fabs(remaining) / 100) << steps;
    }
    // It stops once at most 0.1 (the speed plus 0.025) remains, exactly on the destination.
    EXPECT_EQ(V(controller, isActive), 0);
    EXPECT_DOUBLE_EQ(V(hand, x), 200);
    // The distance left is 100 times 0.925 to the power of the steps made. It first falls under
    // 0.1 after 89 steps, so the 90th ends the trip.
    EXPECT_EQ(steps, 90);
    EXPECT_EQ(V(hand, y), 300);

    // Back: the hand aims past the destination and speeds up as it goes, and
    // is put on the start once past it; the progress follows it.
    for (steps = 0; steps < 200 && V(hand, x) > 100; ++steps) {
        // Measured from 201, one pixel beyond the destination. From exactly 200 the distance would
        // be 0 and the hand could never start back; with 1 it moves 0.075 and the distance then
        // grows by 7.5 percent a step.
        double remaining = 201 - pos;
        pos = Stored(pos - remaining * 0.075);
        if (100 - pos > 0) pos = 100;
        Move(1, 1);
        ASSERT_DOUBLE_EQ(V(hand, x), pos) << steps;
        ASSERT_DOUBLE_EQ(V(controller, progressPercent), 1 - std::fabs(remaining) / 100) << steps;
    }
    EXPECT_LT(steps, 200);
    // Further steps at the start must neither move the hand nor send it out again.
    Move(1, 1);
    Move(1, 1);
    EXPECT_DOUBLE_EQ(V(hand, x), 100);
    EXPECT_EQ(V(controller, isActive), 0);
}

TEST_F(GrabbyHand, AVerticalHandGoesUpAndComesBackDown) {
    Of(controller)[maxDistance] = 50;
    Of(controller)[isActive] = 1;
    for (int steps = 0; steps < 200 && V(controller, isActive) == 1; ++steps) Move(2, -1);
    EXPECT_DOUBLE_EQ(V(hand, y), 250);
    EXPECT_EQ(V(hand, x), 100);
    // On the way back the progress counts from one pixel beyond the destination.
    double pos = 250;
    for (int steps = 0; steps < 5; ++steps) {
        // The way out went up, so one pixel beyond the destination is 249. The first step back
        // moves to 250.075 and gives a progress of 0.98.
        double remaining = 249 - pos;
        pos = Stored(pos - remaining * 0.075);
        Move(2, -1);
        ASSERT_DOUBLE_EQ(V(hand, y), pos);
        ASSERT_DOUBLE_EQ(V(controller, progressPercent), 1 - std::fabs(remaining) / 50);
    }
    // Far more steps than the way back takes; the surplus shows that the hand stays on its start.
    for (int steps = 0; steps < 200; ++steps) Move(2, -1);
    EXPECT_DOUBLE_EQ(V(hand, y), 300);
}

TEST_F(GrabbyHand, OddDirectionsAndStatesAndARiddenCannonLeaveEverythingAsItWas) {
    struct Case {
        double dirType, dir, isActive;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{3, 1, 1}, Case{1, 0, 1}, Case{1, 2, 1}, Case{2, -2, 0}, Case{1, 1, 2},
                          Case{1, 1, -2}}) {
        Of(controller)[isActive] = c.isActive;
        // Neither 0 nor 1, the values of a hand at either end, so any write to the progress would
        // be seen.
        Of(controller)[progressPercent] = 0.5;
        Move(c.dirType, c.dir);
        EXPECT_EQ(V(hand, x), 100) << c.dirType << " " << c.dir << " " << c.isActive;
        EXPECT_EQ(V(hand, y), 300) << c.dirType << " " << c.dir << " " << c.isActive;
        EXPECT_EQ(V(controller, isActive), c.isActive) << c.dirType << " " << c.dir;
        EXPECT_EQ(V(controller, progressPercent), 0.5);
    }

    // A hand carrying a cannon waits while any player is in state 7.
    Of(hand)[target_BaseObject] = Obj(1177);
    Val player = Player(0, 0, 0);
    Of(player)[state] = 7;
    Of(controller)[isActive] = 1;
    Move(1, 1);
    EXPECT_EQ(V(hand, x), 100);
    EXPECT_EQ(V(controller, progressPercent), 0.5);
    Of(player)[state] = 0;
    Move(1, 1);
    // The first step of a full trip, 7.5 percent of 100 pixels: the held step was not counted.
    EXPECT_DOUBLE_EQ(V(hand, x), 107.5);
    // Another object carried does not wait.
    Of(player)[state] = 7;
    Of(hand)[target_BaseObject] = Obj(kPlain);
    Move(1, 1);
    EXPECT_GT(V(hand, x), 107.5);
}

TEST_F(GrabbyHand, AHandWithNoWayToGoCountsAsArrived) {
    // Start and destination the same: the progress is 1, never a division by zero.
    Of(controller)[destX] = 100;
    Of(controller)[maxDistance] = 0;
    Of(controller)[isActive] = 1;
    Move(1, 1);
    EXPECT_EQ(V(hand, x), 100);
    EXPECT_EQ(V(controller, isActive), 0);
    EXPECT_EQ(V(controller, progressPercent), 1);
    for (int steps = 0; steps < 3; ++steps) {
        Move(1, 1);
        EXPECT_EQ(V(hand, x), 100);
        EXPECT_EQ(V(controller, progressPercent), 1);
    }
    // With a maxDistance of 0 the progress is 1 whatever remains, including a negative distance.
    for (double remaining : {0.0, 1.0, -5.0}) {
        On(controller, grabbyHand_Percent, remaining);
        EXPECT_EQ(V(controller, progressPercent), 1) << remaining;
    }
    Of(controller)[maxDistance] = 40;
    // Only the size of the distance counts: 1 - 10 / 40 is 0.75.
    On(controller, grabbyHand_Percent, -10);
    EXPECT_DOUBLE_EQ(V(controller, progressPercent), 0.75);
}

// ---- bells ----

class Bells : public StageScript4 {
protected:
    void SetUp() override {
        StageScript4::SetUp();
        if (HasFatalFailure()) return;
        global[g::layer_Objects] = 100;
    }
    // With only a position this makes a plain bell. A sequence bell gets its place and the last
    // place of the sequence, a timed bell the length of its time. The other variables get known
    // starting values, so the tests change only what they are about.
    Val Bell(double x, double sequence = 0, double sequenceLast = 0, double timed = 0) {
        Val bell = Create(x, 200, kBell);
        Of(bell)[sprite_index] = Spr(kBox);
        Of(bell)[bellSFX] = Snd(kBellSound);
        // No sound has been played yet; the first strike passes this on as the sound to stop and
        // then stores its own handle here.
        Of(bell)[sfx_Action] = -1;
        Of(bell)[image_index] = 0;
        Of(bell)[isActive] = 0;
        Of(bell)[stayActive] = 0;
        Of(bell)[sequenceValue] = sequence;
        Of(bell)[sequenceMax] = sequenceLast;
        Of(bell)[isTimed] = timed;
        Of(bell)[activeTimer] = 0;
        Of(bell)[coinCount] = 0;
        // Paid coins are plain instances here, so the tests count plain instances to see what a
        // bell paid.
        Of(bell)[payOut] = Obj(kPlain);
        return bell;
    }
    void Strike(const Val& bell) { On(bell, bell_Activate); }
    // The sounds played since the last call, other than the bells' own.
    std::vector<Played> Extra() {
        std::vector<Played> extra;
        for (const Played& p : played) {
            if (p.sound != kBellSound) extra.push_back(p);
        }
        // Each call starts a new record, so an empty result speaks only for the strikes since the
        // one before.
        played.clear();
        return extra;
    }
    double Lit(const Val& bell) { return V(bell, isActive); }

    static constexpr int32_t kBell = 194;
    static constexpr int32_t kBellSound = 5;
};

TEST_F(Bells, EveryStrikeRingsTheBellAndShowsItsStruckFrame) {
    Val bell = Bell(0);
    Strike(bell);
    Strike(bell);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].sound, kBellSound);
    EXPECT_EQ(played[0].priority, 100);
    EXPECT_EQ(played[0].stops, -1);
    // The second strike stops the first one's sound.
    EXPECT_EQ(played[1].stops, 1001);
    EXPECT_EQ(V(bell, sfx_Action), 1002);
    EXPECT_EQ(V(bell, image_index), 1);
    // A bell that is neither timed nor part of a sequence rings but does not stay lit.
    EXPECT_EQ(Lit(bell), 0);
}

TEST_F(Bells, ASequenceLightsInOrderAndLocksWhenComplete) {
    Val first = Bell(0, 1, 3);
    Val second = Bell(100, 2, 3);
    Val third = Bell(200, 3, 3);
    Strike(first);
    EXPECT_EQ(Lit(first), 1);
    EXPECT_TRUE(Extra().empty());
    // Out of order: every lit bell goes out.
    Strike(third);
    EXPECT_EQ(Lit(first), 0);
    EXPECT_EQ(Lit(third), 0);

    Strike(first);
    Strike(second);
    EXPECT_EQ(Lit(second), 1);
    std::vector<Played> extra = Extra();
    // This list also covers the out-of-order strike and the new start, neither of which plays a
    // sound of its own. Only the second bell's step adds one.
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].sound, 371);
    EXPECT_DOUBLE_EQ(extra[0].pitch, 1.1);
    Strike(third);
    extra = Extra();
    ASSERT_EQ(extra.size(), 1u);
    // Completing the sequence plays a different sound from a step inside it, and that one alone.
    EXPECT_EQ(extra[0].sound, 370);
    for (const Val& bell : {first, second, third}) {
        EXPECT_EQ(Lit(bell), 1);
        EXPECT_EQ(V(bell, stayActive), 1);
    }
    // A locked bell still rings and stays lit.
    Strike(second);
    EXPECT_EQ(Lit(second), 1);
    EXPECT_TRUE(Extra().empty());
}

TEST_F(Bells, ABellOutOfReachOrAWrongStrikeDarkensEvenTheLockedBells) {
    Val first = Bell(0, 1, 2);
    Val far = Bell(400, 2, 2);
    Val locked = Bell(50);
    Of(locked)[isActive] = 1;
    Of(locked)[stayActive] = 1;
    Strike(first);
    Strike(far);
    EXPECT_EQ(Lit(far), 0);
    EXPECT_EQ(Lit(first), 0);
    EXPECT_EQ(Lit(locked), 0);
    // Only the light goes out; the lock itself stays set on the bell.
    EXPECT_EQ(V(locked, stayActive), 1);
}

// Bells belong together by the distance between their positions: 330 pixels
// apart they do not, though the left bell's box reaches within 320 of the
// right bell's position.
TEST_F(Bells, ReachIsMeasuredBetweenThePositions) {
    Val first = Bell(0, 1, 2);
    Val second = Bell(330, 2, 2);
    Strike(first);
    Strike(second);
    EXPECT_EQ(Lit(second), 0);
    EXPECT_EQ(Lit(first), 0);  // a strike out of reach puts the lit bells out

    // The pairs in this test stand far more than 320 pixels from one another, so a bell from an
    // earlier pair cannot serve as a partner.
    Val early = Bell(1000, 0, 0, 90);
    Val late = Bell(1330, 0, 0, 90);
    Strike(early);
    Strike(late);
    EXPECT_EQ(V(early, stayActive), 0);
    EXPECT_EQ(V(late, stayActive), 0);
    Extra();
    // Just within reach, both kinds pair up.
    Val near = Bell(2000, 1, 2), nearNext = Bell(2319, 2, 2);
    Strike(near);
    Strike(nearNext);
    EXPECT_EQ(Lit(nearNext), 1);
    Val timedA = Bell(3000, 0, 0, 90), timedB = Bell(3319, 0, 0, 90);
    Strike(timedA);
    Strike(timedB);
    EXPECT_EQ(V(timedA, stayActive), 1);
}

TEST_F(Bells, TwoTimedBellsLitTogetherLockEachOther) {
    Val a = Bell(0, 0, 0, 90);
    Val b = Bell(100, 0, 0, 60);
    Strike(a);
    EXPECT_EQ(Lit(a), 1);
    // A timed bell's timer starts from its own isTimed value, so that field is both the switch and
    // the length: 90 for this bell, 60 for the other.
    EXPECT_EQ(V(a, activeTimer), 90);
    EXPECT_EQ(V(a, stayActive), 0);
    EXPECT_TRUE(Extra().empty());
    Strike(b);
    EXPECT_EQ(V(b, activeTimer), 60);
    EXPECT_EQ(V(a, stayActive), 1);
    EXPECT_EQ(V(b, stayActive), 1);
    std::vector<Played> extra = Extra();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].sound, 370);

    // A lit timed bell struck again is its own partner.
    Val lone = Bell(1000, 0, 0, 30);
    Strike(lone);
    EXPECT_EQ(V(lone, stayActive), 0);
    Strike(lone);
    EXPECT_EQ(V(lone, stayActive), 1);
}

TEST_F(Bells, APlainBellPaysWhatItOwesOnePerStrikeAboveThePlayer) {
    Val player = Player(40, 80, 0);
    Of(player)[object_Height] = 24;
    Val bell = Bell(0);
    Of(bell)[coinCount] = 2;
    double before = Real(frame->Call(instance_number, Obj(kPlain)));
    // What is still owed after each strike. The third strike finds nothing left and must neither
    // pay nor go below zero.
    for (double owed : {1.0, 0.0, 0.0}) {
        Strike(bell);
        EXPECT_EQ(V(bell, coinCount), owed);
    }
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(kPlain))), before + 2);
    // instance_find counts from 0, so the index equal to the old number of instances is the first
    // coin paid.
    Val coin = frame->Call(fn::instance_find, Obj(kPlain), before);
    EXPECT_EQ(V(coin, x), 40);
    // The coin appears at the player's height above its position: 80 - 24.
    EXPECT_EQ(V(coin, y), 56);
    EXPECT_EQ(V(coin, depth), 100);

    // Unlocked sequence and timed bells owe nothing.
    for (const Val& owing : {Bell(300, 1, 2), Bell(600, 0, 0, 50)}) {
        // The debt of 3 is wiped without a coin; the count of plain instances after the loop
        // confirms that.
        Of(owing)[coinCount] = 3;
        Strike(owing);
        EXPECT_EQ(V(owing, coinCount), 0);
    }
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(kPlain))), before + 2);
}

TEST_F(Bells, WithoutAPlayerThePayOutDropsAboveTheStandIn) {
    Val standIn = Actor(70, 90, 697);
    // Marks the actor as no player, so the script has to fall back on it for the position: x 70,
    // and 90 - 10 for y.
    Of(standIn)[isPlayer] = 0;
    Of(standIn)[object_Height] = 10;
    Val bell = Bell(0);
    Of(bell)[coinCount] = 1;
    double before = Real(frame->Call(instance_number, Obj(kPlain)));
    Strike(bell);
    Val coin = frame->Call(fn::instance_find, Obj(kPlain), before);
    EXPECT_EQ(V(coin, x), 70);
    EXPECT_EQ(V(coin, y), 80);
}

TEST_F(Bells, AMinigameBellAddsTimeAndBumpsTheDisplay) {
    Player(0, 0, 0);
    Manager();
    // The stage manager makes the second player's stand-in, which has no
    // player set-up in the test package.
    for (auto each : frame->With(Obj(1224))) {
        if (!frame->Has(frame->self.get(), isPlayer)) frame->self[isPlayer] = 0;
    }
    global[g::coins_Minigame_Total] = 5;
    global[g::timer_Minigame] = 1000;
    global[g::option_Gameplay_Flashes] = 2;
    Val bell = Bell(0);
    Of(bell)[coinCount] = 1;
    Of(bell)[payOut] = Obj(517);
    Strike(bell);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(517))), 1);
    EXPECT_EQ(Lit(bell), 1);
    // This bell ends at 2, unlike the 1 of bells locked by a sequence or a partner.
    EXPECT_EQ(V(bell, stayActive), 2);
    // The bell takes back the coin it counted; the coin it paid counts itself.
    EXPECT_EQ(G(g::coins_Minigame_Total), 5);
    // The strike adds 150 to the starting 1000.
    EXPECT_EQ(G(g::timer_Minigame), 1150);
    EXPECT_EQ(M(minigame_BellFrame), 1);
    EXPECT_DOUBLE_EQ(M(minigame_BellFrameRate), Real(global[g::FPS][16]));
    EXPECT_DOUBLE_EQ(M(minigame_Bell_SquishX), 0.8);
    EXPECT_DOUBLE_EQ(M(minigame_Bell_SquishY), 1.4);
    EXPECT_EQ(M(drawFlashes), 3);
}

// ---- movers, pillars, anemometers, bridge wheels ----

TEST_F(StageScript4, AMoverCarriesItsTargetsUntilEveryMovingAxisIsPastItsLimit) {
    Val mover = Create(0, 0, kPlain);
    Val a = Create(10, 20, kPlain);
    Val b = Create(30, 40, kPlain);
    // Mode 1 only resets the state and both distances; mode 0 does the moving. Every run below
    // starts with this reset.
    On(mover, target_Move, 1);
    EXPECT_EQ(V(mover, isActive), 0);
    EXPECT_EQ(V(mover, distanceH), 0);
    EXPECT_EQ(V(mover, distanceV), 0);
    Of(mover)[isActive] = 1;
    // Both axes: the horizontal one passes 40 after 10 steps, the vertical
    // one (2.8 a step) keeps going until it passes 40 too, after 15.
    int steps = 0;
    while (V(mover, isActive) == 1 && steps < 100) {
        On(mover, target_Move, 0, a, b, 1, 1);
        ++steps;
    }
    // The fifteenth step brings the vertical distance to 42, past 40. The sixteenth call finds
    // both axes past their limits and finishes without moving.
    EXPECT_EQ(steps, 16);
    // The horizontal axis does not stop at its own limit: it goes on for all 15 steps and travels
    // 65.25.
    EXPECT_FLOAT_EQ(V(a, x), 10 + 15 * 4.35);
    EXPECT_FLOAT_EQ(V(a, y), 20 - 15 * 2.8);
    EXPECT_FLOAT_EQ(V(b, x), 30 + 15 * 4.35);
    EXPECT_DOUBLE_EQ(V(mover, distanceV), 15 * 2.8);
    // Once done nothing moves.
    On(mover, target_Move, 0, a, b, 1, 1);
    EXPECT_FLOAT_EQ(V(a, x), 10 + 15 * 4.35);

    // No moving axis: done on the first step. One axis, with its own speed
    // and limit, the other target none.
    On(mover, target_Move, 1);
    On(mover, target_Move, 0, a, -4, 0, 0);
    // State 2 means done. With both directions 0 no axis has a limit left to reach, so it is set
    // although the state was never 1.
    EXPECT_EQ(V(mover, isActive), 2);
    On(mover, target_Move, 1);
    Of(mover)[isActive] = 1;
    // The first run has already moved this target, so the next checks count from where it stands
    // now.
    double ax = V(a, x), ay = V(a, y);
    steps = 0;
    while (V(mover, isActive) == 1 && steps < 100) {
        On(mover, target_Move, 0, a, -4, 0, -1, 1, 5, 40, 12);
        ++steps;
    }
    // Three steps of 5 make 15, the first total above the limit of 12, and the fourth call only
    // finishes.
    EXPECT_EQ(steps, 4);
    EXPECT_DOUBLE_EQ(V(a, x), ax);
    EXPECT_FLOAT_EQ(V(a, y), ay - 15);
    // Another mode does nothing.
    On(mover, target_Move, 2);
    EXPECT_EQ(V(mover, isActive), 2);
}

TEST_F(StageScript4, AStruckPillarSetsOffAtItsStruckSpeedAndDings) {
    struct Case {
        double speed, after;
    };
    // The struck speed is at least 0.5: 0.2 and 0 are raised to it, while a faster 1.5 is kept.
    for (const Case& c : {Case{0.2, 0.5}, Case{0, 0.5}, Case{1.5, 1.5}}) {
        Val pillar = Create(0, 0, kPlain);
        Of(pillar)[mSpeed] = c.speed;
        // Set to values that differ from the current ones, so the checks show that the strike
        // copies each _Set value across.
        Of(pillar)[mSpeed_Set] = 3;
        Of(pillar)[mSpeed_Target] = 0;
        Of(pillar)[isMoving] = 0;
        Of(pillar)[isMoving_Set] = 1;
        Of(pillar)[dingTime] = 40;
        On(pillar, attackPillar_Activate);
        EXPECT_DOUBLE_EQ(V(pillar, mSpeed), c.after);
        EXPECT_EQ(V(pillar, mSpeed_Target), 3);
        EXPECT_EQ(V(pillar, isMoving), 1);
        EXPECT_EQ(V(pillar, dingTime), 0);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back().sound, 82);
        EXPECT_EQ(played.back().priority, 80);
    }
}

TEST_F(StageScript4, AnAnemometerTurnsWithItsHitterAndSpinsFaster) {
    double fast = 2 * G(g::ImageGameSpeedMultiplier);
    struct Case {
        double spin, after;
    };
    // The extra spin goes the way the instance already turns, so -0.5 becomes more negative, and
    // one that stands still stays still.
    for (const Case& c : {Case{1, 1 + fast}, Case{-0.5, -0.5 - fast}, Case{0, 0}}) {
        Val anemometer = Create(0, 0, kPlain);
        Of(anemometer)[image_speed] = c.spin;
        Of(anemometer)[object_Direction] = 1;
        Val hitter = Create(0, 0, kPlain);
        Of(hitter)[object_Direction] = -1;
        On(anemometer, anemometer_Activate, hitter);
        EXPECT_EQ(V(anemometer, object_Direction), -1);
        EXPECT_DOUBLE_EQ(V(anemometer, image_speed), c.after) << c.spin;
        EXPECT_DOUBLE_EQ(V(anemometer, last_ImageSpeed), c.after) << c.spin;
    }
}

TEST_F(StageScript4, ABridgeWheelLaysItsUnitsFromTheFarEndBack) {
    global[g::layer_Objects] = 100;
    // The bridge's sound handle is stored on this instance, so it has to exist before a wheel is
    // created.
    Val soundManager = Create(0, 0, 1117);
    struct Case {
        double length, dir;
    };
    // A length of 0 or below lays no units, yet the wheel still becomes active and plays its
    // sound.
    for (const Case& c : {Case{3, 1}, Case{1, -1}, Case{0, 1}, Case{-2, 1}}) {
        Val wheel = Create(200, 50, kPlain);
        Of(wheel)[sprite_index] = Spr(kBox);
        Of(wheel)[isActive] = 0;
        Of(wheel)[bridge_Length] = c.length;
        Of(wheel)[bridge_Direction] = c.dir;
        Of(wheel)[bridge_OffsetY] = 4;
        Of(wheel)[bridge_Self] = 1;
        Of(wheel)[bSpeed] = 2;
        Of(wheel)[bridge_Unit] = -1;
        double before = Real(frame->Call(instance_number, Obj(559)));
        // Besides keeping the count at one, this makes the handle stored on the sound manager 1001
        // in every case.
        played.clear();
        On(wheel, bridgeWheel_Create);
        EXPECT_EQ(V(wheel, isActive), 1);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].sound, 138);
        EXPECT_EQ(played[0].priority, 90);
        EXPECT_DOUBLE_EQ(played[0].gain, 0.6);
        EXPECT_EQ(V(soundManager, sfxBridgeWheel_Bridge), 1001);
        int count = c.length > 0 ? static_cast<int>(c.length) : 0;
        EXPECT_EQ(Real(frame->Call(instance_number, Obj(559))), before + count) << c.length;
        double bottom = V(wheel, bbox_bottom);
        for (int n = 1; n <= count; ++n) {
            // The units are stored from index 1 upwards, with the far end at the index equal to
            // the length.
            Val unit = Of(wheel)[bridge_Unit][n];
            EXPECT_EQ(V(unit, x), 200);
            EXPECT_EQ(V(unit, y), bottom + 4);
            // Every unit lies one deeper than the one before it, so the nearer units are drawn
            // over the farther ones.
            EXPECT_EQ(V(unit, depth), 100 + n);
            EXPECT_EQ(V(unit, isMoving), 2);
            // Works out as 200 + dir * (10n - 5). A length of 3 to the right gives 205, 215 and
            // 225, and the single unit to the left gives 195.
            double target = 200 + c.dir * (10 * n + 5) - 10 * c.dir;
            EXPECT_DOUBLE_EQ(V(unit, target_X), target);
            EXPECT_DOUBLE_EQ(V(unit, speed), 2);
            EXPECT_NEAR(V(unit, direction), c.dir > 0 ? 0 : 180, 1e-9);
            // The far end faces back, the near end forward, the rest forward.
            double facing = n == count ? -c.dir : c.dir;
            EXPECT_EQ(V(unit, image_xscale), facing) << n;
            if (n == count || n == 1) {
                EXPECT_EQ(V(unit, isEdge), facing) << n;
            }
        }
    }
}

}  // namespace
