// The Viraz and Ruzova characters met in stage 25's run before the boss
// fight, played by key presses alone through the real start-up: the Viraz
// hovering ahead of the start flies off once seen, and a player jumping into
// its flight knocks it into a tumbling fall and is thrown back; the Ruzova
// standing on the floor further on faces the player coming near and, once it
// has come within 60 pixels, runs off, speeding up to its top speed, with its
// sound at the end of every animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39;
// The stage Viraz's modes.
constexpr double kWaiting = 1, kFlying = 2, kKnockedDown = 3;
// The player's thrown-back state.
constexpr double kThrownBack = 16;
// How near the player sets the stage Ruzova running, its speed-up a step and
// its top speed.
constexpr double kReach = 60, kRunAccel = 0.1, kRunSpeed = 2.35;

class StageAppearancePlay : public gametest::StagePlay {
protected:
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    bool Shows(const Val& inst, int32_t sprite) {
        return Eq(F().Of(inst)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite));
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

// The Viraz waits, out of view, until the walk right brings it into view,
// then flies off toward the start. A player turned back under it jumps into
// it: it is knocked away from the player, turned to face it, with the hit's
// two sounds, and the player is thrown back. Then it tumbles: pushed on at
// its knock speed and falling faster by the gravity each step up to four
// pixels a step, with no sway, down through the floor.
TEST_F(StageAppearancePlay, AJumpIntoTheFlyingVirazKnocksItIntoATumblingFallAndThrowsThePlayerBack) {
    EnterAfresh(a::s25);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oViraz_Fake)) << "no Viraz in the stage";
    const Val viraz = First(a::oViraz_Fake);
    const double startX = V(viraz, x);
    EXPECT_EQ(V(viraz, isActive), kWaiting) << "the Viraz took off unseen";
    EXPECT_EQ(V(viraz, x), startX);

    Down(kRight);
    const bool seen = Until([&] { return V(viraz, isActive) == kFlying; }, 300);
    Up(kRight);
    ASSERT_TRUE(seen) << "the walk never brought the Viraz into view" << Where();
    EXPECT_EQ(V(viraz, speed_H), -2.175);
    EXPECT_TRUE(Shows(viraz, a::kSpriteVirazFakeFlight));

    // Back to the start, where it flies lowest, and up into it as it comes
    // over: the jump rises for some 22 frames, in which the Viraz comes 48
    // pixels nearer.
    Down(kLeft);
    const bool back = Until([&] { return Of(x) <= 160; }, 300);
    Up(kLeft);
    ASSERT_TRUE(back) << Where();
    auto middle = [&](const Val& inst) { return (V(inst, bbox_left) + V(inst, bbox_right)) / 2; };
    ASSERT_TRUE(Until([&] { return middle(viraz) - middle(P()) <= 48; }, 300)) << "the Viraz never came over" << Where();
    Down(kJumpKey);
    const bool hit = Until([&] { return V(viraz, isActive) != kFlying; }, 40);
    Up(kJumpKey);
    ASSERT_TRUE(hit) << "the jump missed the flying Viraz; it is at " << V(viraz, x) << "," << V(viraz, y) << Where();
    ASSERT_EQ(V(viraz, isActive), kKnockedDown) << Where();
    // The player came from its left: it is pushed right and faces left.
    EXPECT_LT(Of(x), V(viraz, x)) << Where();
    EXPECT_EQ(V(viraz, speed_H), 1.5);
    EXPECT_EQ(V(viraz, speed_V), -2.8);
    EXPECT_EQ(V(viraz, image_xscale), -1);
    EXPECT_EQ(V(viraz, object_Direction), -1);
    EXPECT_TRUE(Shows(viraz, a::kSpriteVirazFakeTumble));
    EXPECT_EQ(V(viraz, squish_XScale), 1.5);
    EXPECT_EQ(V(viraz, squish_YScale), 1.25);
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeflect)) << "the hit's deflect sound is not heard";
    EXPECT_TRUE(gametest::Sounding(a::kSoundVirazFakeHit)) << "the hit's own sound is not heard";
    EXPECT_EQ(Of(state), kThrownBack) << "the player was not thrown back" << Where();
    EXPECT_TRUE(IsTrue(F().Of(P())[state_DEFLECT_REMAINING]));
    EXPECT_EQ(Of(accel_Deflect), -2.9) << "the throw is not the Viraz's" << Where();

    // The player is thrown back, away from the Viraz.
    const double thrownFrom = Of(x);
    G().Frames(10);
    EXPECT_LT(Of(x), thrownFrom - 5) << "the player was not thrown back" << Where();

    // The tumble: each step it moves by its speeds, then falls faster by the
    // gravity, up to 4.
    const double gravity = ToReal(F().global[g::gravity]);
    ASSERT_GT(gravity, 0);
    bool capped = false;
    for (int n = 0; n < 120 && V(viraz, y) < 720; ++n) {
        const double x0 = V(viraz, x), y0 = V(viraz, y), fall = V(viraz, speed_V);
        G().Frames(1);
        ASSERT_EQ(V(viraz, isActive), kKnockedDown) << "step " << n;
        EXPECT_NEAR(V(viraz, x), x0 + 1.5, 1e-3) << "step " << n;
        EXPECT_NEAR(V(viraz, y), y0 + fall, 1e-3) << "it swayed or fell otherwise, step " << n;
        EXPECT_DOUBLE_EQ(V(viraz, speed_V), std::min(fall + gravity, 4.0)) << "step " << n;
        EXPECT_TRUE(Shows(viraz, a::kSpriteVirazFakeTumble)) << "step " << n;
        EXPECT_EQ(V(viraz, image_index), V(viraz, image_number) - 1) << "the tumble did not hold its last frame";
        capped = capped || V(viraz, speed_V) == 4;
    }
    EXPECT_TRUE(capped) << "the fall never reached its top speed";
    EXPECT_GT(V(viraz, y), 608) << "the tumble stopped on the floor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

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
