// Water bodies and the water batchers over whole frames: a player entering,
// swimming in and leaving the water, the fountain columns, the drift, the
// psychic colours, the drawing values and the surfaces read back pixel by
// pixel; the background band, the water behind the player and the psychic
// water.
#include <string>
#include <utility>
#include <vector>

#include "runner/sequence/Particle.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {

constexpr double kRedFill = 255;      // 0xBBGGRR: pure red
constexpr double kBlueFill = 16711680;

class Water : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        PlainPlayerFrame();
        global[g::option_Gameplay_Particles] = 0;
        global[g::option_Gameplay_Shaders] = 0;
        global[g::platform_Psychic] = 0;
        global[g::water_Return] = 0;
        global[g::timer_DeactivationWave] = 0;
        global[g::timer_Wave_5] = 1;
        global[g::water_Alpha] = 0.8;
        for (int type = 0; type < 3; ++type) {
            global[g::waterType_Fill][type] = kRedFill;
            global[g::waterType_Outline][type] = kRedFill;
            global[g::waterType_Splash][type] = kRedFill;
            global[g::waterType_Alpha][type] = 0.8;
        }
        front = Create(0, 0, a::oInstanceBatcher_Water_Front);
    }
    // A body of the object, set up and in view, w x h pixels at (x, y).
    Val Body(double x, double y, double w, double h, int32_t object = a::oWater) {
        Val body = Create(x, y, object);
        Of(body)[image_xscale] = w / 16;
        Of(body)[image_yscale] = h / 16;
        Of(body)[isSetUp] = 1;
        Of(body)[isInView] = 1;
        return body;
    }
    // A column at rest, as the fountain's own create event leaves it.
    Val Column() {
        Val column = Body(200, 100, 16, 16, a::oWaterFountain);
        Of(column)[isSpawned] = 0;
        Of(column)[pause_Action] = 0;
        Of(column)[pause_Action_Window] = 30;
        Of(column)[distance_Max] = 2;
        Of(column)[direction_V] = 0;
        Of(column)[move_Speed] = 0.5;
        Of(column)[saved_move_Speed] = 0.5;
        Of(column)[accel_Move] = 0;
        return column;
    }
    double Alpha() { return Real(global[g::water_Alpha]); }
    Val front;
};

TEST_F(Water, ABodyIsSetUpOnCreationAndTakesTheRoomsAlphaOneFrameLater) {
    struct Case {
        int32_t object;
        double waterfall;
    };
    for (Case c : {Case{a::oWater, 0}, Case{a::kWaterfall, 1}}) {
        SCOPED_TRACE(c.object);
        Val body = Create(40, 60, c.object);
        EXPECT_EQ(Real(Of(body)[isWaterfall]), c.waterfall);
        EXPECT_EQ(Real(Of(body)[surfaceWidth]), 18);
        EXPECT_EQ(Real(Of(body)[surfaceHeight]), 26);
        EXPECT_EQ(Real(Of(body)[sinkThreshold]), Real(Of(body)[bbox_top]) + 7);
        EXPECT_EQ(Real(Of(body)[startAlpha]), 0.85);
        EXPECT_EQ(Real(Of(body)[endAlpha]), 0.75);
        EXPECT_EQ(Real(Of(body)[waterSurface]), -1);
        EXPECT_EQ(Real(Of(body)[returnWaterType]), 0);
        EXPECT_TRUE(IsTrue(frame->Call(fn::ds_exists, Of(body)[list_actors], 2)));
        global[g::water_Alpha] = 0.6;
        Step();
        EXPECT_DOUBLE_EQ(Real(Of(body)[startAlpha]), 0.6);
        EXPECT_DOUBLE_EQ(Real(Of(body)[endAlpha]), 0.5);
        frame->Call(fn::instance_destroy, body);
    }
}

