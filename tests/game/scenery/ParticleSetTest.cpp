// The particle-type sets over whole frames: empty in their first step, their
// systems and types made in the next, on the layers and with the looks the
// room and the game's mode call for, and all of it destroyed at room end.
#include "runner/sequence/Particle.h"
#include "tests/game/StageDraw.h"

KWL_BUILTIN(part_system_get_layer);
KWL_BUILTIN(part_type_exists);
KWL_BUILTIN(part_system_exists);

namespace {

class ParticleSets : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        // The stage's layers, on which the sets make their systems.
        const std::pair<double, const char*> layers[] = {{-500, "Screen"}, {-400, "Water_Front"}, {-300, "Objects_Front"},
                                                         {-200, "Player"}, {0, "Objects"},        {300, "Water"}};
        for (const auto& [depth, name] : layers) {
            RValue raw;
            Value_InitString(&raw, name);
            frame->Call(fn::layer_create, depth, Val(&raw));
            Value_Free(&raw);
        }
        global[g::mode_Minigame] = 0;
        global[g::array_Minigame][4][0] = 0;
        global[g::option_Debug_Presentation] = 0;
    }
    Val Set(int32_t object) { return Create(-6969, -6969, object); }
    const ParticleType& Type(const Val& type) {
        const ParticleType* t = ParticleType_Get(int32_t(Real(type)));
        EXPECT_NE(t, nullptr);
        static ParticleType none{};
        return t != nullptr ? *t : none;
    }
    std::string LayerOf(const Val& inst) {
        Val layer = frame->Call(part_system_get_layer, Of(inst)[particle_System]);
        Val name = frame->Call(fn::layer_get_name, layer);
        return Value_Kind(name.get()) == VALUE_STRING ? Value_GetText(name.get()) : "<not a string>";
    }
};

TEST_F(ParticleSets, EachSetMakesItsSystemAndTypesOneStepAfterCreation) {
    struct Case {
        int32_t object;
        const char* layer;
        double types;
    };
    const Case cases[] = {{a::kParticleHolder, "Objects", 16}, {a::kSpeedParticles, "Player", 5},
                          {a::kParticles, "Objects", 5},       {a::oParticles_Water_Front, nullptr, 4},
                          {a::kWaterLayerController, "Water", 2}};
    std::vector<Val> sets;
    for (const Case& c : cases) sets.push_back(Set(c.object));
    Val front = Set(a::kObjectsFrontController);
    EXPECT_FALSE(frame->Has(sets[0], particle_System));
    EXPECT_EQ(Real(Of(sets[0])[particles]), 0);
    Step();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].object);
        EXPECT_EQ(Real(Of(sets[i])[particles]), cases[i].types);
        if (cases[i].layer != nullptr) EXPECT_EQ(LayerOf(sets[i]), cases[i].layer);
    }
    // The front water's system leaves its layer for a depth behind the set.
    const ParticleSystem* water = ParticleSystem_Get(int32_t(Real(Of(sets[3])[particle_System])));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->depth, float(Real(Of(sets[3])[depth]) + 50));
    EXPECT_EQ(LayerOf(front), "Objects_Front");
    EXPECT_FALSE(frame->Has(front, particles));
    // A sample of the types as made.
    const ParticleType& note = Type(Of(sets[0])[particle_MusicNote_2]);
    EXPECT_EQ(note.sprite, a::kParticleMusicNote2);
    EXPECT_EQ(note.lifeMin, 45);
    EXPECT_EQ(note.lifeMax, 60);
    EXPECT_FLOAT_EQ(note.alpha3, 0.25f);
    const ParticleType& dust0 = Type(Of(sets[0])[particle_BugDust][0]);
    const ParticleType& dust8 = Type(Of(sets[0])[particle_BugDust][8]);
    EXPECT_EQ(dust0.colour[0], 8840701);
    EXPECT_EQ(dust0.colour[1], 3975152);
    EXPECT_EQ(dust8.colour[0], dust0.colour[0]);
    EXPECT_EQ(Type(Of(sets[0])[particle_BugDust][9]).colour[1], 5677637);
    EXPECT_EQ(Type(Of(sets[3])[particle_LavaBubble_S]).sprite, a::kParticleLavaBubbleS);
    EXPECT_FLOAT_EQ(Type(Of(sets[4])[particle_WaterSplash]).speedMax, 0.1f);
    EXPECT_FLOAT_EQ(Type(Of(sets[2])[particle_Rose][1]).speedWiggle, 0.25f);
    // Room end: every type and system gone, the counts back to 0.
    Val bug = Of(sets[0])[particle_BugDust][9];
    Val system = Of(sets[2])[particle_System];
    for (const Val& set : sets) {
        for (auto each : frame->With(set)) frame->Call(fn::event_perform, 7, 5);
        EXPECT_EQ(Real(Of(set)[particles]), 0);
    }
    EXPECT_FALSE(IsTrue(frame->Call(part_type_exists, bug)));
    EXPECT_FALSE(IsTrue(frame->Call(part_system_exists, system)));
}

// The stage manager makes the sets far outside the room; its deactivation
// pass must leave them in play, or every emitter reads from no instance.
TEST_F(ParticleSets, TheSetsTheManagerMakesOutlastItsDeactivationPass) {
    Manager();
    Step(6);  // the pass runs on frame 5
    for (int32_t set : {a::kObjectsFrontController, a::kParticleHolder, a::kSpeedParticles, a::kParticles,
                        a::oParticles_Water_Front, a::kWaterLayerController}) {
        EXPECT_TRUE(Active(Obj(set))) << set;
    }
}

TEST_F(ParticleSets, TheTrailsTakeTheScreenLayerOnIceAndTheMinigameLookOutsidePresentation) {
    struct Case {
        bool ice;
        double minigameMode, arrayMode, presentation;
        const char* layer;
        int32_t trail1, trail2;
    };
    const Case cases[] = {
        {false, 0, 0, 0, "Player", a::kParticleMaxSpeed1, a::kParticleMaxSpeed2},
        {false, 5, 0, 0, "Player", a::kSpriteWakeFirstFrame, a::kParticleMusicNote2},
        {false, 0, 5, 0, "Player", a::kSpriteWakeFirstFrame, a::kParticleMusicNote2},
        {false, 5, 5, 1, "Player", a::kParticleMaxSpeed1, a::kParticleMaxSpeed2},
        {true, 0, 0, 0, "Screen", a::kParticleMaxSpeed1, a::kParticleMaxSpeed2},  // last: the layer stays
    };
    Val ice = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ice << c.minigameMode << c.arrayMode << c.presentation);
        if (c.ice && !IsTrue(ice)) ice = frame->Call(fn::layer_create, 50, "FG_Ice"_s);
        global[g::mode_Minigame] = c.minigameMode;
        global[g::array_Minigame][4][0] = c.arrayMode;
        global[g::option_Debug_Presentation] = c.presentation;
        Val set = Set(a::kSpeedParticles);
        Step();
        EXPECT_EQ(LayerOf(set), c.layer);
        EXPECT_EQ(Type(Of(set)[particle_MaxSpeed1]).sprite, c.trail1);
        EXPECT_EQ(Type(Of(set)[particle_MaxSpeed3]).sprite, c.trail1 == a::kSpriteWakeFirstFrame ? a::kSpriteWakeFirstFrame : a::kParticleMaxSpeed3);
        EXPECT_EQ(Type(Of(set)[particle_MaxSpeed2]).sprite, c.trail2);
        frame->Call(fn::instance_destroy, set);
    }
}

}  // namespace
