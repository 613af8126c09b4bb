// The background layers and the light of a stage: a layer's set-up from its
// name and its scroll wrap, the parallax batcher's scrolling, trophy frames
// and depth ordering, the background objects, the day-and-night object's time,
// colours, flashes and lights, and the lighting and fog drawing on the
// headless device (pixels read back).
#include <cmath>
#include <set>
#include <string>

#include "runner/run/Window.h"
#include "tests/game/StageDraw.h"

KWL_BUILTIN(shader_current);
KWL_BUILTIN(surface_create);
KWL_BUILTIN(surface_free);

namespace {

// Event kinds and subtypes as object records number them.
constexpr int kAlarm = 2, kStep = 3, kOther = 7, kDraw = 8;
constexpr int kEndStep = 2, kRoomEnd = 5, kAnimationEnd = 7, kDrawGui = 64;

// The red (0 to 1) of the top-left texel of a placeholder sprite: its border.
// A sheet stretched over the whole screen shows that texel everywhere.
double CornerRed(int32_t sprite) { return game::PlaceholderImage(sprite, 0, 16, 16)[0] / 255.0; }

class Parallax : public StageDraw {
protected:
    // The screen transition only as an instance that exists: its own events
    // need a transition set up.
    game::PackageOptions Options() override {
        game::PackageOptions options = StageDraw::Options();
        for (const char* routine :
             {"kwl_Object_oGUI_ScreenTransition_Create_0", "kwl_Object_oGUI_ScreenTransition_Step_0",
              "kwl_Object_oGUI_ScreenTransition_Step_1", "kwl_Object_oGUI_ScreenTransition_Step_2",
              "kwl_Object_oGUI_ScreenTransition_Draw_64", "kwl_Object_oGUI_ScreenTransition_Other_4",
              "kwl_Object_oGUI_ScreenTransition_Other_5", "kwl_Object_oGUI_ScreenTransition_Destroy_0"}) {
            options.standIns[routine] = "";
        }
        return options;
    }
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 100;
        global[g::pause_All] = 0;
        global[g::timer_Wave_5] = 1;
        global[g::weather_Darkness] = 0;
        global[g::weather_Lightning] = 0;
        global[g::modifier_Chaos_LIGHTNING] = 0;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::dayNight_Time] = 0;
        // The room's tutorial ghosts and turtle are of the in-view family,
        // which the darkness lights as sources of their own; the cases count
        // only the lights they place.
        for (auto member : frame->With(Obj(a::kInViewFamily))) frame->Call(fn::instance_destroy);
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // A plain layer that reads its name rules from `name`, set up at once.
    Val Layer(const kwl::Str& name) {
        Val l = Create(0, 0, a::pParallax);
        Of(l)[bgParallaxMatch] = name;
        return l;
    }
    Val Batcher() { return Create(0, 0, a::oInstanceBatcher_Parallax); }
    // The day-and-night object, with no lightning about to start.
    Val DayNight() {
        Val d = Create(0, 0, a::oDayNight);
        Of(d)[countdown] = 1000;
        return d;
    }
    double Time() { return G(g::dayNight_Time); }
};

// ---- the layer's set-up ----

