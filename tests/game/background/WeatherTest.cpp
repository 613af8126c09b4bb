// The weather zones and the rain over whole frames: a zone touched by a
// player eases the weather globals to its preset and rests or goes; the rain
// turns the globals into drops and flakes around the view, and draws them.
#include "runner/sequence/Particle.h"
#include "tests/game/StageDraw.h"

namespace {

class Weather : public StageDraw {
protected:
    // The stage manager is a plain holder of the wind values here: its own
    // events would work the wind themselves.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (const char* event : {"Create_0", "Step_0", "Step_1", "Step_2", "Draw_0", "Draw_64", "Draw_73",
                                  "Draw_75", "Other_5", "Alarm_0", "Alarm_1", "Alarm_2", "Alarm_3", "Alarm_4",
                                  "Alarm_9", "Alarm_10", "Alarm_11"}) {
            options.standIns[std::string("kwl_Object_oStage_") + event] = "";
        }
        return options;
    }
    void SetUp() override {
        StageDraw::SetUp();
        PlainPlayerFrame();
        for (kwl::Global* w : {&g::weather_Darkness, &g::weather_Fog, &g::weather_Rain, &g::weather_Snow,
                               &g::weather_Wind, &g::weather_Lightning, &g::weather_Spotlight,
                               &g::weather_BackgroundColour, &g::modifier_Chaos_RAIN, &g::modifier_Chaos_SNOW,
                               &g::modifier_Chaos_WIND}) {
            global[*w] = 0;
        }
        global[g::weather_BacklightIntensity] = 1;
        global[g::option_Gameplay_Weather] = 1;
        global[g::layer_Water] = 300;
        global[g::layer_Water_Front] = -400;
    }
    // A zone at (x, y) with its create event's defaults, 16 x 16.
    Val Zone(double x, double y) {
        Val zone = Create(x, y, a::oWeather);
        Of(zone)[sprite_index] = Spr(kBox);
        return zone;
    }
    // weather_Activate run by the caller, with no argument (a player's
    // touch) or with force (a cutscene).
    void Activate(const Val& zone, const Val& caller, double force = -1) {
        for (auto each : frame->With(caller)) {
            Val method = Of(zone)[weather_Activate];
            if (force < 0) {
                frame->CallMethod(method);
            } else {
                frame->CallMethod(method, force);
            }
        }
    }
    Val Rain(double depth) {
        return frame->Call(fn::instance_create_depth, -6969, -6969, depth, Obj(a::oRain));
    }
    // Frames with the stage manager's three-step counter running.
    void WaveSteps(int frames) {
        for (int n = 0; n < frames; ++n) {
            wave = wave % 3 + 1;
            global[g::timer_Wave_3] = wave;
            Step();
        }
    }
    int32_t Live(const Val& rain) { return Particles_Count(ToInt(Of(rain)[weather_System])); }
    int wave = 0;
};

TEST_F(Weather, ATouchedZoneEasesTheGlobalsToItsPresetAndGoes) {
    Val zone = Zone(100, 100);
    Of(zone)[darkness] = 3;
    Of(zone)[rain] = 0.1;
    Of(zone)[wind] = -0.3;
    Of(zone)[fog] = 0.25;
    Val hero = Player(104, 104, 0);
    Step();  // the touch activates it; the easing starts in the next step
    EXPECT_EQ(V(zone, isActive), 1);
    EXPECT_EQ(V(zone, target_Snow), 0);  // -1 in the preset: the global's value
    EXPECT_EQ(V(zone, target_BacklightIntensity), 1);
    Of(hero)[x] = 400;
    Step();
    EXPECT_EQ(G(g::weather_Darkness), 1);
    EXPECT_NEAR(G(g::weather_Rain), 0.025, 1e-12);  // snapped to thousandths
    EXPECT_NEAR(G(g::weather_Wind), -0.1, 1e-12);
    EXPECT_NEAR(G(g::weather_Fog), 0.1, 1e-12);
    Step(2);
    EXPECT_EQ(G(g::weather_Darkness), 3);
    EXPECT_NEAR(G(g::weather_Fog), 0.25, 1e-12);  // never past the target
    EXPECT_NEAR(G(g::weather_Wind), -0.3, 1e-12);
    EXPECT_TRUE(Active(zone));
    Step();
    EXPECT_NEAR(G(g::weather_Rain), 0.1, 1e-12);
    EXPECT_FALSE(Active(zone));  // everything arrived: it destroys itself
}

