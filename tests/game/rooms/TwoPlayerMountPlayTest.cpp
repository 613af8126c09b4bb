// A mount that shields its rider, with two players at play: the first
// stage entered from the title and walked on the keyboard until its turtle
// joins, two players switched on in the options, and in stage 16 the first
// player rides the Hue its statue lets out into stage 40's first bonus room,
// whose harmful pool knocks it off while the second stands far from harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int32_t kFirst = a::kPlayerOne;
constexpr int32_t kSecond = a::kPlayerTwo;
// The default controls of the first keyboard column.
constexpr int kSpace = 32;
constexpr int kLeft = 37, kRight = 39, kDown = 40;
// Frames the steps may take.
constexpr int kMoveFrames = 120;

class TwoPlayerMount : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kSpace, kLeft, kRight, kDown}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        const Val first = First(kFirst);
        return PlayAt(m_errors) + ", first at " + std::to_string(V(first, x)) + "," + std::to_string(V(first, y)) +
               " state " + std::to_string(V(first, state)) + " mount " + std::to_string(V(first, state_MOUNT_ID));
    }
    // The first stage with its turtle, two players switched on from the
    // keyboard in the pause menu's options, and back in play.
    void TwoPlayersOn() {
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        ASSERT_TRUE(Settled()) << "the players never settled" << Where();
    }
};

}  // namespace

// Two players roaming free: the first bumps stage 16's Hue statue, rides
// the Hue let out on into stage 40's first bonus room and walks it back into
// the harmful pool behind the start, the second standing by the start. The
// pool's hit is taken by the Hue, which runs off; with two players the
// grace after it is a single frame for both while the partner stands far
// from any harm, and the fleeing Hue then keeps them both safe through the
// hit's pause for a whole window.
TEST_F(TwoPlayerMount, AHitTakenByTheMountWithTwoPlayersGivesBothASingleFrameOfGrace) {
    TwoPlayersOn();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Settled()) << Where();
    {
        const Val first = First(kFirst), second = First(kSecond);
        ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam]) && IsTrue(F().Of(second)[isPlayer]))
            << "the two players do not roam free" << Where();
        ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    }
    ASSERT_TRUE(G().Enter(a::s40b1)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
    G().Frames(30);
    const Val first = First(kFirst), second = First(kSecond);
    ASSERT_EQ(V(first, state_MOUNT_ID), a::kZiv) << "the Hue did not come along" << Where();
    const double window = V(first, invincibility_Window);
    ASSERT_GT(window, 1);
    IO_OnKeyDown(kLeft, 0, false);
    const bool off = Until([&] { return V(first, state_MOUNT_ID) == -4; }, 400);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(off) << "the pool never knocked the rider off" << Where();
    ASSERT_TRUE(Exists(a::kZiv)) << "no Hue was left behind";
    EXPECT_EQ(V(First(a::kZiv), isRunning), 2) << "the Hue does not run off";
    EXPECT_EQ(V(first, isDead), 0) << "the hit reached the rider";
    EXPECT_EQ(V(first, invincibility), 1) << "not the two players' single frame of grace" << Where();
    EXPECT_EQ(V(second, invincibility), 1) << "the partner's grace is not a single frame" << Where();
    G().Frames(1);
    EXPECT_GE(V(first, invincibility), window) << "the fleeing Hue did not keep the rider safe";
    EXPECT_GE(V(second, invincibility), window) << "the fleeing Hue did not keep the partner safe";
    EXPECT_EQ(G().Errors(m_errors), "");
}