TEST_F(Water, APlayerEnteringSwimmingAndLeavingClearsTheWaterAndBringsItBack) {
    Val body = Body(40, 100, 64, 48);
    Val band = Body(40, 100, 64, 48, a::oWater_BackgroundEffect);
    Of(body)[backgroundEffect] = band;
    global[g::water_Alpha] = 0.85;
    Step();  // alarm 11: startAlpha 0.85, endAlpha 0.75
    Val hero = Player(0, 0, 0);
    Of(hero)[countdown_Bubble] = 1000;  // no bubble while this test swims
    Step(3);
    EXPECT_NEAR(Alpha(), 0.85, 1e-9);
    EXPECT_EQ(Real(global[g::drawBonus]), 0);
    // In: the water clears by alphaChange a frame down to endAlpha, and the
    // band fades up to 0.075 with it.
    Of(hero)[x] = 60;
    Of(hero)[y] = 120;
    Step(10);
    EXPECT_NEAR(Alpha(), 0.85 - 10 * 0.003, 1e-9);
    EXPECT_NEAR(Real(Of(band)[waterAlphaReduction]), 10 * 0.003, 1e-9);
    EXPECT_NEAR(Real(global[g::waterType_Alpha][0]), Alpha() + 0.003, 1e-9);  // written before this frame's step
    Step(40);
    EXPECT_NEAR(Alpha(), 0.75, 1e-9);
    EXPECT_NEAR(Real(Of(band)[waterAlphaReduction]), 0.075, 1e-9);
    EXPECT_NEAR(Real(Of(body)[waterAlpha]), 0.75, 1e-9);
    EXPECT_NEAR(Real(Of(body)[rippleAlpha]), 0.9, 1e-9);
    // Out: it comes back to startAlpha and the band's fade to 0.
    Of(hero)[x] = 300;
    Of(hero)[y] = 0;
    Step(5);
    EXPECT_NEAR(Alpha(), 0.75 + 5 * 0.003, 1e-9);
    Step(40);
    EXPECT_NEAR(Alpha(), 0.85, 1e-9);
    EXPECT_EQ(Real(Of(band)[waterAlphaReduction]), 0);
}

TEST_F(Water, AWaterSettingsMarkerStartsWithNothingSet) {
    Val settings = Create(0, 0, a::oWaterSettings);
    for (kwl::Var* v : {&water_Alpha, &water_Fill, &water_Outline, &water_Splash, &water_Fade}) {
        EXPECT_EQ(V(settings, *v), -1);
    }
    EXPECT_EQ(V(settings, waterType), 0);
}

TEST_F(Water, TheEndStepLeavesAlphaAloneForCustomBodiesAndHiddenWater) {
    Val body = Body(40, 100, 64, 48);
    Step();
    global[g::water_Alpha] = 0.5;
    Of(body)[customSettings] = 1;
    Step(3);
    EXPECT_EQ(Alpha(), 0.5);
    EXPECT_EQ(Real(Of(body)[draw]), 1);
    // In view but not set up: not drawn, nothing eased, drawBonus stays 1.
    Of(body)[customSettings] = 0;
    Of(body)[isSetUp] = 0;
    Step(3);
    EXPECT_EQ(Alpha(), 0.5);
    EXPECT_EQ(Real(Of(body)[draw]), 0);
    EXPECT_EQ(Real(Of(body)[visible]), 0);
    EXPECT_EQ(Real(global[g::drawBonus]), 1);
}

TEST_F(Water, LavaKeepsFullAlphaAShorterFillAndItsOffset) {
    Val lava = Body(40, 100, 64, 48);
    Val pool = Body(140, 100, 64, 48);
    Of(lava)[waterType] = 2;
    Of(pool)[waterType] = 1;
    Step(2);
    EXPECT_EQ(Real(global[g::waterType_Alpha][2]), 1);
    EXPECT_DOUBLE_EQ(Real(global[g::waterType_Alpha][1]), Alpha());
    EXPECT_EQ(Real(Of(lava)[lavaOffset]), 1);
    EXPECT_EQ(Real(Of(pool)[lavaOffset]), 0);
    EXPECT_EQ(Real(Of(lava)[waterHeight]), Real(Of(pool)[waterHeight]) - 2);
    EXPECT_EQ(Real(Of(lava)[tXr]) - Real(Of(lava)[tXr2]), 0);
    EXPECT_EQ(Real(Of(pool)[tXr]) - Real(Of(pool)[tXr2]), 1);
    EXPECT_EQ(Real(Of(lava)[waterAlpha]), 1);
}