TEST_F(Parallax, TheSetUpReadsClassAndLightFromTheName) {
    struct Case {
        const kwl::Str& name;
        double depth, backlight, alpha;
    };
    const Case cases[] = {
        {"oBackground_4_Factory_Prototype"_s, 4, 1 - (0.9 - 0.4), 1},
        {"oBackground_6_Sunset"_s, 6, 1, 1},
        {"oBackground_1_Hills"_s, 1, 1 - (0.9 - 0.7), 1},
        {"oBackground_2_Skyline_1"_s, 2, 1 - (0.9 - 0.6), 1.2 - (0.9 - 0.6)},
        {"oBackground_0_Skyline"_s, 0, 1, 2.2},
        {"oBackground_5_Aurora"_s, 5, 1, 1},
        {"oBackground_7_Hills"_s, 7, 1, 1},
        // The class is the piece's number rounded, halves to the even class.
        {"oBackground_4.5_Hills"_s, 4, 1 - (0.9 - 0.4), 1},
        {"oBackground_5.5_Hills"_s, 6, 1 - (0.9 - 0.2), 1},
        {"oBackground_2.4_Skyline"_s, 2, 1 - (0.9 - 0.6), 1.2 - (0.9 - 0.6)},
        {"oBackground_-1_Hills"_s, -1, 1, 1},
        // Names that cannot be read: unplaced and fully lit.
        {"oBackground_4.5.1_Hills"_s, -1, 1, 1},
        {"oBackground_._Hills"_s, -1, 1, 1},
        {"oBackgroundHills"_s, -1, 1, 1},
        {"oBackground_far_Hills"_s, -1, 1, 1},
        {"oBackground_3"_s, -1, 1, 1},
    };
    for (const Case& c : cases) {
        Val l = Layer(c.name);
        Perform(l, kAlarm, 0);
        SCOPED_TRACE(std::string(Value_GetText(c.name.get())));
        EXPECT_EQ(V(l, bgParallaxDepth), c.depth);
        EXPECT_NEAR(V(l, bgBacklight), c.backlight, 1e-12);
        EXPECT_NEAR(V(l, image_alpha), c.alpha, 1e-6);  // kept in single precision
        EXPECT_EQ(V(l, bgUpdate), 1);
    }
}

TEST_F(Parallax, PresetValuesOutlastTheSetUp) {
    // A preset light level: piece 2 is never read, so a two-piece name works.
    Val lit = Layer("oBackground_3"_s);
    Of(lit)[bgBacklight] = 0.5;
    // A preset class keeps it; the light still comes from the kind word.
    Val classed = Layer("oBackground_5_Hills"_s);
    Of(classed)[bgParallaxDepth] = 3;
    // Exempt from the name rules: nothing is read.
    Val exempt = Layer("no rules here"_s);
    Of(exempt)[bgParallaxDepth] = 9999;
    for (const Val& l : {lit, classed, exempt}) Perform(l, kAlarm, 0);
    EXPECT_EQ(V(lit, bgParallaxDepth), 3);
    EXPECT_EQ(V(lit, bgBacklight), 0.5);
    EXPECT_EQ(V(classed, bgParallaxDepth), 3);
    EXPECT_NEAR(V(classed, bgBacklight), 1 - (0.9 - 0.5), 1e-12);
    EXPECT_EQ(V(exempt, bgParallaxDepth), 9999);
    EXPECT_EQ(V(exempt, bgBacklight), -1);
    // A layer's own object name is read when nothing else is given: the
    // named children of the layer parent.
    Val stars = Create(0, 0, a::oBackground_4_Stars_1);
    Val factory = Create(0, 0, a::oBackground_4_Factory_Prototype);
    Perform(stars, kAlarm, 0);
    Perform(factory, kAlarm, 0);
    EXPECT_EQ(V(stars, bgParallaxDepth), 4);
    EXPECT_EQ(V(stars, bgBacklight), 1);
    EXPECT_EQ(V(factory, bgParallaxDepth), 4);
    EXPECT_NEAR(V(factory, bgBacklight), 0.5, 1e-12);
}

TEST_F(Parallax, LayersSetThemselvesUpOverStaggeredFrames) {
    Val l = Layer("oBackground_4_Hills"_s);
    const double wait = ToReal(Of(l)[names::alarm][0]);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 13);
    Step(int(wait) - 1);
    EXPECT_EQ(V(l, bgParallaxDepth), -1);
    Step();
    EXPECT_EQ(V(l, bgParallaxDepth), 4);
}

