// Stage 10's first bridge wheel struck in play by key presses alone: the
// strike spins it, so that it turns through its frames in the striker's
// facing, ticking on its even frames, and rolls on to rest on its first
// frame with the rest click; struck again once its bridge stands, it spins
// and clicks just the same and lays out no second bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the arrows walk, Z attacks.
constexpr int kLeft = 37, kRight = 39, kAttack = 90;
// Frames any one walk or strike may take; frames a whole spin and its
// roll on to rest may take.
constexpr int kStrikeFrames = 90, kSpinFrames = 240;
// How far short of the wheel the walk back to its near side stops.
constexpr double kBackShort = 24;

class BridgeWheel : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kRight, 0);
        StagePlay::TearDown();
    }
    // A walk left until the player's box stands clear of the wheel on its
    // left, and the stop there; whether it came.
    bool BackToTheNearSide(const Val& wheel) {
        if (Of(bbox_right) < V(wheel, bbox_left) - kBackShort) return true;
        Down(kLeft);
        const bool clear = Until([&] { return Of(bbox_right) < V(wheel, bbox_left) - kBackShort; }, kStrikeFrames);
        Up(kLeft);
        return clear && Until([&] { return Of(speed_H) == 0; }, kStrikeFrames);
    }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }

    // What a watched spin showed, from the strike until the wheel is at rest.
    struct Spin {
        std::set<int> frames;      // the frames drawn
        int backSteps = 0;         // frame changes against the striker's facing
        int ticks = 0;             // frames the tick was heard on
        bool restBeforeEnd = false;  // the rest click heard while it still turned
        bool restAtEnd = false;      // the rest click heard as it came to rest
        bool rested = false;         // back on frame 0 and no longer spinning
    };
    // The attack held until the wheel spins, then the wheel watched frame by
    // frame until it is at rest again (and the rest click has had its frames
    // to be heard).
    Spin StrikeAndWatch(const Val& wheel) {
        Spin s;
        // The clicks of an earlier spin played out first.
        Until([] { return !gametest::Sounding(a::kSoundWheelRest) && !gametest::Sounding(a::kSoundWheelTick); },
              kStrikeFrames);
        Down(kAttack);
        const bool struck = Until([&] { return V(wheel, isSpinning) > 0; }, kStrikeFrames);
        Up(kAttack);
        if (!struck) return s;
        int last = int(V(wheel, roundedFrame));
        int restFrames = -1;
        for (int n = 0; n < kSpinFrames && restFrames < gametest::kHeardFrames; ++n) {
            // A run on through the wheel, out of the attack's reach on its
            // far side, so that the one strike spins it: the strike starts
            // the attack's lunge again, and a box still in the wheel when
            // its pause runs out strikes it again. A turn back leaves the
            // box where it is, and the held arrow steers the lunge, so it
            // would strike it again facing the other way.
            if (n == 0) Down(kRight);
            if (Of(bbox_left) > V(wheel, bbox_right) + 2) Up(kRight);
            G().Frames(1);
            const int now = int(V(wheel, roundedFrame));
            const bool spinning = V(wheel, isSpinning) > 0;
            s.frames.insert(now);
            // Forward is up the frames, wrapping from the last to 0.
            if (now != last && now != 0 && now < last) ++s.backSteps;
            last = now;
            if (gametest::Sounding(a::kSoundWheelTick)) ++s.ticks;
            const bool rest = gametest::Sounding(a::kSoundWheelRest);
            if (restFrames < 0 && !spinning && now == 0 && V(wheel, frame) == 0) restFrames = 0;
            if (restFrames >= 0) {
                s.restAtEnd = s.restAtEnd || rest;
                ++restFrames;
            } else if (rest) {
                s.restBeforeEnd = true;
            }
        }
        Up(kRight);
        s.rested = restFrames >= 0;
        return s;
    }
};

// The walker strikes the wheel facing right and runs on through it, so it
// turns forward through every one of its frames, fast and then slower,
// ticking as it goes, and rolls on past its last frame onto the first, where
// it clicks to rest. The first strike lays the bridge out; a second, once
// the bridge stands, made from the wheel's left again, spins the wheel and
// clicks the same and leaves the one bridge it has.
TEST_F(BridgeWheel, AStruckWheelTurnsTicksAndClicksToRest) {
    EnterStage(a::s10);
    ASSERT_TRUE(Exists(a::oBridgeWheel)) << "the stage holds no bridge wheel";
    const Val wheel = First(a::oBridgeWheel);
    const int frames = int(V(wheel, image_number));
    ASSERT_GT(frames, 2) << "the wheel has no frames to turn through";
    EXPECT_EQ(V(wheel, roundedFrame), 0);

    for (int strike = 1; strike <= 2; ++strike) {
        SCOPED_TRACE("strike " + std::to_string(strike));
        ASSERT_TRUE(BackToTheNearSide(wheel)) << "the walk back past the wheel never came" << Where();
        ASSERT_TRUE(WalkUpTo(wheel)) << Where();
        const Spin s = StrikeAndWatch(wheel);
        ASSERT_TRUE(s.rested) << "the wheel never came back to rest" << Where();
        EXPECT_EQ(int(s.frames.size()), frames) << "the wheel did not turn through all its frames";
        EXPECT_EQ(s.backSteps, 0) << "the wheel turned against the striker's facing";
        EXPECT_GT(s.ticks, 0) << "the wheel turned without a tick";
        EXPECT_FALSE(s.restBeforeEnd) << "the rest click came while the wheel still turned";
        EXPECT_TRUE(s.restAtEnd) << "the wheel came to rest without its click";
        ASSERT_TRUE(Until([&] { return V(wheel, isActive) == 2; }, 120)) << "the bridge never finished";
        EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oOneWay_T_BridgeWheel))), V(wheel, bridge_Length))
            << "the bridge units are not the one bridge's";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
