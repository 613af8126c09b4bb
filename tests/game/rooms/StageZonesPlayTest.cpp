// Stage zones and scenery a walker (or a swimmer) meets on the way from the
// start, played by key presses alone: stage 24's sky zone, which fades the
// sunset out and the aurora in and slows the clock; stage 18's rain zone,
// which stops the front rain, and its weather zone, which brings rain and
// snow; stage 46's whoosh, heard once as the swimmer
// passes through it the way it faces; and stage 16's spire flame, which a
// walker lights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames run on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

constexpr int kUp = 38, kRight = 39;
constexpr int kWalkFrames = 900;

class StageZonesPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The room's first instance of the object, in play or not (the stage
    // manager takes what lies out of view out of play): by its id.
    static Val Placed(int32_t object) {
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex == object) return Val(double(inst->id));
            }
        }
        return Val(-4.0);
    }
    static bool Alive(const Val& inst) { return Instance_FindById(int32_t(ToReal(inst))) != nullptr; }
    // A walk right until the test holds (checked each frame); whether it held.
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
};

// Stage 24: the sky zone on the floor just ahead of the start holds the
// aurora hidden until a walker's touch; from then on the clock runs slow,
// the sunset fades out and the aurora fades in to half strength.
TEST_F(StageZonesPlay, AWalkerThroughStage24sSkyZoneFadesTheSunsetIntoTheAurora) {
    constexpr double kSunsetFade = 0.005, kAuroraFade = 0.001, kAuroraCeiling = 0.5, kSlowClock = 0.00001;
    EnterAfresh(a::s24);
    const Val zone = Placed(a::oEvent_s24_SunsetToAurora), sunset(130016.0), aurora = Placed(a::kAuroraBackground);
    ASSERT_TRUE(Alive(zone) && Alive(sunset) && Alive(aurora)) << Where();
    EXPECT_EQ(V(zone, isActive), 0) << "the zone acted before a touch";
    EXPECT_EQ(V(aurora, image_alpha), 0) << "the aurora shows before the touch";
    const double sunsetBefore = V(sunset, image_alpha);
    ASSERT_GT(sunsetBefore, 0);
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == 1; })) << "no walk touches the sky zone" << Where();
    EXPECT_NEAR(V(First(a::oDayNight), timeSpeed), kSlowClock, 1e-12) << "the clock was not slowed";
    constexpr int kFrames = 40;
    const double sunsetFrom = V(sunset, image_alpha), auroraFrom = V(aurora, image_alpha);
    G().Frames(kFrames);
    EXPECT_NEAR(V(sunset, image_alpha), std::max(0.0, sunsetFrom - kFrames * kSunsetFade), 1e-6)
        << "the sunset did not fade out" << Where();
    EXPECT_NEAR(V(aurora, image_alpha), std::min(kAuroraCeiling, auroraFrom + kFrames * kAuroraFade), 1e-6)
        << "the aurora did not fade in" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 18: its rain falls in front from the start; the rain zone on the
// floor ahead stops it for a walker passing through and is used up.
TEST_F(StageZonesPlay, AWalkerThroughStage18sRainZoneStopsTheFrontRain) {
    EnterAfresh(a::s18);
    const Val zone = Placed(a::oEvent_s18_NoRain);
    ASSERT_TRUE(Alive(zone)) << "stage 18 holds no rain zone";
    // The front rain, once the room has set its rain up.
    Val front(-4.0);
    ASSERT_TRUE(Until([&] {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oRain))));
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oRain), k);
            if (IsTrue(F().Of(each)[isFront])) front = each;
        }
        return ToReal(front) >= 0;
    }, 60)) << "stage 18 has no front rain" << Where();
    EXPECT_EQ(V(front, noRain), 0) << "the front rain was stopped before the touch";
    ASSERT_TRUE(WalkUntil([&] { return !Alive(zone); })) << "no walk meets the rain zone" << Where();
    EXPECT_EQ(V(front, noRain), 1) << "the front rain still falls";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 18's weather zone on the floor past the rain zone: a walker's touch