TEST_F(Parallax, ScrollSettingsFollowSpeedsSpriteAndAngle) {
    // The wide trapdoor sprite: 32 x 16, no nine-slice borders.
    Val l = Layer("oBackground_4_Hills"_s);
    Of(l)[sprite_index] = Spr(a::sTrapdoor_Bump);
    Of(l)[scrollSpeedX] = -2;
    Of(l)[scrollSpeedY] = 0;
    Of(l)[isAnimated] = 0;
    Of(l)[image_speed] = 1;
    Perform(l, kAlarm, 0);
    EXPECT_EQ(V(l, scroll), 2);
    EXPECT_EQ(V(l, signScrollX), -1);
    EXPECT_EQ(V(l, signScrollY), 0);
    EXPECT_EQ(V(l, scrollDistanceX), 32);
    EXPECT_EQ(V(l, scrollDistanceY), 16);
    EXPECT_EQ(V(l, image_speed), 0);
    // Quarter turns swap the axes; a layer moved by others never scrolls.
    for (double angle : {90.0, -90.0, 270.0}) {
        Of(l)[image_angle] = angle;
        frame->CallMethod(Of(l)[update_Scroll]);
        EXPECT_EQ(V(l, scrollDistanceX), 16) << angle;
        EXPECT_EQ(V(l, scrollDistanceY), 32) << angle;
    }
    Of(l)[customScroll] = 1;
    frame->CallMethod(Of(l)[update_Scroll]);
    EXPECT_EQ(V(l, scroll), 0);
    // A layer without a sprite: no wrap distances, and no failed read.
    Of(l)[sprite_index] = -1;
    frame->CallMethod(Of(l)[update_Scroll]);
    EXPECT_EQ(V(l, scrollDistanceX), 0);
    EXPECT_EQ(V(l, scrollDistanceY), 0);
}

TEST_F(Parallax, TheDrawShadesClassedLayersAndSilhouettes) {
    global[g::layer_Background_Near] = -1000;
    Val plain = Layer("oBackground_0_Hills"_s);  // class 0: drawn plainly
    Val shaded = Layer("oBackground_4_Hills"_s);
    for (const Val& l : {plain, shaded}) {
        Perform(l, kAlarm, 0);
        Of(l)[drawOffset_X] = 4;
        Of(l)[drawOffset_Y] = 4;
        Of(l)[backlight] = 0.25;
    }
    // In front of the near background a shaded layer only sets the fog
    // strength on the shader in use: the fog bracket's.
    Val fog = Create(0, 0, a::oFogShader_Start);
    const int32_t s = Surface_Create(32, 32, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    Draw_ClearAlpha(0, 0);
    Perform(fog, kDraw, 0);
    Perform(shaded, kDraw, 0);
    EXPECT_EQ(Real(frame->Call(shader_current)), a::kShaderFog);
    frame->Call(fn::shader_reset);
    // Behind it the layer sets and resets the fog shader itself.
    global[g::layer_Background_Near] = 1000;
    Perform(shaded, kDraw, 0);
    EXPECT_EQ(Real(frame->Call(shader_current)), -1);
    Perform(plain, kDraw, 0);
    EXPECT_TRUE(Surface_ResetTarget());
    // The sprite is drawn at the draw offsets.
    EXPECT_NEAR(Red(s, 4 + 8, 4 + 8), FillRed(a::sGround), 1.0 / 255);
    EXPECT_EQ(Red(s, 2, 2), 0);
}

// ---- the batcher ----

TEST_F(Parallax, TheBatcherScrollsAndWrapsLayers) {
    Val batcher = Batcher();
    Val right = Layer("oBackground_4_Hills"_s);
    Val left = Layer("oBackground_4_Hills"_s);
    Val held = Layer("oBackground_4_Hills"_s);
    for (const Val& l : {right, left, held}) {
        Of(l)[scroll] = 1;
        Of(l)[scrollDistanceX] = 320;
        Of(l)[scrollDistanceY] = 0;
        Of(l)[signScrollY] = 0;
        Of(l)[names::alarm][0] = -1;
    }
    Of(right)[scrollSpeedX] = 1;
    Of(right)[signScrollX] = 1;
    Of(right)[scrollX] = 318;
    Of(left)[scrollSpeedX] = -1;
    Of(left)[signScrollX] = -1;
    Of(left)[scrollX] = -318;
    Of(held)[scroll] = 0;  // moved by another object
    Of(held)[scrollSpeedX] = 5;
    Step();
    EXPECT_EQ(V(right, scrollX), 319);
    EXPECT_EQ(V(left, scrollX), -319);
    Step();
    EXPECT_EQ(V(right, scrollX), 0);
    EXPECT_EQ(V(left, scrollX), 0);
    EXPECT_EQ(V(held, scrollX), 0);
    // Paused: nothing moves.
    global[g::pause_All] = 1;
    Step(3);
    EXPECT_EQ(V(right, scrollX), 0);
    // A scroll more than a distance past the wrap takes one wrap a frame, and
    // a second one on the fifth-frame pass.
    global[g::pause_All] = 0;
    Of(right)[scrollSpeedX] = 0;
    Of(right)[scrollX] = 700;
    Step();
    EXPECT_EQ(V(right, scrollX), 380);
    Of(right)[scrollX] = 700;
    global[g::timer_Wave_5] = 4;
    Step();
    EXPECT_EQ(V(right, scrollX), 60);
    Perform(batcher, kAlarm, 0);  // the depth ordering has nothing to order here
}

TEST_F(Parallax, TheBatcherStepsTrophyFramesAndOrdersDepthsByHeight) {
    Val trophy = Create(0, 0, a::pBackground_3_Helper);
    Of(trophy)[trophyFrames] = 5;
    Of(trophy)[trophyFrameRate] = 0.5;
    Of(trophy)[trophyFrame] = 0;
    Val other = Create(0, 0, a::kTrophyBackground);
    Of(other)[trophyFrames] = 1;
    Of(other)[trophyFrameRate] = 1;
    Of(other)[trophyFrame] = 0;
    const double h = Real(Of(trophy)[room_height]);
    Val third = Create(0, h / 3, a::kHeightOrderedBackground);
    Val top = Create(0, 0, a::kHeightOrderedBackground);
    Val bottom = Create(0, h, a::kHeightOrderedBackground);
    for (const Val& b : {third, top, bottom}) Of(b)[depth] = 100;
    frame->Call(fn::instance_deactivate_object, bottom);
    Batcher();
    std::vector<double> seen;
    for (int i = 0; i < 11; ++i) {
        Step();
        seen.push_back(V(trophy, trophyFrame));
    }
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 0}));
    EXPECT_EQ(V(other, trophyFrame), 1);  // 1, 0, 1, ... past its single frame
    // Five frames after creation: 29 added at a third of the room's height,
    // none at the top, 90 at the bottom (activated first).
    EXPECT_EQ(V(third, depth), 129);
    EXPECT_EQ(V(top, depth), 100);
    EXPECT_EQ(V(bottom, depth), 190);
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(trophy, trophyFrame), seen.back());
}

