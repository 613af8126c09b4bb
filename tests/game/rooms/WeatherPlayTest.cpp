// The weather zones met as a player meets them, each stage entered by the
// game's own room change: stage 20's blizzard, which only the Rivaza's rider
// brings on, blending the sky to the blizzard's colour and raising the
// wind; stage 18's two zones on the floor, the first
// bringing rain and snow in, the second taking the rain out again, turning
// the lightning off and thickening the snow in a wind, and, walked with a
// timed stop, easing the rain out through exactly 1; stage 22's two cave
// zones, walked into in turn and the first again, each blending the sky on
// the time of its own back light; stage 44's blizzard, growing as the player
// climbs the stair short of the goal and dying down once the player crosses
// the zone on its top step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32;

class WeatherPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        Up(kLeft);
        Up(kRight);
        Up(kJump);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::Global& name) { return ToReal(F().global[name]); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The room's weather zone whose preset sets the variable to the value.
    Val ZoneWith(const kwl::VarAt& preset, double value) {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWeather)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oWeather), k);
            if (V(each, preset) == value) return each;
        }
        return Val(-4.0);
    }
};

// Stage 20: the player jumps onto the Rivaza and rides on. The blizzard's
// zone on the ride, touched by the rider, becomes the active zone: from the
// next frame on the sky's colour blends a hundredth of the way a frame from
// what it was to the blizzard's, and the wind rises a tenth a frame towards
// the blizzard's.
TEST_F(WeatherPlay, TheRivazasRiderBringsOnStage20sBlizzard) {
    constexpr double kBlizzardSky = 6372918, kBlizzardWind = -70, kWindStep = 0.1;
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    const Val zone = ZoneWith(wind, kBlizzardWind);
    ASSERT_TRUE(Alive(zone)) << "stage 20 has no blizzard zone";
    ASSERT_GE(V(zone, bbox_bottom), 600) << "the blizzard's zone is not on the floor";
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRivaza; }, 120)) << "no walk gets on the mount" << Where();
    const double sky = Global(g::weather_BackgroundColour), windFrom = Global(g::weather_Wind);
    ASSERT_NE(sky, kBlizzardSky);
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == 1; }, 600)) << "the ride never met the blizzard's zone" << Where();
    EXPECT_EQ(V(zone, target_BackgroundColour), kBlizzardSky);
    EXPECT_EQ(V(zone, target_Wind), kBlizzardWind);
    G().Frames(1);
    const double first = Global(g::weather_BackgroundColour);
    EXPECT_NE(first, sky) << "the sky did not start to blend";
    EXPECT_EQ(first, ToReal(F().Call(fn::merge_color, sky, kBlizzardSky, 0.01))) << "not a hundredth of the way";
    EXPECT_NEAR(Global(g::weather_Wind), windFrom - kWindStep, 1e-9) << "the wind does not rise a tenth a frame";
    G().Frames(19);
    EXPECT_EQ(Global(g::weather_BackgroundColour), ToReal(F().Call(fn::merge_color, sky, kBlizzardSky, 0.2)))
        << "not a fifth of the way after twenty frames";
    EXPECT_NEAR(Global(g::weather_Wind), windFrom - 20 * kWindStep, 1e-9);
    ASSERT_TRUE(Until([&] { return Global(g::weather_BackgroundColour) == kBlizzardSky; }, 90))
        << "the sky never came to the blizzard's colour" << Where();
    EXPECT_GT(Global(g::weather_Wind), kBlizzardWind) << "the wind came at once";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 18 walked from its start: the zone of rain and snow brings both in.