TEST_F(Water, AColumnWaitsRisesWaitsTwiceAsLongAndFalls) {
    Val column = Column();
    Step();  // comes into view: at rest with a full wait
    EXPECT_EQ(Real(Of(column)[isSpawned]), 1);
    EXPECT_EQ(Real(Of(column)[pause_Action]), 30);
    Step(29);
    EXPECT_EQ(Real(Of(column)[direction_V]), 0);
    Step();
    EXPECT_EQ(Real(Of(column)[direction_V]), 1);
    int rise = 0;
    while (Real(Of(column)[direction_V]) != 0 && rise < 500) {
        Step();
        ++rise;
    }
    EXPECT_EQ(Real(Of(column)[image_yscale]), 2);
    EXPECT_EQ(Real(Of(column)[pause_Action]), 60);
    Step(60);
    EXPECT_EQ(Real(Of(column)[direction_V]), -1);
    // Out of view in the middle of the fall: back at rest with a full wait.
    Step(5);
    EXPECT_LT(Real(Of(column)[image_yscale]), 2);
    Of(column)[isInView] = 0;
    Step();
    EXPECT_EQ(Real(Of(column)[isSpawned]), 0);
    Of(column)[isInView] = 1;
    Step();
    EXPECT_EQ(Real(Of(column)[image_yscale]), 1);
    EXPECT_EQ(Real(Of(column)[direction_V]), 0);
    EXPECT_EQ(Real(Of(column)[pause_Action]), 30);
}

TEST_F(Water, AColumnHoldsWhileAPausedPlayerTouchesABucketOrTheGameIsPaused) {
    Val column = Column();
    Step(2);
    Val hero = Player(300, 300, 0);
    Val bucket = Create(300, 300, a::oBucket);
    Of(bucket)[sprite_index] = Spr(kBox);
    global[g::player_PauseFrames][0] = 5;
    Step(3);
    EXPECT_EQ(Real(Of(front)[g_Pause_Player]), 1);
    EXPECT_EQ(Real(Of(column)[pause_Action]), 29);
    global[g::pause_All] = 1;
    global[g::player_PauseFrames][0] = 0;
    Step(3);
    EXPECT_EQ(Real(Of(front)[g_Pause_Player]), 1);  // kept from the last unpaused frame
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(Real(Of(front)[g_Pause_Player]), 0);
    EXPECT_EQ(Real(Of(column)[pause_Action]), 28);
    // Pause frames away from any bucket do not hold the columns.
    Of(hero)[x] = 0;
    global[g::player_PauseFrames][0] = 5;
    Step();
    EXPECT_EQ(Real(Of(column)[pause_Action]), 27);
}

TEST_F(Water, BodiesDriftTowardsTheirTargetSpeedAndCarryTheirBand) {
    Val body = Body(40, 100, 64, 48);
    Val band = Body(40, 100, 64, 48, a::oWater_BackgroundEffect);
    Of(body)[backgroundEffect] = band;
    Of(body)[setSpeed_V] = 0.5;
    global[g::water_Speed_H] = 1.5;
    Step(100);
    EXPECT_NEAR(Real(Of(body)[speed_V]), 0.5, 1e-9);
    EXPECT_NEAR(Real(global[g::water_Speed_V]), 0.5, 1e-9);
    EXPECT_EQ(Real(Of(body)[speed_H]), 1.5);
    // 0.005 + 0.010 + ... + 0.5 over the hundred frames.
    EXPECT_NEAR(Real(Of(body)[y]), 100 + 0.005 * 100 * 101 / 2, 1e-6);
    EXPECT_EQ(Real(Of(band)[y]), Real(Of(body)[y]));
    // Back to rest: the speed snaps to 0 on the last step.
    Of(body)[setSpeed_V] = 0;
    Step(100);
    EXPECT_EQ(Real(Of(body)[speed_V]), 0);
    EXPECT_EQ(Real(global[g::water_Speed_V]), 0);
}

