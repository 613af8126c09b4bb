// Stage 41's storm zone, met on the floor as a player walks into it: the
// lightning it hands to the weather and the day-night's flashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kRight = 39, kJump = 32;

class StormZonePlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        Up(kLeft);
        Up(kRight);
        Up(kJump);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
};

// The storm zone on the floor ahead of the start: the walk into it brings
// the storm on, its lightning (2, the steady storm) handed to the weather,
// and the day-night times its first flash 180 to 300 frames off (every
// frame in the zone times it afresh). The player stops past the zone; the
// flash comes when that count runs out, with a thunder clap, and
// from then on the steady storm flashes every 300 frames.
TEST_F(StormZonePlay, TheStormZoneBringsLightningAndTheDayNightFlashesOnASteadyBeat) {
    constexpr double kSteadyStorm = 2, kFirstMax = 300, kSteadyGap = 300;
    EnterAfreshOnFoot(a::s41);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oDayNight)) << "the stage has no day-night";
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_Flashes]), 1) << "flashes are switched off";
    ASSERT_EQ(ToReal(F().global[g::weather_Lightning]), 0) << "a storm before the zone";
    const Val lighting = First(a::oDayNight);
    Val zone(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWeather)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oWeather), k);
        if (V(each, lightning) == kSteadyStorm && V(each, y) > 500) zone = each;
    }
    ASSERT_GE(ToReal(zone), 0) << "no storm zone stands on the floor";
    Down(kRight);
    const bool met = Until([&] { return ToReal(F().global[g::weather_Lightning]) != 0; }, 300);
    ASSERT_TRUE(met) << "the walk never brought the storm on" << Where();
    EXPECT_EQ(ToReal(F().global[g::weather_Lightning]), kSteadyStorm);
    // Every frame in the zone brings it on again, timing the first flash
    // afresh: the walk goes on out of it and stops short of the next zone.
    const bool past = Until([&] { return Of(bbox_left) > V(zone, bbox_right) + 8; }, 120);
    Up(kRight);
    ASSERT_TRUE(past) << "the walk never left the storm zone" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
    ASSERT_LT(Of(bbox_right), 224) << "the walk ran on into the next zone" << Where();
    // The countdown to the first flash, as the last frame in the zone set it.
    const double first = V(lighting, countdown);
    EXPECT_GT(first, 0) << "the first flash was not timed";
    EXPECT_LE(first, kFirstMax) << "the first flash is timed too late";
    EXPECT_EQ(V(lighting, isFlashing), 0);
    int waited = 0;
    bool clap = false;
    const bool flashed = Until([&] {
        ++waited;
        clap = clap || gametest::Sounding(a::kSoundThunder1) || gametest::Sounding(a::kSoundThunder2);
        return V(lighting, isFlashing) > 0;
    }, int(kFirstMax) + 10);
    ASSERT_TRUE(flashed) << "no flash came" << Where();
    EXPECT_NEAR(waited, first, 2) << "the flash did not come when its countdown ran out";
    clap = clap || gametest::Sounding(a::kSoundThunder1) || gametest::Sounding(a::kSoundThunder2);
    EXPECT_TRUE(clap) << "the flash came without a thunder clap";
    // The steady storm's next gap is its shortest, never a random one.
    EXPECT_NEAR(V(lighting, countdown), kSteadyGap, 1) << "the steady storm's next flash is not 300 frames off";
    EXPECT_EQ(ToReal(F().Of(P())[isDead]), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
