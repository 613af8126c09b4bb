// Rooms as the players start in them. Stage 3's day zone stands over the
// start: a player standing in it while the stage begins makes it the
// active zone in the room's opening frames, and the zone's sky and back
// light come at once instead of easing in, so the stage opens with them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

class StageStart : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::Global& name) { return ToReal(F().global[name]); }
};

// The zone's preset: the day's sky at half back light. The stage itself
// opens at full back light, under another sky.
TEST_F(StageStart, Stage3OpensUnderTheDaySkyOfTheZoneOverItsStart) {
    constexpr double kDaySky = 14395727, kLight = 0.5, kOpeningFrames = 30;
    // Entered afresh on foot, as EnterAfreshOnFoot does, but without its
    // first second of play: the opening frames are watched one by one.
    ASSERT_EQ(EnteredFromTheTitle(a::s3), "") << Where();
    const auto dayZone = [&] {
        return Find(a::oWeather, [&](const Val& z) { return V(z, backgroundColour) == kDaySky; });
    };
    Val zone = dayZone();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, zone))) << "stage 3 has no day zone" << Where();
    ASSERT_NE(Global(g::weather_BackgroundColour), kDaySky) << "the stage opened under the day sky already";
    ASSERT_EQ(Global(g::weather_BacklightIntensity), 1);
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == 1; }, 10)) << "the start did not take the zone" << Where();
    ASSERT_LT(Global(g::frameCount_Room), kOpeningFrames) << "taken after the opening frames";
    ASSERT_TRUE(Exists(a::kPlayerOne));
    EXPECT_TRUE(Overlaps(zone)) << "the player does not start in the zone" << Where();
    EXPECT_NE(Global(g::weather_BackgroundColour), kDaySky);
    // Its first step: every value at its target, and the zone's work done.
    G().Frames(1);
    EXPECT_EQ(Global(g::weather_BackgroundColour), kDaySky) << "the sky eased in instead of coming at once";
    EXPECT_EQ(Global(g::weather_BacklightIntensity), kLight);
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, zone))) << "the zone stayed after its work";
    G().Frames(60);
    EXPECT_EQ(Global(g::weather_BackgroundColour), kDaySky);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