TEST_F(Weather, AZoneThatStaysRestsAndCanBeTouchedAgain) {
    Val zone = Zone(100, 100);
    Of(zone)[dontDestroy] = 1;
    Of(zone)[fog] = 0.2;
    Val hero = Player(104, 104, 0);
    Step();
    Of(hero)[x] = 400;
    Step(2);
    EXPECT_TRUE(Active(zone));
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(V(zone, start_BackgroundColour), -1);
    EXPECT_EQ(V(zone, target_BackgroundColourPercent), -1);
    global[g::weather_Fog] = 0;
    Of(hero)[x] = 104;
    Step(2);
    EXPECT_NEAR(G(g::weather_Fog), 0.1, 1e-12);
}

TEST_F(Weather, TheRoomsFirstFrameJumpsToThePresetAndCompletes) {
    Val zone = Zone(100, 100);
    Of(zone)[dontDestroy] = 1;
    Of(zone)[darkness] = 70;
    Of(zone)[rain] = 100;
    Of(zone)[wind] = -70;
    Of(zone)[backgroundColour] = 255;
    Activate(zone, Player(300, 300, 0), 1);
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_EQ(G(g::weather_Darkness), 70);
    EXPECT_EQ(G(g::weather_Rain), 100);
    EXPECT_EQ(G(g::weather_Wind), -70);
    EXPECT_EQ(G(g::weather_BackgroundColour), 255);
    EXPECT_EQ(V(zone, isActive), 0);
}

TEST_F(Weather, AMountConditionLetsOnlyARiderInButTheSpotlightAlwaysChanges) {
    Val zone = Zone(100, 100);
    Of(zone)[condition] = "MOUNT"_s;
    Of(zone)[spotlight] = 2;
    Of(zone)[fog] = 30;
    Val lighting = Create(0, 0, a::oDayNight);
    Val hero = Player(300, 300, 0);
    Of(hero)[state_MOUNT_ID] = -4;
    Activate(zone, hero);
    EXPECT_EQ(G(g::weather_Spotlight), 2);
    EXPECT_EQ(V(lighting, newSpotlight), 2);
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(V(zone, target_Fog), 0);
    // A rider touching it: the touch passes the rider to the activation.
    Of(hero)[state_MOUNT_ID] = Obj(a::oVorido);
    Of(hero)[x] = 104;
    Of(hero)[y] = 104;
    Step();
    EXPECT_EQ(V(zone, isActive), 1);
    EXPECT_EQ(V(zone, target_Fog), 30);
    // A cutscene forces it whatever the caller rides.
    Val other = Zone(200, 200);
    Of(other)[condition] = "MOUNT"_s;
    Of(hero)[state_MOUNT_ID] = -4;
    Activate(other, hero, 1);
    EXPECT_EQ(V(other, isActive), 1);
    EXPECT_EQ(V(zone, isActive), 0);  // the newly active zone puts the others to rest
    EXPECT_EQ(V(zone, target_BackgroundColourPercent), -1);
}

TEST_F(Weather, LightningIsKeptSwitchedOffOrStartedWithACountdown) {
    struct Case {
        double preset, want;
        bool countdown;
    };
    Val lighting = Create(0, 0, a::oDayNight);
    Val hero = Player(300, 300, 0);
    for (Case c : {Case{-1, 7, false}, Case{0, 0, false}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.preset);
        global[g::weather_Lightning] = 7;
        Of(lighting)[countdown] = -1;
        Val zone = Zone(100, 100);
        Of(zone)[lightning] = c.preset;
        Of(zone)[newTime] = c.countdown ? 5 : -1;
        Activate(zone, hero);
        EXPECT_EQ(G(g::weather_Lightning), c.want);
        if (c.countdown) {
            EXPECT_GE(V(lighting, countdown), 180);
            EXPECT_LE(V(lighting, countdown), 300);
            EXPECT_EQ(V(lighting, newTime), 5);
        } else {
            EXPECT_EQ(V(lighting, countdown), -1);
        }
        frame->Call(fn::instance_destroy, zone);
    }
}

// Stage 24's change from sunset to aurora, once a player touches its zone,
// all but stops the day-night clock: where it eased 0.001 of a day a frame
// toward its target it now eases 0.00001, from the frame of the touch.
TEST_F(Weather, TheAuroraOfStageTwentyFourAllButStopsTheDayNightClock) {
    global[g::room_JustStarted] = 0;
    global[g::frameCount_Room] = 10;
    global[g::pause_All] = 0;
    global[g::dayNight_Time] = 0.2;
    Val clock = Create(0, 0, a::oDayNight);
    Of(clock)[newTime] = 0.6;
    Val zone = Create(100, 100, a::oEvent_s24_SunsetToAurora);
    Of(zone)[sprite_index] = Spr(kBox);
    Val hero = Player(300, 300, 0);
    Of(hero)[isDead] = 0;
    Of(hero)[onGround] = 1;
    Of(hero)[onMovingPlatform] = -4;
    Of(hero)[state_MOUNT_ID] = -4;
    Step(10);
    EXPECT_NEAR(G(g::dayNight_Time), 0.2 + 10 * 0.001, 1e-9);
    EXPECT_EQ(V(zone, isActive), 0);
    Of(hero)[x] = 104;
    Of(hero)[y] = 104;
    Step();
    EXPECT_EQ(V(zone, isActive), 1);
    EXPECT_NEAR(G(g::dayNight_Time), 0.21 + 0.00001, 1e-9);
    Step(100);
    EXPECT_NEAR(G(g::dayNight_Time), 0.21 + 101 * 0.00001, 1e-9);
}

