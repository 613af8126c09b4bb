// The climbing minigame (s93) played by key presses, over what its meter
// does beyond a plain climb: the intro's held climb, which fills it and
// drops the climber back to the floor before the clock starts; down held
// fills the meter five points a frame, and a meter filled to the top drops
// the climber with the drop's sound, sinking onto the floor in the falling
// pose while the meter drains back to empty; the climb's own sound on the second and fourth frames of the
// climbing pose; and the salamancer's knock-back lifting the climber over
// the kerb in its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls: up climbs, down fills the meter.
constexpr int kUp = 38, kDown = 40;
// The climber's states: hanging, climbing, dropping, knocked back.
constexpr double kHanging = 0, kClimbing = 24, kDropping = 18, kKnockedBack = 16;
// The poses: hanging, climbing, dropping.
constexpr double kHangPose = 35, kClimbPose = 42, kDropPose = 23;
constexpr double kFull = 100;

class ClimbMeter : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kUp, 0);
        IO_OnKeyUp(kDown, 0);
        StagePlay::TearDown();
    }
    double Mode() { return ToReal(F().global[g::mode_Minigame]); }
    double Meter() { return Of(substate_COYOTETIME); }
    static constexpr int kIntroFrames = 400;
    // From the arcade hub, which ends any minigame mode, into the climb, its
    // intro still to play.
    void IntoTheClimbsIntro() {
        ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
        ASSERT_TRUE(Until([&] { return Mode() == 0; }, 30)) << "the hub kept minigame mode " << Mode();
        ASSERT_TRUE(G().Enter(a::s93));
        ASSERT_TRUE(Until([&] { return G().Room() == a::s93 && Mode() == 3; }, 30));
    }
    // The same, and the intro played out: the clock runs.
    void IntoTheClimb() {
        IntoTheClimbsIntro();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + " meter " + std::to_string(Meter()) + " pose " +
               std::to_string(Of(object_Sprite)) + G().Errors(m_errors);
    }
};

// The climb's intro holds the climb for the climber, no key pressed: it
// climbs, the meter filling faster than a held up fills it, a point and
// 0.15 a frame, so that by the hold's end the meter is full; let go, the
// climber drops with the drop's sound and sinks back onto the floor while
// the meter drains, and it hangs there, the meter empty, when the clock
// starts.
TEST_F(ClimbMeter, TheIntrosHeldClimbFillsTheMeterAndDropsTheClimberBackOntoTheFloor) {
    IntoTheClimbsIntro();
    if (HasFatalFailure()) return;
    const double floor = Of(y);
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kIntroFrames)) << "the intro never climbed" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::timer_Stop])) << "the climb came after the intro" << Where();
    for (int n = 0; n < 10; ++n) {
        const double meter = Meter(), height = Of(y);
        G().Frames(1);
        ASSERT_EQ(Of(state), kClimbing) << Where();
        EXPECT_NEAR(Meter() - meter, 1.15, 1e-9) << "the held climb fills the meter otherwise" << Where();
        EXPECT_NEAR(height - Of(y), 0.5, 1e-4) << "the held climb does not rise" << Where();
    }
    double top = Of(y);
    ASSERT_TRUE(Until([&] {
        top = std::min(top, Of(y));
        return Of(state) != kClimbing;
    }, kIntroFrames)) << "the held climb never ended" << Where();
    EXPECT_EQ(Of(state), kDropping) << "let go, the climber did not drop" << Where();
    EXPECT_TRUE(Sounding(a::kDropSound)) << "the drop is silent";
    EXPECT_GE(Meter(), kFull) << "the meter was not full at the hold's end" << Where();
    EXPECT_LT(top, floor - 40) << "the held climb did not climb far" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    EXPECT_EQ(Of(state), kHanging) << "the clock started before the climber hung again" << Where();
    EXPECT_EQ(Meter(), 0) << Where();
    // The sinking stops as the floor comes within a pixel below.
    EXPECT_NEAR(Of(y), floor, 1) << "the climber did not sink back onto the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A climb of 23 points on the meter, then down held: five points a frame