// ---- background objects ----

TEST_F(Parallax, BackgroundObjectsAddTheirOwnSettings) {
    global[g::array_StageClears][66] = 2;
    Val factory = Create(0, 0, a::oBackground_4_Factory_Prototype);
    global[g::array_StageClears][66] = 0;
    Val notYet = Create(0, 0, a::oBackground_4_Factory_Prototype);
    Step();
    EXPECT_EQ(V(factory, image_index), 1);
    EXPECT_EQ(V(notYet, image_index), 0);

    frame->Call(fn::layer_create, 0, "Collision"_s);
    Val tornado = Create(40, 50, a::oBackground_5_Tornado_1);
    EXPECT_EQ(V(tornado, bgBacklight), 0.8);
    Val zoneL = Of(tornado)[weatherL];
    Val zoneR = Of(tornado)[weatherR];
    EXPECT_EQ(V(zoneL, wind), -50);
    EXPECT_EQ(V(zoneR, wind), 50);
    const double w = Real(Of(tornado)[room_width]), h = Real(Of(tornado)[room_height]);
    EXPECT_EQ(V(zoneL, image_xscale), w / 40);
    EXPECT_EQ(V(zoneR, image_yscale), h / 10 + 10);
    EXPECT_EQ(V(Create(0, 0, a::oBackground_5_Tornado_2), bgBacklight), 0.8);

    for (int32_t drifter : {a::oBackground_2_Overworld7, a::oBackground_4_Raybow}) {
        Val d = Create(100, 0, drifter);
        EXPECT_EQ(V(d, customScroll), 1);
        EXPECT_GE(V(d, sinOffset), 101);
        EXPECT_LE(V(d, sinOffset), 700);
        EXPECT_GE(V(d, sinHeight), 25);
        EXPECT_LE(V(d, sinHeight), 32);
        const double speed = V(d, speed_H);
        EXPECT_TRUE(std::fabs(speed - 0.3) < 1e-9 || std::fabs(speed - 0.4) < 1e-9 || std::fabs(speed - 0.5) < 1e-9);
    }
    // The stand-in's stage room is none of the three the sunset knows.
    EXPECT_EQ(V(Create(0, 0, a::oBackground_6_Sunset), travelDistance), 150);

    Val still = Create(0, 0, a::oBackground_2_IceCave_1_Static);
    Of(still)[image_index] = 3;
    Step();
    EXPECT_EQ(V(still, image_index), 0);
    Val impact = Create(0, 0, a::oBackground_4_MountainImpact);
    Of(impact)[sprite_index] = Spr(a::sTrapdoor_Bump);
    Perform(impact, kOther, kAnimationEnd);
    EXPECT_EQ(V(impact, image_index), 4);
}