// The bodies here have no background band: the return must still give them
// their own types back.
TEST_F(Water, ThePsychicEffectTurnsTheWaterAndBlendsItsColoursThereAndBack) {
    Val body = Body(40, 100, 64, 48);
    Val lava = Body(140, 100, 64, 48);
    Of(body)[waterType] = 1;
    Of(body)[returnWaterType] = 1;
    Of(lava)[waterType] = 2;
    Of(lava)[returnWaterType] = 2;
    global[g::waterType_Fill][0] = kBlueFill;
    Step();
    global[g::platform_Psychic] = 1000;  // the object batcher counts it down: on for the whole test
    Step();
    EXPECT_EQ(Real(Of(body)[waterType]), 0);
    EXPECT_EQ(Real(Of(lava)[waterType]), 0);
    EXPECT_EQ(Real(global[g::water_Return]), 2);
    Step(59);
    EXPECT_EQ(Real(global[g::water_Return]), 120);
    EXPECT_EQ(Real(global[g::water_Colour_Fill]), kBlueFill);
    EXPECT_EQ(Real(Of(body)[waterFill]), kBlueFill);
    EXPECT_EQ(Real(Of(lava)[waterFill]), kBlueFill);
    Step(5);
    EXPECT_EQ(Real(global[g::water_Return]), 120);
    global[g::platform_Psychic] = 0;
    Step(60);
    EXPECT_EQ(Real(global[g::water_Return]), 60);
    EXPECT_EQ(Real(global[g::water_Colour_Fill]), Real(frame->Call(fn::merge_color, kRedFill, kBlueFill, 0.5)));
    Step(60);
    EXPECT_EQ(Real(global[g::water_Return]), 0);
    EXPECT_EQ(Real(Of(body)[waterType]), 1);
    EXPECT_EQ(Real(Of(lava)[waterType]), 2);
    EXPECT_EQ(Real(global[g::water_Colour_Fill]), kRedFill);
}

TEST_F(Water, TheBackgroundBandTakesItsTypesColoursAndAFloorOnItsAlpha) {
    struct Case {
        double typeAlpha, alpha, surfaceAlpha;
    };
    Val body = Body(40, 100, 64, 48);
    Val band = Body(40, 100, 64, 48, a::oWater_BackgroundEffect);
    Of(body)[backgroundEffect] = band;
    Of(body)[customSettings] = 1;
    Create(0, 0, a::oInstanceBatcher_Water);
    global[g::waterType_Splash][0] = kBlueFill;
    for (Case c : {Case{1, 1, 1}, Case{0.8, 0.95, 0.975}}) {
        global[g::water_Alpha] = c.typeAlpha;
        Step();
        EXPECT_NEAR(Real(Of(band)[waterAlpha]), c.alpha, 1e-9);
        EXPECT_EQ(Real(Of(band)[waterSurfaceAlpha]), c.surfaceAlpha);
    }
    EXPECT_EQ(Real(Of(band)[waterFill]), kBlueFill);
    EXPECT_EQ(Real(Of(band)[waterOutline]), kRedFill);
    EXPECT_DOUBLE_EQ(Real(Of(band)[pIn]), (Real(Of(band)[vXb]) + 85) / 340);
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(band)[waterSurface])));
    // Out of view its surfaces go on the next fifth frame.
    Of(body)[isInView] = 0;
    Step();
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(band)[waterSurface])));
    global[g::timer_Wave_5] = 5;
    Step();
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(band)[waterSurface])));
}