// The zone past it, met next, becomes the active zone in its place: the
// lightning goes off at once, the rain eases out ten times as fast as a
// zone's own rate, a quarter a frame, and the snow thickens as fast towards
// the zone's 40, with the wind easing a tenth a frame to its 20 from the
// right; once everything has come, the zone goes.
TEST_F(WeatherPlay, Stage18sSecondZoneTakesTheRainOutAndThickensTheSnow) {
    constexpr double kFallStep = 0.25, kSnow = 40, kWind = -20;
    EnterAfresh(a::s18);
    if (HasFatalFailure()) return;
    const Val first = ZoneWith(rain, 20), second = ZoneWith(snow, kSnow);
    ASSERT_TRUE(Alive(first) && Alive(second)) << "stage 18 lacks one of its zones";
    ASSERT_LT(V(first, x), V(second, x));
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(first, isActive) == 1; }, 600)) << "no walk meets the zone of rain and snow" << Where();
    ASSERT_TRUE(Until([&] { return Global(g::weather_Rain) > 1; }, 120)) << "the rain never came in" << Where();
    ASSERT_TRUE(Until([&] { return V(second, isActive) == 1; }, 600)) << "no walk meets the second zone" << Where();
    Up(kRight);
    EXPECT_EQ(Global(g::weather_Lightning), 0) << "the lightning stays on";
    EXPECT_FALSE(IsTrue(F().Of(first)[isActive])) << "the first zone is still the active one";
    const double rain = Global(g::weather_Rain), snow = Global(g::weather_Snow), windFrom = Global(g::weather_Wind);
    G().Frames(1);
    EXPECT_NEAR(Global(g::weather_Rain), std::max(0.0, rain - kFallStep), 1e-9) << "the rain does not ease out";
    EXPECT_NEAR(Global(g::weather_Snow), std::min(kSnow, snow + kFallStep), 1e-9) << "the snow does not thicken";
    ASSERT_NE(windFrom, kWind);
    EXPECT_NEAR(Global(g::weather_Wind), windFrom + (kWind > windFrom ? 0.1 : -0.1), 1e-9) << "the wind does not ease";
    ASSERT_TRUE(Until([&] { return !Alive(second); }, 900)) << "the zone never finished" << Where();
    EXPECT_EQ(Global(g::weather_Rain), 0) << "the rain did not ease out whole";
    EXPECT_EQ(Global(g::weather_Snow), kSnow);
    EXPECT_EQ(Global(g::weather_Wind), kWind);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 18 walked into its zone of rain and snow and on into the second
// zone with a stop just short of it, timed so that the second zone takes
// over with the rain on a quarter (the first eases it a fortieth a frame):
// from there it eases out a quarter a frame and holds exactly 1 on one
// frame, which slows the rain for good to one emission every 21 frames; the
// frames after it skip their emission, one more each frame, while the last
// of the rain falls. The rain in front of the water is stopped on the way
// by the stage's own no-rain event, so the rain behind the water shows it.
TEST_F(WeatherPlay, Stage18sRainEasedOutThroughOneSlowsTheRainForGood) {
    // kLag: the walk's first frame and the zone's own step come a frame
    // after the frame the rain is read on.
    constexpr int kStand = 20, kLag = 1;
    constexpr double kShort = 16;
    EnterAfresh(a::s18);
    if (HasFatalFailure()) return;
    const Val first = ZoneWith(rain, 20), second = ZoneWith(snow, 40);
    ASSERT_TRUE(Alive(first) && Alive(second)) << "stage 18 lacks one of its zones";
    Val back(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oRain)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oRain), k);
        if (V(each, isFront) == 0) back = each;
    }
    ASSERT_TRUE(Alive(back)) << "no rain behind the water";
    // The walk from the start, a standing start, tells how far a walk gets
    // in each of its frames.
    std::vector<double> walked;
    const double start = V(P(), bbox_right);
    Down(kRight);
    ASSERT_TRUE(Until([&] {
        walked.push_back(V(P(), bbox_right) - start);
        return V(first, isActive) == 1;
    }, 600)) << "no walk meets the zone of rain and snow" << Where();
    ASSERT_TRUE(Until([&] { return V(P(), bbox_right) >= V(second, bbox_left) - kShort; }, 600))
        << "no walk comes up to the second zone" << Where();
    Up(kRight);
    G().Frames(kStand);
    ASSERT_EQ(V(second, isActive), 0) << "the walk met the second zone before its stop";
    // Standing, the first zone eases the rain a fortieth a frame; the walk
    // on sets off on the frame that brings the rain onto a quarter as the
    // walk meets the second zone, read from the frames the walk takes.
    // A box meets the zone once its right edge rounds past the zone's left.
    const double standing = V(P(), bbox_right), edge = V(second, bbox_left);
    const int frames = int(std::find_if(walked.begin(), walked.end(),
                                        [&](double d) { return std::round(standing + d) > edge; }) -
                           walked.begin());
    ASSERT_LT(frames, int(walked.size())) << "the walk from the start was too short to tell";
    const int setOff = (frames + kLag) % 10;
    ASSERT_TRUE(Until([&] { return int(std::round(Global(g::weather_Rain) * 40)) % 10 == setOff; }, 10));
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(second, isActive) == 1; }, 600)) << "no walk meets the second zone" << Where();
    Up(kRight);
    const double quarters = Global(g::weather_Rain) * 4;
    ASSERT_EQ(quarters, std::floor(quarters)) << "the walk took another time: the rain is off the quarters";
    EXPECT_EQ(V(back, rainDelay), 0) << "the rain was slowed before it met 1";
    ASSERT_TRUE(Until([&] { return Global(g::weather_Rain) == 1; }, 300)) << "the rain never held 1" << Where();
    G().Frames(1);
    EXPECT_EQ(V(back, rainDelay), 20) << "a rain value of 1 did not slow the rain";
    EXPECT_EQ(V(back, rainDelayCount), 1) << "the frame it was met emitted";
    G().Frames(2);
    ASSERT_GT(Global(g::weather_Rain), 0);
    EXPECT_EQ(V(back, rainDelayCount), 3) << "the skipped emissions do not count up";
    ASSERT_TRUE(Until([&] { return Global(g::weather_Rain) == 0; }, 10));
    EXPECT_EQ(V(back, rainDelay), 20) << "the slow rain did not last";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 22 walked from its start into the caves' first zone, on into the