TEST_F(Parallax, ThePipShipPicksAnEffectAtEachLoopEnd) {
    Val ship = Create(0, 0, a::oBackground_4_PipShip);
    Of(ship)[image_xscale] = -1;
    std::set<double> kinds;
    for (int i = 0; i < 200; ++i) {
        Perform(ship, kOther, kAnimationEnd);
        const double kind = V(ship, drawEffect), offset = V(ship, effectOffset_X);
        kinds.insert(kind);
        if (kind == 1) EXPECT_EQ(offset, -15);
        if (kind == 2) EXPECT_TRUE(offset == 0 || offset == 10 || offset == -10) << offset;
    }
    EXPECT_EQ(kinds, (std::set<double>{0, 1, 2}));
    // Behind the ship, offset by the effect, drawn with the layer's fog strength.
    Of(ship)[drawEffect] = 1;
    Of(ship)[effectOffset_X] = 20;
    Of(ship)[drawOffset_X] = 0;
    Of(ship)[drawOffset_Y] = 0;
    Of(ship)[image_xscale] = 1;
    Of(ship)[backlight] = 1;
    Of(ship)[sprite_index] = Spr(a::sGround);
    const int32_t s = DrawnOn(ship, kDraw, 0, 48, 24);
    EXPECT_NEAR(Red(s, 28, 8), FillRed(a::kSpritePipShipEffect), 1.0 / 255);
    EXPECT_NEAR(Red(s, 8, 8), FillRed(a::sGround), 1.0 / 255);
}

// ---- day and night ----

TEST_F(Parallax, TheTimeEasesTowardItsTargetAndHolds) {
    Val d = DayNight();
    global[g::dayNight_Time] = 0.2;
    Of(d)[newTime] = 0.5;
    Step();
    EXPECT_NEAR(Time(), 0.201, 1e-9);
    Step(288);
    EXPECT_NEAR(Time(), 0.489, 1e-9);
    Step();
    EXPECT_NEAR(Time(), 0.49, 1e-9);  // now within ten steps of the target
    Step();
    EXPECT_EQ(Time(), 0.5);
    Step(5);
    EXPECT_EQ(Time(), 0.5);
    // No target: the time holds still.
    Of(d)[newTime] = -1;
    Step(5);
    EXPECT_EQ(Time(), 0.5);
    // Paused stages hold the time.
    Of(d)[newTime] = 0.7;
    global[g::pause_All] = 1;
    global[g::stageType] = 1;
    Step(5);
    EXPECT_EQ(Time(), 0.5);
}

TEST_F(Parallax, ARoomStartAdoptsTheTimesItsCreationCodeSets) {
    // Only a time: the first frame starts there and holds.
    Val d = DayNight();
    Of(d)[timeOfDay] = 15.0 / 34;
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_NEAR(Time(), 15.0 / 34, 1e-12);
    EXPECT_NEAR(V(d, newTime), 15.0 / 34, 1e-12);
    frame->Call(fn::instance_destroy, d);
    // Only a target: the first frame eases from the carried-over time, the
    // next opening frame jumps to the target.
    global[g::dayNight_Time] = 0;
    Val e = DayNight();
    Of(e)[newTime] = 9.0 / 34;
    global[g::frameCount_Room] = 0;
    Step();
    EXPECT_NEAR(Time(), 0.001, 1e-12);
    global[g::frameCount_Room] = 1;
    Step();
    EXPECT_NEAR(Time(), 9.0 / 34, 1e-12);
}