TEST_F(Water, TheWaterAndItsBandDrawTheirFillBelowTheSurfaceLine) {
    Val body = Body(20, 20, 32, 32);
    Val band = Body(20, 20, 32, 32, a::oWater_BackgroundEffect);
    Of(body)[backgroundEffect] = band;
    Create(0, 0, a::oInstanceBatcher_Water);
    global[g::water_Alpha] = 1;
    // Each part in a colour of its own: the body's line blue over its red
    // fill; the band's line red (it takes the fill colour) over its blue
    // body (the splash colour).
    global[g::waterType_Outline][0] = kBlueFill;
    global[g::waterType_Splash][0] = kBlueFill;
    Step(2);
    // Rows of the column x = 30, the body's top at y = 20: the body's line
    // is the top row of its fill, 4 pixels below that top, and the fill is
    // surfaceHeight - transparencyBufferHeight = 16 rows; the band's line and
    // its thin top band begin 2 pixels above the top and its body runs down
    // to the fill's last row. Every other row stays clear.
    struct Span {
        int first, last;
        double red, blue;
    };
    struct Case {
        const char* what;
        Val inst;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"the body", body, {{24, 24, 0, 1}, {25, 39, 1, 0}}},
        {"the band", band, {{18, 18, 1, 0}, {19, 39, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t s = DrawnOn(c.inst, 8, 0, 64, 64);
        for (int row = 0; row < 64; ++row) {
            Span want{row, row, 0, 0};
            for (const Span& span : c.spans) {
                if (row >= span.first && row <= span.last) want = span;
            }
            Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), 30, row);
            EXPECT_NEAR(Red(s, 30, row), want.red, 0.01) << "row " << row;
            EXPECT_NEAR(double(uint32_t(ToReal(v)) >> 16 & 0xFF) / 255, want.blue, 0.01) << "row " << row;
        }
        Surface_Free(s, true);
    }
    // Without its surfaces the band draws nothing and raises no error.
    frame->Call(fn::surface_free, Of(band)[waterSurface]);
    const int32_t s = DrawnOn(band, 8, 0, 64, 64);
    EXPECT_EQ(Red(s, 30, 30), 0);
    Surface_Free(s, true);
}

TEST_F(Water, TheVariantsBehindThePlayerAndPsychicSetUpAsTheirRolesSay) {
    Val behind = Body(20, 20, 32, 32, a::oWater_BehindPlayer);
    EXPECT_EQ(Real(Of(behind)[waterSurface]), -1);
    EXPECT_EQ(Real(Of(behind)[surfaceWidth]), 18);  // sized at creation, before the test scales it
    Step(2);
    const int32_t s = DrawnOn(behind, 8, 0, 64, 64);
    EXPECT_EQ(Red(s, 30, 30), 0);
    Surface_Free(s, true);
    // The psychic water has its look from its create event on, and follows
    // the switch in its step.
    Val psychic = Create(0, 0, a::oWater_Psychic);
    EXPECT_EQ(Real(Of(psychic)[fadeIn]), 0);
    EXPECT_EQ(Real(Of(psychic)[image_alpha]), 0);
    global[g::platform_Psychic] = 60;
    Step();
    EXPECT_EQ(Real(Of(psychic)[image_alpha]), 0.5);
}

// ---- lava bubbles, buckets on the current, and what touches a body ----

// The calls the contact tests record: the script, then its first argument
// (or nothing). Cleared by each test that uses it.
std::vector<std::pair<std::string, double>> g_heard;
template <const char* kName>
RValue* Heard(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    g_heard.emplace_back(kName, argc > 0 && Value_Kind(argv[0]) != VALUE_UNDEFINED ? Value_AsReal(argv[0]) : -1);
    Value_InitUndefined(result);
    return result;
}
constexpr char kSplash[] = "sound_Splash";
constexpr char kBubble[] = "effect_Bubble";
constexpr char kDamage[] = "enemy_Damage";
constexpr char kState[] = "set_State";

