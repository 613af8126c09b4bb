// The Ruzova character met in stage 25's run before the boss fight, played
// by key presses alone through the real start-up: standing on the floor
// ahead of the start, it faces the player coming near and, once it has come
// within 60 pixels, runs off, speeding up to its top speed, with its sound at
// the end of every animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
// How near the player sets the stage Ruzova running, its speed-up a step and
// its top speed.
constexpr double kReach = 60, kRunAccel = 0.1, kRunSpeed = 2.35;

class StageAppearancePlay : public gametest::StagePlay {
protected:
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    // The voices of the sound started on the instance's emitter in the
    // last frame.
    std::vector<float> StartedOn(const Val& inst, int32_t sound) {
        std::vector<float> pitches;
        const AudioEmitter* on = Audio_GetEmitter(int32_t(V(inst, sEmitter)));
        for (const auto& start : gametest::Started().recent) {
            if (start.frame == gametest::Started().frame && int32_t(start.voice.assetId) == sound &&
                start.voice.emitter == on) {
                pitches.push_back(start.voice.pitch);
            }
        }
        return pitches;
    }
};

// The Ruzova on the floor ahead faces the player walking up from the start
// and stands still until the player is within 60 pixels; from the first
// step within reach it runs toward increasing x, 0.1 a step faster each step
// the player stays within reach, to 2.35 on the 24th, and holds that speed
// once the player has stopped and fallen behind; at the end of each loop of
// its frames it sounds its step, on alternating pitches.
TEST_F(StageAppearancePlay, TheStageRuzovaRunsOffOnceAPlayerComesWithinReach) {
    EnterAfresh(a::s25);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oRuzova_Fake)) << "stage 25 holds no stage Ruzova";
    const Val ruzova = First(a::oRuzova_Fake);
    ASSERT_GT(V(ruzova, x), Of(x) + kReach) << "the Ruzova stands within reach of the start";
    EXPECT_EQ(V(ruzova, image_xscale), -1) << "the Ruzova does not face the player";
    EXPECT_EQ(V(ruzova, accel_Move), 0);
    auto distance = [&] { return std::hypot(V(ruzova, x) - Of(x), V(ruzova, y) - Of(y)); };

    // The walk up: it waits while the player is out of reach, and the first
    // step that begins with the player within reach sets it off.
    const double standsAt = V(ruzova, x);
    double before = distance();
    Down(kRight);
    const bool off = Until([&] {
        const bool running = V(ruzova, accel_Move) > 0;
        if (!running) {
            EXPECT_GE(before, kReach) << "the player came within reach and the Ruzova stood";
            EXPECT_EQ(V(ruzova, x), standsAt) << "it moved with the player out of reach";
        }
        if (!running) before = distance();
        return running;
    }, 600);
    ASSERT_TRUE(off) << "the Ruzova never ran" << Where();
    EXPECT_LT(before, kReach) << "it ran with the player out of reach";
    EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), kRunAccel);
    EXPECT_NEAR(V(ruzova, x), standsAt + kRunAccel, 1e-3) << "the first step within reach did not move it";

    // The player walks on behind it: a tenth faster each step, never over
    // its top speed, moving by its speed each step.
    int steps = 1;
    while (V(ruzova, accel_Move) < kRunSpeed && steps < 60) {
        const double x0 = V(ruzova, x), speed = V(ruzova, accel_Move);
        ASSERT_LT(distance(), kReach) << "the walk fell out of reach" << Where();
        G().Frames(1);
        ++steps;
        EXPECT_NEAR(V(ruzova, accel_Move), std::min(speed + kRunAccel, kRunSpeed), 1e-3) << "step " << steps;
        EXPECT_NEAR(V(ruzova, x), x0 + V(ruzova, accel_Move), 1e-3) << "step " << steps;
    }
    EXPECT_EQ(steps, 24) << "it did not reach its top speed on the 24th step within reach";
    EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), kRunSpeed);
    Up(kRight);

    // The player stops; the Ruzova runs on at its top speed, out of reach,
    // facing the player behind it. Each time its loop of frames ends it
    // sounds its step, on alternating pitches, and at no other frame.
    std::vector<float> pitches;
    int ends = 0;
    for (int n = 0; n < 60; ++n) {
        const double x0 = V(ruzova, x), frame = V(ruzova, image_index);
        G().Frames(1);
        EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), kRunSpeed) << "frame " << n;
        EXPECT_NEAR(V(ruzova, x), x0 + kRunSpeed, 1e-3) << "frame " << n;
        const bool ended = V(ruzova, image_index) < frame;
        ends += ended;
        const std::vector<float> started = StartedOn(ruzova, a::kSoundRuzovaSpin);
        EXPECT_EQ(started.size(), ended ? 1u : 0u) << "frame " << n << (ended ? ", the loop's end" : "");
        if (!started.empty()) pitches.push_back(started.back());
    }
    EXPECT_GT(distance(), kReach) << "the stopped player kept up" << Where();
    EXPECT_EQ(V(ruzova, image_xscale), -1) << "it turned from the player behind it";
    EXPECT_GE(ends, 5) << "its animation hardly ended";
    ASSERT_GE(pitches.size(), 3u);
    EXPECT_NE(pitches[0], pitches[1]) << "the step sound keeps one pitch";
    for (size_t k = 2; k < pitches.size(); ++k) EXPECT_EQ(pitches[k], pitches[k - 2]) << "start " << k;
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