TEST_F(Weather, TheBackgroundColourBlendsOnTheBackLightsTimeAndTellsTheParallax) {
    Val layer = Create(0, 0, a::pParallax);
    Of(layer)[bgUpdate] = 0;
    Val zone = Zone(100, 100);
    Of(zone)[backgroundColour] = 255;  // pure red from black
    Of(zone)[backlightIntensity] = 0.5;
    Of(zone)[speed_BacklightIntensity] = 0.05;
    Activate(zone, Player(300, 300, 0));
    Step();
    // Falling back light: 0.75 * 0.05 / 0.5 = 0.075 of the blend a step.
    EXPECT_NEAR(V(zone, speed_BackgroundColour), 0.075, 1e-12);
    EXPECT_NEAR(V(zone, target_BackgroundColourPercent), 0.075, 1e-12);
    EXPECT_EQ(G(g::weather_BackgroundColour), Real(frame->Call(fn::merge_color, 0, 255, 0.075)));
    EXPECT_NEAR(G(g::weather_BacklightIntensity), 0.95, 1e-12);
    EXPECT_EQ(V(layer, bgUpdate), 1);
    Step(12);
    EXPECT_NEAR(G(g::weather_BacklightIntensity), 0.5, 1e-12);
    EXPECT_NE(G(g::weather_BackgroundColour), 255);
    EXPECT_EQ(V(zone, isActive), 1);  // the colour is still on its way
    // The blend passes 1 by less than a step, and the next step clamps it
    // to the target colour exactly.
    Step(2);
    EXPECT_FALSE(Active(zone));
    EXPECT_EQ(G(g::weather_BackgroundColour), 255);
    // A rising back light runs the blend three times as fast; one that ends
    // at 1 leaves the zone's own speed.
    struct Case {
        double target, want;
    };
    for (Case c : {Case{1.5, 2.25 * 0.005 / 0.5}, Case{1, 0.01}}) {
        global[g::weather_BacklightIntensity] = 1;
        global[g::weather_BackgroundColour] = 0;
        Val z = Zone(100, 100);
        Of(z)[backgroundColour] = 255;
        Of(z)[backlightIntensity] = c.target;
        Activate(z, Player(300, 300, 0));
        Step();
        EXPECT_NEAR(V(z, speed_BackgroundColour), c.want, 1e-12);
        frame->Call(fn::instance_destroy, z);
    }
}

TEST_F(Weather, TheStageManagerTakesTheWindOnceItHasSettled) {
    Val stage = Create(0, 0, a::oStage);
    Of(stage)[base_Wind] = 99;
    Val zone = Zone(100, 100);
    Of(zone)[wind] = 0.2;
    Of(zone)[darkness] = 10;  // still easing once the wind has arrived
    Activate(zone, Player(300, 300, 0));
    Step(2);
    EXPECT_NEAR(G(g::weather_Wind), 0.2, 1e-12);
    EXPECT_EQ(V(stage, base_Wind), 99);  // it arrived in this step, not before it
    Step();
    EXPECT_NEAR(V(stage, base_Wind), 0.2, 1e-12);
}

// ---- the rain ----

TEST_F(Weather, RainAndSnowTurnIntoDropsAndFlakesOnlyWhenWorthDrawing) {
    struct Case {
        const char* name;
        double rain, snow;
        bool drawn;
        int perFrame;
    };
    const Case cases[] = {
        {"light rain alone", 14, 0, false, 0},
        {"heavy rain", 100, 0, true, 4},
        {"light snow alone", 0, 1, false, 0},
        {"snow", 0, 2, true, 1},
    };
    SetView(1000, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        global[g::weather_Rain] = c.rain;
        global[g::weather_Snow] = c.snow;
        Val rain = Rain(-399);
        wave = 0;  // the rain check, the snow check, then the draw check
        WaveSteps(1);
        EXPECT_EQ(V(rain, init), 0);  // nothing is drawn before the draw check has run
        WaveSteps(2);
        EXPECT_EQ(V(rain, draw), c.drawn ? 1 : 0);
        EXPECT_EQ(V(rain, visible), c.drawn ? 1 : 0);
        WaveSteps(3);  // the surface, then the pre-fill
        if (c.drawn) EXPECT_EQ(V(rain, init), 2);
        EXPECT_EQ(IsTrue(frame->Call(fn::surface_exists, Of(rain)[weather_Surface])), c.drawn);
        const int32_t before = Live(rain);
        WaveSteps(1);
        EXPECT_EQ(Live(rain) - before, c.perFrame);
        if (c.drawn) {
            // Where the surface and the system stand relative to the view.
            EXPECT_EQ(V(rain, drawOffset_X), 1000 - 480);
            EXPECT_EQ(V(rain, drawOffset_Y), 400 - 80);
        }
        frame->Call(fn::instance_destroy, rain);
    }
}