// second and back into the first. Each zone brings the cave's sky in on the
// time of its back light, which is not 1: the blend covers its way in
// 2.25 times the back light's time when the light rises, 0.75 times when it
// falls. The second zone, met, stops the first and clears its blend; the
// first, met again, starts its blend afresh from the sky as it is then
// (not from the cleared -1), and it ends on the cave's sky exactly, its
// share never past the whole.
TEST_F(WeatherPlay, Stage22sCaveZonesBlendTheSkyOnTheirBackLightsTime) {
    constexpr double kCaveSky = 9070418, kLightStep = 0.0005;
    EnterAfreshOnFoot(a::s22);
    if (HasFatalFailure()) return;
    const Val deep = ZoneWith(darkness, 60), shallow = ZoneWith(darkness, 30);
    ASSERT_TRUE(Alive(deep) && Alive(shallow)) << "stage 22 lacks one of its cave zones";
    ASSERT_GE(V(deep, bbox_bottom), 600) << "the cave zones are not on the floor";
    ASSERT_LT(V(deep, x), V(shallow, x));
    // The speed of a blend timed on the back light, from the light of the
    // frame the blend starts in to the zone's own.
    auto timed = [&](double light, double goal) {
        const double gap = light - goal;
        return (gap < 0 ? 2.25 : 0.75) * kLightStep / std::abs(gap);
    };
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(deep, isActive) == 1; }, 600)) << "no walk meets the first cave zone" << Where();
    double light = Global(g::weather_BacklightIntensity);
    const double sky = Global(g::weather_BackgroundColour);
    G().Frames(1);
    EXPECT_NEAR(V(deep, speed_BackgroundColour), timed(light, 1.75), 1e-12) << "not timed on the back light";
    EXPECT_EQ(V(deep, start_BackgroundColour), sky);
    ASSERT_TRUE(Until([&] { return V(shallow, isActive) == 1; }, 600)) << "no walk meets the second zone" << Where();
    Up(kRight);
    light = Global(g::weather_BacklightIntensity);
    G().Frames(1);
    EXPECT_FALSE(IsTrue(F().Of(deep)[isActive])) << "the first zone is still the active one";
    EXPECT_EQ(V(deep, target_BackgroundColourPercent), -1) << "the first zone's blend was kept";
    EXPECT_NEAR(V(shallow, speed_BackgroundColour), timed(light, 1.5), 1e-12);

    // Back into the first zone: its blend starts again from nothing.
    G().Frames(30);
    Down(kLeft);
    ASSERT_TRUE(Until([&] { return V(deep, isActive) == 1; }, 600)) << "the walk back never met the first zone" << Where();
    Up(kLeft);
    light = Global(g::weather_BacklightIntensity);
    const double from = Global(g::weather_BackgroundColour);
    G().Frames(1);
    const double speed = timed(light, 1.75);
    EXPECT_NEAR(V(deep, target_BackgroundColourPercent), speed, 1e-12) << "the blend did not start afresh";
    EXPECT_EQ(V(deep, start_BackgroundColour), from);
    EXPECT_EQ(Global(g::weather_BackgroundColour), ToReal(F().Call(fn::merge_color, from, kCaveSky, speed)));
    ASSERT_TRUE(Until([&] { return Global(g::weather_BackgroundColour) == kCaveSky; }, int(2 / speed)))
        << "the sky never came to the cave's colour" << Where();
    G().Frames(2);
    EXPECT_EQ(Global(g::weather_BackgroundColour), kCaveSky) << "the sky went past the cave's colour";
    EXPECT_LE(V(deep, target_BackgroundColourPercent), 1) << "the blend's share is past the whole";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44 climbed from its start: the stair short of the goal takes the
