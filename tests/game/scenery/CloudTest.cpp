// Clouds: the puff's growth and breathing and its white circle (pixels read
// back); the horizontal strips' stretching, fog opacity, drift and snap-back.
#include <algorithm>
#include <cmath>

#include "tests/game/StageDraw.h"

namespace {

class Cloud : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::weather_Wind] = 0;
        global[g::modifier_Chaos_WIND] = 0;
        global[g::weather_Fog] = 100;
        global[g::stageType] = 1;
        global[g::layer_Player] = 0;
        global[g::layer_Objects] = 0;
    }
    Val Puff(double scale) {
        // The placed scale is set before the create event, as a room does.
        Val made = Create(20, 20, a::oCloud);
        Of(made)[image_xscale] = scale;
        for (auto each : frame->With(made)) frame->Call(fn::event_perform, 0, 0);
        return made;
    }
    void EndStep(const Val& inst, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            for (auto each : frame->With(inst)) frame->Call(fn::event_perform, 3, 2);
        }
    }
    void StripStep(const Val& inst, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            for (auto each : frame->With(inst)) frame->Call(fn::event_perform, 3, 0);
        }
    }
};

TEST_F(Cloud, APuffGrowsThenBreathes) {
    Val grow = Puff(2), shrink = Puff(3);
    EXPECT_EQ(V(grow, cloud_Direction), 1);
    EXPECT_EQ(V(shrink, cloud_Direction), -1);
    EndStep(shrink);
    EXPECT_EQ(V(shrink, cloud_Direction), 1);  // scale 0 is not above 98 %
    EXPECT_EQ(V(shrink, image_xscale), 0);

    EndStep(grow, 79);
    EXPECT_NEAR(V(grow, cloud_Scale), 1.975, 1e-9);
    double low = 10, high = 0;
    for (int i = 0; i < 200; ++i) {
        EndStep(grow);
        low = std::min(low, V(grow, cloud_Scale));
        high = std::max(high, V(grow, cloud_Scale));
    }
    EXPECT_NEAR(low, 1.96, 1e-6);
    EXPECT_NEAR(high, 2.04, 1e-6);
    EXPECT_NEAR(V(grow, image_yscale), V(grow, cloud_Scale), 1e-6);
    // Paused: the scale holds.
    global[g::pause_All] = 1;
    const double held = V(grow, cloud_Scale);
    EndStep(grow, 5);
    EXPECT_EQ(V(grow, cloud_Scale), held);
}

TEST_F(Cloud, APuffDrawsAWhiteCircle) {
    Val puff = Puff(2);
    Of(puff)[image_xscale] = 2;  // radius 10
    const int32_t s = DrawnOn(puff, 8, 0, 40, 40);
    EXPECT_NEAR(Red(s, 20, 20), 1, 0.01);
    EXPECT_NEAR(Red(s, 27, 20), 1, 0.01);
    EXPECT_EQ(Red(s, 33, 20), 0);
    EXPECT_EQ(Red(s, 2, 2), 0);
}

TEST_F(Cloud, AStripStretchesFadesAndDrifts) {
    // Placed with a sprite, as a room does; the create event runs on it.
    Val strip = Create(0, 0, a::pCloud_Horizontal);
    Of(strip)[sprite_index] = Spr(kBox);
    Of(strip)[x] = 100.4;
    Of(strip)[y] = 50.6;
    Of(strip)[image_xscale] = 1;
    for (auto each : frame->With(strip)) frame->Call(fn::event_perform, 0, 0);
    const double width = V(strip, distanceX_Max);
    ASSERT_GT(width, 0);
    const double roomWidth = Real(Of(strip)[room_width]);
    EXPECT_EQ(V(strip, image_xscale), std::round(roomWidth / width * 8));
    EXPECT_EQ(V(strip, x), 100 - roomWidth * 4);
    EXPECT_EQ(V(strip, y), 51);
    const double x0 = V(strip, x);

    // First step: the frame only.
    global[g::modifier_Chaos_WIND] = -50;
    global[g::weather_Wind] = 30;
    Of(strip)[depth] = 10;  // behind the player and object layers
    StripStep(strip);
    EXPECT_EQ(V(strip, isActive), 1);
    EXPECT_EQ(V(strip, image_index), 2);
    EXPECT_EQ(V(strip, x), x0);
    StripStep(strip);
    EXPECT_NEAR(V(strip, x), x0 - 0.5, 1e-3);
    EXPECT_NEAR(V(strip, image_alpha), 0.95, 1e-6);
    // Snaps back to the right once it has drifted a sprite width.
    Of(strip)[distanceX] = width;
    const double before = V(strip, x);
    StripStep(strip);
    EXPECT_NEAR(V(strip, x), before + width, 1e-3);
    EXPECT_EQ(V(strip, distanceX), 0);

    // In front of the player layer: faster and opaque; no fog, transparent.
    Of(strip)[depth] = -10;
    global[g::modifier_Chaos_WIND] = 0;
    global[g::weather_Fog] = 0;
    const double at = V(strip, x);
    StripStep(strip);
    EXPECT_NEAR(V(strip, x), at + 30 * 0.01 * 1.75, 1e-3);
    EXPECT_EQ(V(strip, image_alpha), 0);
    // Paused in a later stage type: it stops.
    global[g::pause_All] = 1;
    global[g::stageType] = 4;
    const double stopped = V(strip, x);
    StripStep(strip);
    EXPECT_EQ(V(strip, x), stopped);
}

}  // namespace