TEST_F(Water, LavaInViewBubblesIntoTheFrontWaterSetAndWaitsByItsWidth) {
    Val set = Create(-6969, -6969, a::oParticles_Water_Front);
    global[g::option_Gameplay_Particles] = 1;
    Val lava = Body(40, 100, 64, 48);
    Of(lava)[waterType] = 2;
    Val pool = Body(140, 100, 64, 48);
    Step();  // the set makes its types before the batcher's step
    const int32_t system = ToInt(Of(set)[particle_System]);
    EXPECT_EQ(Particles_Count(system), 1);  // the lava's; the plain pool makes none
    // A 4-tile body waits 45 - 4 frames, less 2 or 1 for the small and
    // middle bubbles.
    EXPECT_GE(V(lava, lavaWait), 39);
    EXPECT_LE(V(lava, lavaWait), 41);
    EXPECT_EQ(V(pool, lavaWait), 0);
    Of(lava)[lavaWait] = 2;
    Step(2);
    EXPECT_EQ(Particles_Count(system), 1);
    Step();
    EXPECT_EQ(Particles_Count(system), 2);
    // Out of view or with particles off it rests.
    Of(lava)[lavaWait] = 0;
    global[g::option_Gameplay_Particles] = 0;
    Step();
    Of(lava)[isInView] = 0;
    global[g::option_Gameplay_Particles] = 1;
    Step();
    EXPECT_EQ(Particles_Count(system), 2);
}

TEST_F(Water, ABucketOnTheWaterIsCarriedByTheCurrentOrCarriesItsRider) {
    global[g::water_Speed_H] = 2;
    global[g::activeBucket] = 1;
    Val body = Body(40, 100, 64, 48);
    Val bucket = Actor(60, 84, a::oBucket);  // resting on the surface
    Val hero = Player(300, 0, 0);
    Of(bucket)[speed_H] = 0;
    global[g::timer_Wave_5] = 4;
    Step();
    EXPECT_EQ(V(bucket, speed_H), 0);  // only on the fifth work wave
    global[g::timer_Wave_5] = 5;
    Step();
    EXPECT_EQ(V(body, speed_H), 2);
    EXPECT_EQ(V(bucket, speed_H), 2);
    EXPECT_EQ(Real(frame->Call(fn::ds_list_size, Of(body)[list_actors])), 0);  // cleared after each pass
    // No active bucket: the current leaves it.
    Of(bucket)[speed_H] = 0;
    global[g::activeBucket] = 0;
    Step();
    EXPECT_EQ(V(bucket, speed_H), 0);
    // Away from the surface it is not carried.
    global[g::activeBucket] = 1;
    Of(bucket)[y] = 10;
    Step();
    EXPECT_EQ(V(bucket, speed_H), 0);
    (void)hero;
}

TEST_F(Water, ALeafLandsOnTheWaterOrPassesBehindIt) {
    g_heard.clear();
    gametest::ScriptSwap state(set_State, Heard<kState>);
    global[g::leaf_LayerDepth] = 0;
    global[g::option_Gameplay_Particles] = 1;  // with particles off the batcher removes every leaf
    global[g::leaf_xScale] = 1;                 // as the stage manager sets it: leaves face the wind
    Val body = Body(40, 100, 64, 48);
    Step();
    // The values the batcher's leaf pass moves a leaf by: at rest, fully shown.
    auto still = [&](const Val& l) {
        for (kwl::Var* v : {&speed_H, &speed_V, &speedReduced}) Of(l)[*v] = 0;
        Of(l)[startAlpha] = 1;
        Of(l)[image_alpha] = 1;
    };
    Val leaf = Actor(60, 100, a::pLeaf);
    still(leaf);
    Of(leaf)[baseState] = 0;
    Of(leaf)[landingSprite] = Spr(kBox + 1);
    Of(leaf)[waterTimer] = 0;
    Of(leaf)[distance] = 50;
    Of(leaf)[distanceTravelled] = 0;
    g_heard.clear();
    Step();
    EXPECT_EQ(V(leaf, waterTimer), 1);
    EXPECT_EQ(Real(Of(leaf)[sprite_index]), kBox + 1);
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard.back().second, 34);
    // Behind the leaf layer: it ends its travel instead.
    g_heard.clear();
    Val back = Actor(60, 100, a::pLeaf);
    still(back);
    frame->Call(fn::instance_destroy, leaf);
    Of(back)[depth] = 10;
    Of(back)[baseState] = 0;
    Of(back)[waterTimer] = 0;
    Of(back)[distance] = 50;
    Of(back)[distanceTravelled] = 0;
    g_heard.clear();
    Step();
    EXPECT_EQ(V(back, distanceTravelled), 50);
    for (const auto& h : g_heard) EXPECT_NE(h.second, 34);
    (void)body;
}