// makes it the room's active zone, and the rain and snow ease up towards
// its preset, a small step a frame.
TEST_F(StageZonesPlay, AWalkerIntoStage18sWeatherZoneBringsRainAndSnow) {
    constexpr double kPreset = 20, kStep = 0.025;
    EnterAfresh(a::s18);
    Val zone(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWeather)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oWeather), k);
        if (V(each, bbox_bottom) >= 600) zone = each;
    }
    ASSERT_GE(ToReal(zone), 0) << "stage 18 has no weather zone on its floor";
    EXPECT_EQ(V(zone, rain), kPreset);
    EXPECT_EQ(V(zone, snow), kPreset);
    EXPECT_FALSE(IsTrue(F().Of(zone)[visible])) << "the zone shows";
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == 1; })) << "no walk meets the weather zone" << Where();
    EXPECT_EQ(V(zone, target_Rain), kPreset);
    EXPECT_EQ(V(zone, target_Snow), kPreset);
    const double rainFrom = ToReal(F().global[g::weather_Rain]), snowFrom = ToReal(F().global[g::weather_Snow]);
    ASSERT_LT(snowFrom, kPreset - 1);
    G().Frames(20);
    EXPECT_NEAR(ToReal(F().global[g::weather_Snow]), snowFrom + 20 * kStep, 0.01) << "the snow does not ease up";
    if (rainFrom < kPreset - 1) EXPECT_GT(ToReal(F().global[g::weather_Rain]), rainFrom) << "the rain does not ease up";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46 is swum on the Vorido: a swim right from the start through the
// whoosh standing across the water, the way it faces, plays its whoosh
// once; the whoosh stays spent.
TEST_F(StageZonesPlay, TheSwimmerThroughStage46sWhooshHearsItOnce) {
    EnterAfresh(a::s46);
    const Val whoosh = Placed(a::oEvent_s46_Whoosh);
    ASSERT_TRUE(Alive(whoosh)) << "stage 46 holds no whoosh";
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::oVorido; }, 30)) << "the room's mount was not put on";
    EXPECT_EQ(V(whoosh, direction_H), 1);
    EXPECT_FALSE(Sounding(a::kSoundWhoosh));
    // Up off the belts on the floor, then right through the whoosh.
    Down(kUp);
    G().Frames(30);
    Up(kUp);
    ASSERT_TRUE(WalkUntil([&] { return V(whoosh, isActive) != 0; })) << "no swim meets the whoosh" << Where();
    EXPECT_TRUE(Sounding(a::kSoundWhoosh)) << "the whoosh is not heard";
    EXPECT_GT(Of(speed_H), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16: the spire's flame stands dark on the floor past the spire; a
// walker lights it, with its sound and a lit piece at its place that the
// spire's spotlight may light.
TEST_F(StageZonesPlay, AWalkerLightsStage16sSpireFlame) {
    EnterAfresh(a::s16);
    const Val flame = Placed(a::oScenery_Spire_Flame);
    ASSERT_TRUE(Alive(flame)) << "stage 16 holds no spire flame";
    EXPECT_EQ(V(flame, isActive), 0);
    EXPECT_EQ(V(flame, image_index), 0) << "the flame burns before a touch";
    EXPECT_FALSE(Exists(a::kLitActiveScenery));
    ASSERT_TRUE(WalkUntil([&] { return V(flame, isActive) == 1; })) << "no walk lights the flame" << Where();
    EXPECT_TRUE(Sounding(a::kSoundSpireFlame)) << "the flame's sound is not heard";
    ASSERT_TRUE(Exists(a::kLitActiveScenery)) << "no lit piece at the flame";
    const Val lit = First(a::kLitActiveScenery);
    EXPECT_EQ(V(lit, x), V(flame, x));
    EXPECT_EQ(V(lit, y), V(flame, y));
    EXPECT_EQ(V(lit, drawSpotlight), 1) << "the lit piece takes no spotlight";
    G().Frames(10);
    EXPECT_GE(V(flame, image_index), 1) << "the lit flame shows its dark frame";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
