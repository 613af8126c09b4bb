// The sky and the lights as the players meet them on the floor: stage 59's
// first weather zone, whose sky blend overshoots and is clamped back to its
// colour; and the arcade's dim zone, under which the sign's lit lights
// shine through the darkness the day-night draws.
#include <gtest/gtest.h>

#include <vector>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;


constexpr int kLeft = 37, kRight = 39, kJump = 32;

class SkyLightPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void TearDown() override {
        Up(kLeft);
        Up(kRight);
        Up(kJump);
        DrawnFrames::TearDown();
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

// The arcade: the walk from the door meets the hall's dim weather zone on
// the floor before the sign (darkness 20, every light source on). Once the
// hall is dim, the day-night draws its darkness onto its lighting surface
// with a light cut for each lit light of the sign's show, where that light
// stands in the view; an unlit light of the same show gets none, and its
// place stays as dark as the rest of the hall.
TEST_F(SkyLightPlay, TheArcadeSignsLitLightsShineThroughTheHallsDarkness) {
    constexpr double kDim = 20;
    EnterAfreshOnFoot(a::m0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oDayNight)) << "the hall has no day-night";
    const Val dayNight = First(a::oDayNight);
    const std::vector<Val> lights = All(a::kLitActiveScenery);
    ASSERT_EQ(lights.size(), 6u) << "the sign did not put up its six lights";
    Val zone(-4.0);
    for (const Val& each : All(a::oWeather)) {
        if (V(each, darkness) == kDim && V(each, bbox_bottom) >= 600) zone = each;
    }
    ASSERT_GE(ToReal(zone), 0) << "the hall's dim zone is not on its floor";
    ASSERT_EQ(Global(g::weather_Darkness), 0);
    const double zoneRight = V(zone, bbox_right);
    Down(kRight);
    const bool past = Until([&] { return Of(bbox_left) > zoneRight + 4; }, 600);
    Up(kRight);
    ASSERT_TRUE(past) << "the walk never came past the dim zone" << Where();
    ASSERT_TRUE(Until([&] { return Global(g::weather_Darkness) == kDim && V(dayNight, drawSpotlight) == 1; }, 120))
        << "the hall never grew dim with its lights on" << Where();
    // The sign's first half: lights 0 to 2 lit, 3 to 5 not.
    const auto firstHalf = [&] {
        for (size_t i = 0; i < lights.size(); ++i) {
            if (V(lights[i], isActive) != (i < 3 ? 1 : 0)) return false;
        }
        return true;
    };
    ASSERT_TRUE(Until(firstHalf, 700)) << "the sign never lit its first half" << Where();
    {
        const gametest::Drawing drawing;
        G().Frames(1);
    }
    ASSERT_TRUE(firstHalf());
    const Val surface = F().Of(dayNight)[lighting];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface)));
    // A pixel of the lighting surface, with its alpha.
    const auto lit = [&](double px, double py) {
        return uint32_t(ToReal(F().Call(drawtest::surface_getpixel_ext, surface, px, py)));
    };
    const double vx = Global(g::view_X), vy = Global(g::view_Y);
    const uint32_t dark = lit(316, 4);
    EXPECT_LT(dark >> 24, 0x80u) << "the hall's darkness is drawn opaque";
    for (size_t i = 0; i < lights.size(); ++i) {
        const double px = V(lights[i], x) - vx + 2, py = V(lights[i], y) - vy + 2;
        ASSERT_TRUE(px >= 0 && py >= 0 && px < 320 && py < 180) << "light " << i << " is out of the view";
        if (i < 3) {
            EXPECT_EQ(lit(px, py) >> 24, 0xFFu) << "lit light " << i << " cuts no light into the darkness";
        } else {
            EXPECT_EQ(lit(px, py), dark) << "unlit light " << i << " shines";
        }
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