TEST_F(Parallax, TheColourMixFollowsTheKeyTable) {
    Val d = DayNight();
    struct Case {
        double time;
        double previous, next;
        double red, contrast, popS;
    };
    const Case cases[] = {
        // Exactly on key 17: a thousandth of the way toward key 18.
        {0.5, 17, 18, (200 + (255 - 200) * 0.001) / 255, 1.25 + 0.1 * 0.001, 1 + (0.15 - 1) * 0.001},
        // Halfway between keys 1 and 2.
        {1.5 / 34, 1, 2, (140 + 110) / 2.0 / 255, 1.65, 1.2 + (1.5 - 1.2) * 0.001},
        // The end of the day: keys 33 and 0, all the way to key 0.
        {1, 33, 0, 1, 1, 0.15 + (0 - 0.15) * 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        global[g::dayNight_Time] = c.time;
        Of(d)[newTime] = c.time;
        Step();
        EXPECT_EQ(V(d, key_previous), c.previous);
        EXPECT_EQ(V(d, key_next), c.next);
        Val mix = Of(d)[color_mix];
        Val shading = Of(d)[con_sat_brt_mix];
        EXPECT_NEAR(Real(mix[0]), c.red, 1e-9);
        EXPECT_NEAR(Real(shading[0]), c.contrast, 1e-9);
        EXPECT_NEAR(Real(shading[3]), c.popS, 1e-9);
        EXPECT_EQ(V(d, visible), 1);
    }
}

TEST_F(Parallax, LightningFlashesDipTheTime) {
    Val d = DayNight();
    global[g::dayNight_Time] = 0.5;
    global[g::weather_Lightning] = 2;
    Of(d)[countdown] = 0;
    Step();
    // The flash started and the end step already counted it down once.
    EXPECT_EQ(V(d, isFlashing), 29);
    EXPECT_EQ(V(d, countdown), 300);
    EXPECT_EQ(V(d, lightning), 1);
    EXPECT_EQ(V(d, ii), 0);
    EXPECT_EQ(V(d, drawCutOut), 1);
    Step(15);
    EXPECT_LT(Time(), 0.5 - 0.01);
    EXPECT_GT(V(d, drawAlpha), 0);
    // Low in the day the dip stops at half a key interval.
    global[g::dayNight_Time] = 0.02;
    Of(d)[isFlashing] = 14;
    Step();
    EXPECT_NEAR(Time(), 1.0 / 68, 1e-12);

    // Flashes off: no flash, no lightning, the countdown frozen.
    Val e = DayNight();
    global[g::option_Gameplay_Flashes] = 0;
    Of(e)[countdown] = 0;
    Step();
    EXPECT_EQ(V(e, isFlashing), 0);
    EXPECT_EQ(V(e, lightning), 0);
    EXPECT_EQ(V(e, drawAlpha), 0);
    EXPECT_EQ(V(e, countdown), 0);
    // A screen transition holds the flash back.
    global[g::option_Gameplay_Flashes] = 1;
    Create(0, 0, a::oGUI_ScreenTransition);
    Step();
    EXPECT_EQ(V(e, isFlashing), 0);
}

TEST_F(Parallax, DarkWeatherListsTheLightsInView) {
    Val d = DayNight();
    SetView(100, 40);
    global[g::weather_Darkness] = 50;
    global[g::stageNumber] = 1;
    Of(d)[enableSpotlight] = 1;
    Val p = Player(150, 100, 0);
    Of(p)[drawSpotlight] = 1;
    Val unlit = Player(180, 100, 1);
    Of(unlit)[drawSpotlight] = 0;
    Val spout = Create(200, 60, a::oWaterSpout);
    Step();
    EXPECT_EQ(V(d, drawSpotlight), 1);
    EXPECT_NEAR(V(d, darkness), 0.5, 1e-12);
    EXPECT_NEAR(V(d, shDarkness), 0.5, 1e-12);
    ASSERT_EQ(V(d, aLength), 2);
    Val rows = Of(d)[spotlight];
    EXPECT_EQ(Real(rows[0][0]), 50);
    EXPECT_EQ(Real(rows[0][1]), 50);
    EXPECT_EQ(Real(rows[0][2]), a::kSpriteLightSmall);
    EXPECT_EQ(Real(rows[1][0]), 100);
    EXPECT_EQ(Real(rows[1][1]), 30);
    // Riding the light mount gives the mounted lights (the first player the
    // search meets decides).
    Of(p)[state_MOUNT_ID] = Obj(a::kZader);
    Of(unlit)[state_MOUNT_ID] = Obj(a::kZader);
    Step();
    EXPECT_EQ(Real(Of(d)[spotlight][0][2]), a::kSpriteLightSmallMounted);
    // A new light setting waits for the darkness to lift.
    Of(d)[newSpotlight] = 0;
    Step();
    EXPECT_EQ(V(d, enableSpotlight), 1);
    global[g::weather_Darkness] = 0;
    Step();
    EXPECT_EQ(V(d, enableSpotlight), 0);
    EXPECT_EQ(V(d, drawSpotlight), 0);
    frame->Call(fn::instance_destroy, spout);
}

TEST_F(Parallax, TheRoomEndKeepsTheTimeOnlyForBonusRooms) {
    Val d = DayNight();
    Step();
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(d)[lighting])));
    global[g::weather_Lightning] = 1;
    global[g::dayNight_Time] = 0.4;
    global[g::isBonus] = 1;
    Perform(d, kOther, kRoomEnd);
    EXPECT_EQ(Time(), 0.4);
    EXPECT_EQ(G(g::weather_Lightning), 0);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(d)[lighting])));
    global[g::isBonus] = 0;
    Perform(d, kOther, kRoomEnd);
    EXPECT_EQ(Time(), 0);
}