// while hanging, so the meter passes the top on its sixteenth frame.
// There the climber drops, with the drop's sound: the meter is held at the
// top, then drains 1.75 a frame while the climber sinks 0.8 a frame in the
// falling pose, down is no longer heard, and on the floor the sinking
// stops. Drained to empty, the climber hangs again.
TEST_F(ClimbMeter, DownFillsTheMeterAndAFullMeterDropsTheClimberTillItDrains) {
    IntoTheClimb();
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kUp, 0, false);
    G().Frames(23);
    IO_OnKeyUp(kUp, 0);
    ASSERT_EQ(Meter(), 23) << Where();
    IO_OnKeyDown(kDown, 0, false);
    for (int n = 1; n < 16; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(state), kHanging) << "frame " << n << Where();
        ASSERT_EQ(Meter(), 23 + 5 * n) << Where();
        ASSERT_EQ(Of(object_Sprite), kHangPose) << Where();
    }
    G().Frames(1);
    EXPECT_TRUE(Sounding(a::kDropSound)) << "the drop is silent";
    ASSERT_EQ(Of(state), kDropping) << "the full meter did not drop the climber" << Where();
    EXPECT_EQ(Of(object_Sprite), kDropPose) << Where();
    // Past the top on the frame of the drop; held at the top on the next.
    EXPECT_EQ(Meter(), 103) << Where();
    double height = Of(y);
    G().Frames(1);
    EXPECT_EQ(Meter(), kFull) << "the meter was not held at the top" << Where();
    EXPECT_NEAR(Of(y) - height, 0.8, 1e-4) << "the dropping climber does not sink" << Where();
    for (int n = 0; n < 4; ++n) {
        const double meter = Meter();
        height = Of(y);
        G().Frames(1);
        EXPECT_EQ(Of(state), kDropping) << Where();
        EXPECT_NEAR(meter - Meter(), 1.75, 1e-9) << "the meter does not drain" << Where();
        EXPECT_NEAR(Of(y) - height, 0.8, 1e-4) << Where();
    }
    IO_OnKeyUp(kDown, 0);
    // On the floor the sinking stops, and the meter drains on to empty.
    ASSERT_TRUE(Until([&] {
        const bool still = Of(y) == height;
        height = Of(y);
        return still;
    }, 20)) << "the climber sank through the floor" << Where();
    const double floor = Of(y);
    ASSERT_TRUE(Until([&] { return Of(state) != kDropping; }, 80)) << "the meter never drained" << Where();
    EXPECT_EQ(Of(state), kHanging) << Where();
    EXPECT_EQ(Meter(), 0) << Where();
    EXPECT_EQ(Of(y), floor) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Up held climbs in the climbing pose, whose frames run on: the climb's
// sound is heard on its second and fourth frames, not on the others.
TEST_F(ClimbMeter, TheClimbSoundsOnTheClimbingPosesSecondAndFourthFrames) {
    IntoTheClimb();
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kUp, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing && Of(object_Sprite) == kClimbPose; }, 5)) << Where();
    int heard = 0, frames = 0;
    double last = -1;
    for (int n = 0; n < 48; ++n) {
        G().Frames(1);
        const double frame = std::floor(Of(image_index));
        if (frame == last) continue;
        last = frame;
        ++frames;
        // A sound started this frame: the voices heard now, not three back.
        const bool started = gametest::Started().recent.size() > 0 &&
                             gametest::Started().recent.back().frame == gametest::Started().frame &&
                             gametest::Started().recent.back().voice.assetId == uint32_t(a::kClimbSound);
        if (frame == 1 || frame == 3) {
            EXPECT_TRUE(Sounding(a::kClimbSound)) << "no climb sound on frame " << frame << Where();
            if (started) ++heard;
        } else {
            EXPECT_FALSE(started) << "the climb sounded on frame " << frame << Where();
        }
    }
    IO_OnKeyUp(kUp, 0);
    EXPECT_GE(frames, 8) << "the climbing pose's frames do not run" << Where();
    EXPECT_GT(heard, 2) << "the climb is silent" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Up climbs into the salamancer over the climb, whose touch knocks the
// climber back to the left, sliding on a push that decays. At the slide's
// far end the low kerb in the air stands in its way: the frame the
// climber meets it, it is lifted over it by the push's size and two pixels
// and does not advance; then it slides on above it, the kerb passed.
TEST_F(ClimbMeter, TheKnockedBackClimberIsLiftedOverTheKerbInItsWay) {
    IntoTheClimb();
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kUp, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kKnockedBack; }, 200)) << "the climber was never knocked back" << Where();
    IO_OnKeyUp(kUp, 0);
    const double slideY = Of(y);
    bool lifted = false;
    for (int n = 0; n < 25 && Of(state) == kKnockedBack && !lifted; ++n) {
        const double push = Of(accel_Deflect), before = Of(x), height = Of(y);
        G().Frames(1);
        if (Of(y) == height) continue;
        lifted = true;
        EXPECT_NEAR(height - Of(y), std::abs(push) + 2, 1e-4) << "not lifted by the push and two pixels" << Where();
        EXPECT_EQ(Of(x), before) << "the climber advanced on the frame it met the kerb" << Where();
        EXPECT_NEAR(Of(accel_Deflect), push * 0.962, 1e-9) << Where();
    }
    ASSERT_TRUE(lifted) << "the slide never met the kerb" << Where();
    EXPECT_LT(Of(y), slideY) << Where();
    const double over = Of(x);
    G().Frames(1);
    EXPECT_LT(Of(x), over) << "the climber did not slide on over the kerb" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