// player, and the view with it, far up the room, where the blizzard grows
// from the view's best height (snowfall 80, wind 60 and fog 60 hundredths
// at the very top, the wind's direction turned with sin(height / 100)). On
// the top step the player walks across the room's self-destruct zone, which
// tells the blizzard to die down: from then on the drifting fog layers fade
// 0.0005 a frame down to 0.1, the wind falls 0.01 a frame toward 0, the snow
// 0.1 a frame down to 20, and 600 counts after the zone the blizzard is gone,
// leaving the weather as it was.
TEST_F(WeatherPlay, Stage44sBlizzardGrowsUpTheStairAndDiesDownOnceItsZoneIsCrossed) {
    constexpr double kTopStep = 288, kRoomHeight = 720, kEnd = 600;
    EnterAfresh(a::s44);
    if (HasFatalFailure()) return;
    const Val blizzard = First(a::oEvent_s44_Blizzard), zone = First(a::oForcedDespawn);
    ASSERT_TRUE(Alive(blizzard) && Alive(zone)) << "stage 44 holds no blizzard or no zone";
    std::vector<Val> fog, still;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pParallax)))); k < n; ++k) {
        const Val layer = F().Call(fn::instance_find, Obj(a::pParallax), k);
        (V(layer, scrollSpeedY) != 0 ? fog : still).push_back(layer);
    }
    ASSERT_EQ(fog.size(), 2u) << "stage 44 has not its two drifting fog layers";
    // The storm the view's best height gives: snow, signed wind, fog.
    struct Storm {
        double snow, wind, fog;
    };
    auto storm = [&](double best) {
        const double r = (kRoomHeight - best) / kRoomHeight;
        const double turn = std::sin(best * 0.01) < 0 ? -1 : 1;
        return Storm{std::clamp(std::floor(80 * r), 20.0, 100.0), std::clamp(std::floor(60 * r), 30.0, 100.0) * turn,
                     std::clamp(std::floor(60 * r), 0.0, 100.0) * 0.01};
    };
    auto expectStorm = [&](const char* where) {
        const Storm want = storm(V(blizzard, startY));
        EXPECT_EQ(Global(g::weather_Snow), want.snow) << where;
        EXPECT_EQ(V(blizzard, wind), want.wind) << where;
        for (const Val& layer : fog) EXPECT_NEAR(V(layer, image_alpha), want.fog, 1e-6) << where;
        for (const Val& layer : still) EXPECT_EQ(V(layer, image_alpha), 1) << where << ": a still layer was faded";
        return want;
    };
    const Storm low = expectStorm("on the floor");
    EXPECT_EQ(V(blizzard, startY), Global(g::view_Y1));
    EXPECT_EQ(low.snow, 20) << "the snow is past its floor low in the room";
    EXPECT_EQ(low.wind, -30) << "the wind low in the room is not the floor's, from the right";

    // Up the stair; on the top step short of the zone the view settles.
    ASSERT_TRUE(WalkRightJumping(P(), kRight, kJump, [&](bool) { return OnGround() && Of(bbox_bottom) < kTopStep + 1; },
                                 1200))
        << "the stair was never climbed" << Where();
    ASSERT_LT(Of(bbox_right), V(zone, bbox_left)) << "the climb ran into the zone" << Where();
    double view = -1;
    ASSERT_TRUE(Until([&] {
        const bool settled = Global(g::view_Y1) == view;
        view = Global(g::view_Y1);
        return settled;
    }, 300)) << "the view never settled" << Where();
    EXPECT_EQ(V(blizzard, startY), view) << "the blizzard does not take the view's best height";
    const Storm high = expectStorm("on the top step");
    EXPECT_GT(high.snow, 40) << "the snow did not grow up the stair";
    EXPECT_GT(high.wind, 30) << "the wind did not grow and turn up the stair";
    EXPECT_GT(high.fog, 0.3);
    EXPECT_EQ(V(blizzard, selfdestruct), 0);
    // The weather's wind eases 0.15 a frame toward the blizzard's.
    const double eased = Global(g::weather_Wind);
    G().Frames(1);
    EXPECT_NEAR(Global(g::weather_Wind), eased + (eased < high.wind ? 0.15 : -0.15), 1e-9);
    ASSERT_TRUE(Until([&] { return std::abs(Global(g::weather_Wind) - high.wind) <= 0.15; }, 600)) << Where();

    // Across the zone: it holds the count at its start while the player
    // stands in it.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(blizzard, selfdestruct) > 0.5; }, 120)) << "the zone was never met" << Where();
    ASSERT_TRUE(Until([&] { return Of(bbox_left) > V(zone, bbox_right); }, 120)) << Where();
    Up(kRight);
    EXPECT_LE(V(blizzard, selfdestruct), 2) << "the count ran on while the player stood in the zone";
    double snow = Global(g::weather_Snow), wind = Global(g::weather_Wind), count = V(blizzard, selfdestruct);
    std::vector<double> alpha;
    for (const Val& layer : fog) alpha.push_back(V(layer, image_alpha));
    bool snowFloor = false, fogFloor = false;
    while (count + 1 < kEnd) {
        G().Frames(1);
        ASSERT_TRUE(Alive(blizzard)) << "the blizzard went at count " << count;
        EXPECT_EQ(V(blizzard, selfdestruct), count + 1);
        EXPECT_NEAR(Global(g::weather_Snow), std::max(20.0, snow - 0.1), 1e-9) << "count " << count;
        EXPECT_NEAR(Global(g::weather_Wind), wind - (wind > 0 ? 0.01 : -0.01), 1e-9) << "count " << count;
        for (size_t k = 0; k < fog.size(); ++k) {
            EXPECT_NEAR(V(fog[k], image_alpha), std::max(0.1, alpha[k] - 0.0005), 1e-6) << "count " << count;
            alpha[k] = V(fog[k], image_alpha);
            fogFloor = fogFloor || std::abs(alpha[k] - 0.1) < 1e-7;
        }
        snow = Global(g::weather_Snow), wind = Global(g::weather_Wind), count = V(blizzard, selfdestruct);
        snowFloor = snowFloor || snow == 20;
        if (HasFailure()) return;
    }
    EXPECT_TRUE(snowFloor) << "the snow never came down to its floor";
    EXPECT_TRUE(fogFloor) << "the fog never came down to its floor";
    G().Frames(1);
    EXPECT_FALSE(Alive(blizzard)) << "the blizzard outlived its 600 counts";
    G().Frames(30);
    EXPECT_EQ(Global(g::weather_Snow), 20) << "the weather did not keep the last snow";
    EXPECT_NEAR(Global(g::weather_Wind), wind - (wind > 0 ? 0.01 : -0.01), 1e-9)
        << "the weather did not keep the last wind";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