// ---- lighting and fog drawing ----

class LightingDraw : public Parallax {
protected:
    void SetUp() override {
        Parallax::SetUp();
        if (HasFatalFailure()) return;
        app = Surface_Create(64, 64, -1, SURFACE_RGBA8UNORM);
        gui = Surface_Create(64, 64, -1, SURFACE_RGBA8UNORM);
        d = DayNight();
        m_savedApp = g_AppSurface.id;
        g_AppSurface.id = app;
        // One GUI unit a pixel both ways.
        global[g::scale_Application] = 1;
        Of(d)[appScale] = 1;
    }
    // The application surface filled white, then the GUI draw onto a cleared GUI.
    void DrawGui() {
        ASSERT_TRUE(Surface_SetTarget(app, -1));
        Draw_ClearAlpha(0xFFFFFF, 1);
        ASSERT_TRUE(Surface_ResetTarget());
        ASSERT_TRUE(Surface_SetTarget(gui, -1));
        Draw_ClearAlpha(0xFFFFFF, 1);
        Perform(d, kDraw, kDrawGui);
        ASSERT_TRUE(Surface_ResetTarget());
    }
    void TearDown() override {
        g_AppSurface.id = m_savedApp;
        Parallax::TearDown();
    }
    // Alpha (0 to 1) of an RGBA8 surface pixel.
    double Alpha(int32_t surface, int x, int y) {
        Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), x, y);
        return double(uint32_t(ToReal(v)) >> 24) / 255;
    }
    int32_t app = -1, gui = -1, m_savedApp = kNoSurface;
    Val d;
};

TEST_F(LightingDraw, DarkWeatherDarkensTheApplicationSurface) {
    global[g::weather_Darkness] = 100;
    Of(d)[enableSpotlight] = 0;
    // Lights on: the darkness shows a light where the list puts one.
    Step();
    Of(d)[drawSpotlight] = 0;  // no lights listed: uniform darkness
    Of(d)[drawCutOut] = 1;
    DrawGui();
    // The darkness sheet (full strength) multiplied the white surface by one
    // less the sheet's colour, and its alpha by one less the sheet's alpha.
    const double sheet = CornerRed(a::kSpriteDarknessSheet);
    EXPECT_NEAR(Red(app, 32, 32), 1 - sheet, 2.0 / 255);
    EXPECT_EQ(Alpha(app, 32, 32), 0);
    // The grading drew it over the white GUI as it is (the stand-in grading
    // shows the texture whatever the colour 0 it is drawn in): fully see-through.
    EXPECT_EQ(Red(gui, 32, 32), 1);
    // Half the darkness: half the sheet.
    global[g::weather_Darkness] = 50;
    Step();
    Of(d)[drawCutOut] = 1;
    Of(d)[drawSpotlight] = 0;
    DrawGui();
    EXPECT_NEAR(Red(app, 32, 32), 1 - sheet * 0.5, 2.0 / 255);
    EXPECT_NEAR(Alpha(app, 32, 32), 0.75, 2.0 / 255);
    // Drawn over the white GUI at the surface's own alpha.
    const double graded = (1 - sheet * 0.5) * 0.75 + 0.25;
    EXPECT_NEAR(Red(gui, 32, 32), graded, 3.0 / 255);
    EXPECT_NEAR(Red(gui, 2, 2), graded, 3.0 / 255);
}