TEST_F(Water, AFallingPlatformSplashesOnceAndSinksSlowly) {
    struct Case {
        double type, splash;
    };
    for (Case c : {Case{0, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.type);
        g_heard.clear();
        gametest::ScriptSwap splash(sound_Splash, Heard<kSplash>);
        Val body = Body(40, 100, 64, 48);
        Of(body)[waterType] = c.type;
        Val plank = Actor(60, 110, a::oPlatform_Fall);
        Of(plank)[state_SWIM_ID] = 0;
        Of(plank)[speed_V] = 3;
        Step(2);
        EXPECT_EQ(V(plank, state_SWIM_ID), 1);
        EXPECT_LE(V(plank, speed_V), 1.08);
        ASSERT_EQ(g_heard.size(), 1u);
        EXPECT_EQ(g_heard[0].second, c.splash);
        frame->Call(fn::instance_destroy, plank);
        frame->Call(fn::instance_destroy, body);
    }
}

TEST_F(Water, BreathingActorsBubbleOnACountdownAndLavaHurtsSunkenEnemies) {
    g_heard.clear();
    gametest::ScriptSwap bubble(effect_Bubble, Heard<kBubble>);
    gametest::ScriptSwap damage(enemy_Damage, Heard<kDamage>);
    Val body = Body(40, 100, 64, 48);
    struct Case {
        double kind;
        bool breathes;
    };
    for (Case c : {Case{2, true}, Case{3, true}, Case{5, true}, Case{0, false}, Case{4, false}}) {
        SCOPED_TRACE(c.kind);
        g_heard.clear();
        Val actor = Actor(60, 110, a::pActor);
        Of(actor)[actorType] = c.kind;
        Of(actor)[mothMode] = 0;
        Of(actor)[isSpawned] = 1;
        Of(actor)[countdown_Bubble] = 2;
        Step();
        EXPECT_EQ(V(actor, countdown_Bubble), c.breathes ? 1 : 2);
        Step();
        if (c.breathes) {
            EXPECT_GE(V(actor, countdown_Bubble), 120);
            EXPECT_LE(V(actor, countdown_Bubble), 300);
            EXPECT_EQ(g_heard.size(), 1u);
        } else {
            EXPECT_TRUE(g_heard.empty());
        }
        frame->Call(fn::instance_destroy, actor);
    }
    // Lava hurts an enemy more than 10 pixels into it, and only then.
    Of(body)[waterType] = 2;
    struct Sunk {
        double y;
        size_t hurt;
    };
    for (Sunk s : {Sunk{100, 1}, Sunk{90, 0}}) {
        SCOPED_TRACE(s.y);
        g_heard.clear();
        Val enemy = Create(60, s.y, a::pEnemy_1_Collision);
        Of(enemy)[sprite_index] = Spr(kBox);
        Of(enemy)[ignoresWater] = 0;
        Step();
        size_t hurt = 0;
        for (const auto& h : g_heard) hurt += h.first == kDamage ? 1 : 0;
        EXPECT_EQ(hurt, s.hurt);
        frame->Call(fn::instance_destroy, enemy);
    }
}

}  // namespace
