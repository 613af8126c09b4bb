// Scenery: dandelion stems, flowers and seeds with the object batcher's
// dandelion pass, and the drawing test object (pixels read back).
#include <cmath>

#include "tests/game/StageDraw.h"

namespace {

constexpr int kOther = 7, kDraw = 8, kAnimationEnd = 7;

class Scenery : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::weather_Wind] = 0;
        global[g::modifier_Chaos_WIND] = 0;
        global[g::option_Gameplay_Particles] = 1;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
};

TEST_F(Scenery, SeedsDriftWithTheChaosWindOrElseTheRoomsWind) {
    struct Case {
        double chaos, weather, low, high;
    };
    const Case cases[] = {
        {0, 0, -0.125, 0.125},
        {0, 40, (40 - 5) * 0.025, (40 + 5) * 0.025},
        {-20, 40, (-20 - 5) * 0.025, (-20 + 5) * 0.025},
    };
    for (const Case& c : cases) {
        global[g::modifier_Chaos_WIND] = c.chaos;
        global[g::weather_Wind] = c.weather;
        for (int i = 0; i < 20; ++i) {
            Val seed = Create(0, 0, a::oDandelion_Fluff);
            EXPECT_GE(V(seed, windDir), c.low - 1e-9) << c.chaos << " " << c.weather;
            EXPECT_LE(V(seed, windDir), c.high + 1e-9) << c.chaos << " " << c.weather;
            const double rise = V(seed, speed_V);
            EXPECT_GE(rise, -0.5 - 1e-9);
            EXPECT_LE(rise, -0.1 + 1e-9);
            EXPECT_NEAR(rise * 10, std::round(rise * 10), 1e-9);
            const double frame = V(seed, image_index);
            EXPECT_TRUE(frame >= 0 && frame <= 4 && frame == std::floor(frame)) << frame;
        }
    }
}

TEST_F(Scenery, AStemShedsSeedsThatRiseSinkAndFade) {
    Val stem = Create(40, 100, a::oDandelion_Stem);
    EXPECT_EQ(V(stem, speed_V), 0);
    ASSERT_EQ(Count(a::kDandelionShedder), 1);
    Val shedder = frame->Call(fn::instance_find, Obj(a::kDandelionShedder), 0);
    EXPECT_EQ(V(shedder, depth), V(stem, depth) - 10);
    Step();
    // The shedder sank a pixel and shed three seeds around and above it.
    EXPECT_EQ(V(shedder, y), 101);
    EXPECT_EQ(Count(a::oDandelion_Fluff), 3);
    for (auto seed : frame->With(Obj(a::oDandelion_Fluff))) {
        EXPECT_GE(Real(frame->self[x]), 30);
        EXPECT_LE(Real(frame->self[x]), 50);
    }
    // Particles off: nothing more is shed, and the shedder still sinks.
    global[g::option_Gameplay_Particles] = 0;
    for (auto seed : frame->With(Obj(a::oDandelion_Fluff))) frame->Call(fn::instance_destroy);
    Step();
    EXPECT_EQ(V(shedder, y), 102);
    EXPECT_EQ(Count(a::oDandelion_Fluff), 0);

    // One seed starting at -0.5 with no drift: it rises for 50 frames...
    frame->Call(fn::instance_destroy, shedder);
    Val seed = Create(10, 200, a::oDandelion_Fluff);
    Of(seed)[speed_V] = -0.5;
    Of(seed)[windDir] = 0;
    Step(50);
    EXPECT_NEAR(V(seed, speed_V), 0, 1e-9);
    EXPECT_NEAR(V(seed, y), 200 - 12.75, 1e-6);
    // ...sinks until it falls faster than a pixel a frame, then fades and
    // shrinks with its alpha, and goes when the alpha is spent.
    Step(100);
    EXPECT_EQ(V(seed, image_alpha), 1);
    Step();
    EXPECT_NEAR(V(seed, image_alpha), 0.9, 1e-6);
    EXPECT_NEAR(V(seed, image_xscale), 1.8, 1e-6);
    Step(8);
    EXPECT_TRUE(Active(seed));
    Step();
    EXPECT_FALSE(Active(seed));
}

TEST_F(Scenery, AFlowerGoesAtItsAnimationEnd) {
    Val flower = Create(0, 0, a::oDandelion);
    Perform(flower, kOther, kAnimationEnd);
    EXPECT_FALSE(Active(flower));
}

TEST_F(Scenery, TheDrawingTestObjectDrawsNothing) {
    Val probe = Create(4, 4, a::oDrawTest);
    EXPECT_EQ(V(probe, testX), 0);
    EXPECT_EQ(V(probe, testY), 0);
    Of(probe)[sprite_index] = Spr(a::sGround);
    const int32_t s = DrawnOn(probe, kDraw, 0, 24, 24);
    EXPECT_EQ(Red(s, 10, 10), 0);
}

}  // namespace