TEST_F(LightingDraw, ALightIsDrawnIntoTheDarkness) {
    global[g::weather_Darkness] = 100;
    Of(d)[enableSpotlight] = 1;
    SetView(0, 0);
    Val p = Player(20, 30, 0);
    Of(p)[drawSpotlight] = 1;
    Step();
    ASSERT_EQ(V(d, aLength), 1);
    DrawGui();
    // The light sprite (top-left at 20, 20) replaces the sheet there.
    const double sheet = CornerRed(a::kSpriteDarknessSheet);
    const double light = FillRed(a::kSpriteLightSmall);
    EXPECT_NEAR(Red(app, 28, 28), 1 - light, 2.0 / 255);
    EXPECT_NEAR(Red(app, 50, 50), 1 - sheet, 2.0 / 255);
}

TEST_F(LightingDraw, AFlashClearsTheLightingAndLaysTheSheetOver) {
    global[g::weather_Darkness] = 100;
    global[g::weather_Lightning] = 1;
    Of(d)[countdown] = 0;
    Of(d)[enableSpotlight] = 0;
    Step();
    ASSERT_EQ(V(d, isFlashing), 29);
    Of(d)[drawAlpha] = 0.5;
    DrawGui();
    // The lighting surface was only cleared: the application surface stays white.
    EXPECT_NEAR(Red(app, 32, 32), 1, 2.0 / 255);
    // The overlay: the sheet at half alpha over the graded (white) picture,
    // in the flash's tint, the fog shader laying its colour whole at
    // intensity 1.
    EXPECT_NEAR(Red(gui, 32, 32), V(d, cR) * 0.5 + 0.5, 2.0 / 255);
    EXPECT_EQ(Real(frame->Call(shader_current)), -1);
}

TEST_F(LightingDraw, AMissingLightingSurfaceSkipsTheWholeDraw) {
    Step();
    frame->Call(surface_free, Of(d)[lighting]);
    DrawGui();
    EXPECT_EQ(Red(app, 32, 32), 1);
    EXPECT_EQ(Red(gui, 32, 32), 1);
    // The next end step makes it again.
    Step();
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(d)[lighting])));
}

TEST_F(Parallax, FogBracketsSetAndResetTheFogShader) {
    global[g::weather_BackgroundColour] = 0x0000FF;  // red
    Val start = Create(0, 0, a::oFogShader_Start);
    Val end = Create(0, 0, a::oFogShader_End);
    EXPECT_EQ(V(start, cR), 1);
    EXPECT_EQ(V(start, cB), 0);
    // The tint follows the weather every second frame.
    global[g::weather_BackgroundColour] = 0xFF0000;  // blue
    global[g::timer_Wave_2] = 2;
    Perform(start, kStep, kEndStep);
    EXPECT_EQ(V(start, cB), 0);
    global[g::timer_Wave_2] = 1;
    Perform(start, kStep, kEndStep);
    EXPECT_EQ(V(start, cB), 1);
    const int32_t s = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    Perform(start, kDraw, 0);
    EXPECT_EQ(Real(frame->Call(shader_current)), a::kShaderFog);
    Perform(end, kDraw, 0);
    EXPECT_EQ(Real(frame->Call(shader_current)), -1);
    EXPECT_TRUE(Surface_ResetTarget());
}

}  // namespace