TEST_F(Weather, ARainValueOfExactlyOneSlowsTheRainForGood) {
    global[g::weather_Rain] = 1;
    Val rain = Rain(-399);
    WaveSteps(3);
    EXPECT_EQ(V(rain, rainDelay), 20);
    global[g::weather_Rain] = 100;
    WaveSteps(6);
    EXPECT_EQ(V(rain, rainDelay), 20);
    // One emission of four drops every 21 frames.
    const int32_t before = Live(rain);
    WaveSteps(21);
    EXPECT_EQ(Live(rain) - before, 4);
}

TEST_F(Weather, ANegativeSnowValueGivesDarkFlakesAndBecomesItsMagnitude) {
    global[g::weather_Snow] = -1;
    Val front = Rain(-399);
    Val back = Rain(301);
    Step(2);
    EXPECT_EQ(G(g::weather_Snow), 1.5);
    struct Case {
        Val rain;
        double flake, drop;
    };
    for (const Case& c : {Case{front, 5267580, 14395727}, Case{back, 4080735, 11560500}}) {
        const ParticleType* flake = ParticleType_Get(ToInt(Of(c.rain)[weather_Snow1]));
        const ParticleType* drop = ParticleType_Get(ToInt(Of(c.rain)[weather_Rain]));
        ASSERT_NE(flake, nullptr);
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(flake->colour[0], c.flake);
        EXPECT_EQ(drop->colour[0], c.drop);
        EXPECT_EQ(flake->lifeMax, 300);
    }
}

TEST_F(Weather, NothingFallsWhilePausedOrSwitchedOff) {
    global[g::weather_Rain] = 100;
    Val rain = Rain(-399);
    WaveSteps(6);
    const int32_t before = Live(rain);
    global[g::pause_All] = 1;
    WaveSteps(3);
    EXPECT_EQ(Live(rain) - before, 0);
    global[g::pause_All] = 0;
    Of(rain)[noRain] = 1;
    WaveSteps(3);
    EXPECT_EQ(Live(rain) - before, 0);
    // Switched off by the option: the surface goes.
    Of(rain)[noRain] = 0;
    global[g::option_Gameplay_Weather] = 0;
    WaveSteps(1);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(rain)[weather_Surface])));
}

TEST_F(Weather, HeavyRainFallsAndDrawsInItsColourAroundTheView) {
    // Dense enough that a small window of the view is full of drops.
    global[g::modifier_Chaos_RAIN] = 20000;
    SetView(480, 80);  // the surface is drawn at the room's origin
    Val front = Rain(-399);
    Val back = Rain(301);
    WaveSteps(8);
    struct Case {
        Val rain;
        double red;  // the drops' red, 0 to 1
    };
    for (const Case& c : {Case{front, 79.0 / 255}, Case{back, 52.0 / 255}}) {
        const int32_t s = DrawnOn(c.rain, 8, 0, 700, 300);
        int lit = 0;
        double top = 0;
        for (int py = 150; py < 182; ++py) {
            for (int px = 600; px < 632; ++px) {
                const double r = Red(s, px, py);
                if (r > 0.02) ++lit;
                top = std::max(top, r);
            }
        }
        EXPECT_GT(lit, 20);
        EXPECT_NEAR(top, c.red, 0.02);
        Surface_Free(s, true);
    }
}

TEST_F(Weather, HeavySnowFallsAndDrawsAroundTheView) {
    global[g::modifier_Chaos_SNOW] = 2000;
    SetView(480, 80);
    Val snow = Rain(-399);
    WaveSteps(8);
    EXPECT_GT(Live(snow), 1000);
    const int32_t s = DrawnOn(snow, 8, 0, 700, 300);
    int lit = 0;
    for (int py = 150; py < 182; ++py) {
        for (int px = 600; px < 632; ++px) {
            Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), px, py);
            lit += (uint32_t(ToReal(v)) & 0xFFFFFF) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
    Surface_Free(s, true);
}

}  // namespace
