// The sky and the lights as the players meet them on the floor: stage 59's
// first weather zone, whose sky blend overshoots and is clamped back to its
// colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kRight = 39, kJump = 32;

class SkyLightPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        Up(kLeft);
        Up(kRight);
        Up(kJump);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::Global& name) { return ToReal(F().global[name]); }
};

// Stage 59: the walk from the start meets the day's first weather zone on
// the floor. Its sky blend is timed on its back light's rise (1 to 1.5), a
// ninth of the way a frame and a little more, so its ninth step takes the
// share past the whole: the blend made with that share overshoots and
// misses the zone's sky. The zone stays active (its back light still
// rises), and its next step clamps the share to the whole, which lands the
// sky exactly on its colour; the share never grows again, and the zone
// rests once its back light has come.
TEST_F(SkyLightPlay, TheDaysFirstZoneClampsItsOvershotSkyBlendToTheWhole) {
    constexpr double kDaySky = 14395727, kLight = 1.5;
    EnterAfreshOnFoot(a::s59);
    if (HasFatalFailure()) return;
    Val zone(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWeather)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oWeather), k);
        if (V(each, backgroundColour) == kDaySky && V(each, bbox_bottom) >= 600) zone = each;
    }
    ASSERT_GE(ToReal(zone), 0) << "stage 59 has no day zone on its floor";
    ASSERT_NE(Global(g::weather_BackgroundColour), kDaySky);
    ASSERT_NE(Global(g::weather_BacklightIntensity), kLight);
    Down(kRight);
    const bool met = Until([&] { return V(zone, isActive) == 1; }, 300);
    Up(kRight);
    ASSERT_TRUE(met) << "the walk never met the day zone" << Where();
    // The frames of the blend: the share as each leaves it, and the sky.
    double share = 0, sky = 0;
    bool over = false;
    for (int k = 0; k < 30 && !over; ++k) {
        G().Frames(1);
        share = V(zone, target_BackgroundColourPercent);
        sky = Global(g::weather_BackgroundColour);
        over = share > 1;
    }
    ASSERT_TRUE(over) << "the share never passed the whole (at " << share << ")";
    EXPECT_GT(share, 1.001) << "the share passed the whole by a rounding error only";
    const double start = V(zone, start_BackgroundColour);
    EXPECT_EQ(sky, ToReal(F().Call(fn::merge_color, start, kDaySky, share))) << "the sky is not the overshot blend";
    EXPECT_NE(sky, kDaySky) << "the overshot blend landed on the sky's colour";
    G().Frames(1);
    ASSERT_EQ(V(zone, isActive), 1) << "the zone rested with its back light still rising";
    EXPECT_EQ(V(zone, target_BackgroundColourPercent), 1) << "the share was not clamped to the whole";
    EXPECT_EQ(Global(g::weather_BackgroundColour), kDaySky) << "the clamped blend is not the zone's sky";
    // On out of the zone, whose every touch makes it active again.
    Down(kRight);
    const bool out = Until([&] { return Of(bbox_left) > V(zone, bbox_right) + 4; }, 120);
    Up(kRight);
    ASSERT_TRUE(out) << "the walk never left the zone" << Where();
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == 0; }, 120)) << "the zone never rested" << Where();
    EXPECT_EQ(V(zone, target_BackgroundColourPercent), -1) << "the resting zone kept its blend";
    EXPECT_EQ(Global(g::weather_BackgroundColour), kDaySky);
    EXPECT_EQ(Global(g::weather_BacklightIntensity), kLight);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
