// A dying player at the stages' warps, by key presses alone. In stage 17 a
// big saw turns in the mouth of a bonus warp: a player on its own who jumps
// into it dies there, and the warp takes the dying touch as a death bonus,
// the stage to start again after its card. A jump pressed while the card
// may be skipped skips it and brings the stage's restart near. In the
// minigame room m4 a saw turns in the mouth of a plain warp: the
// player dies there the same way, and the warp, taking the dying touch,
// holds the stage's restart back until it has taken the player through.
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

constexpr int kLeft = 37, kRight = 39;
// The death bonus's skip: the frames of the touch from which a jump skips
// the card, and the stage's restart a skip leaves.
constexpr double kSkipFrom = 148, kSkipRestart = 129;
// The stage's restart held back by a plain warp's dying touch.
constexpr double kPlainHold = 600;

class DyingWarpPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, int(kJumpKey)}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    bool Dying() { return Exists(a::kPlayerOne) && IsTrue(F().Of(P())[isDying]); }
    double StageAlarm() { return ToReal(F().Of(First(a::oStage))[names::alarm][0]); }
    std::string Where() {
        return " player box " + std::to_string(Of(bbox_left)) + ".." + std::to_string(Of(bbox_right)) + "," +
               std::to_string(Of(bbox_top)) + PlayAt(m_errors);
    }
    // The room afresh, on foot: a walk under the warp that holds the saw and
    // a jump into it; the player dies there and the warp takes the dying
    // touch, a bonus entrance (-1) or a plain warp (1). The warp.
    Val DeathInTheSawWarp(int32_t room, double kind) {
        EnterAfreshOnFoot(room);
        if (HasFatalFailure()) return Val(-4.0);
        const Val warp = SawWarp();
        EXPECT_FALSE(Eq(warp, -4)) << "the saw is not in a warp's mouth";
        if (Eq(warp, -4)) return warp;
        EXPECT_EQ(V(warp, nonBonus), kind) << "the warp is of another kind";
        Down(kRight);
        const bool under = Until([&] { return Of(bbox_right) >= V(warp, bbox_left) + 8; }, 360);
        Up(kRight);
        EXPECT_TRUE(under) << "the walk never came under the warp" << Where();
        if (!under) return Val(-4.0);
        Down(kJumpKey);
        const bool died = Until([&] { return Dying(); }, 30);
        Up(kJumpKey);
        EXPECT_TRUE(died) << "the jump into the warp met no saw" << Where();
        const bool taken = died && Until([&] { return V(warp, collided) > 0; }, 60);
        EXPECT_TRUE(taken) << "the warp took no dying touch" << Where();
        return taken ? warp : Val(-4.0);
    }
};

// The dying player presses jump once the death bonus's card may be skipped:
// the warp takes the skip at once, and the stage, which would have waited
// out the card, starts again 129 frames later, the player back at its
// start and the bonus room never entered.
TEST_F(DyingWarpPlay, AJumpInTheDeathBonusSkipWindowBringsTheStagesRestartNear) {
    const Val warp = DeathInTheSawWarp(a::s17, -1);
    if (HasFailure()) return;
    ASSERT_TRUE(Until([&] { return V(warp, collided) >= kSkipFrom + 2; }, 300)) << "the touch stopped counting";
    ASSERT_TRUE(Dying()) << "the player is no longer dying" << Where();
    const double waiting = StageAlarm();
    ASSERT_GT(waiting, kSkipRestart + 100) << "the stage's restart is already near";
    Down(kJumpKey);
    const bool skipped = Until([&] { return V(warp, collided) == 9999; }, 10);
    Up(kJumpKey);
    ASSERT_TRUE(skipped) << "the jump did not skip the card" << Where();
    const double restart = StageAlarm();
    EXPECT_LE(restart, kSkipRestart) << "the skip left the stage's restart where it was";
    EXPECT_GE(restart, kSkipRestart - 2);
    const int32_t bonusRoom = int32_t(V(warp, target_Room));
    bool warped = false;
    int frames = 0;
    ASSERT_TRUE(Until([&] {
        ++frames;
        warped = warped || G().Room() == bonusRoom;
        return G().Room() == a::s17 && Exists(a::kPlayerOne) && !Dying() && TakesInput();
    }, 600)) << "the stage did not start again" << Where();
    EXPECT_LE(frames, kSkipRestart + 60) << "the stage waited out the card";
    EXPECT_FALSE(warped) << "the skip warped to the bonus room";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
namespace {

// The minigame room m4: the player dies on the saw in the plain
// warp's mouth, and the death sets the stage to start again soon. The warp
// takes the dying touch and holds the restart back to 600 frames, so that
// its own cover and warp come first: the room is left through the warp a
// while after the death would have restarted it, and the player is back at
// the room's start, alive.
TEST_F(DyingWarpPlay, ADyingTouchOnAPlainWarpHoldsTheStagesRestartBackForTheWarp) {
    const Val warp = DeathInTheSawWarp(a::m4, 1);
    if (HasFailure()) return;
    EXPECT_EQ(V(warp, collided), 1);
    const double restart = StageAlarm();
    EXPECT_LE(restart, kPlainHold) << "the touch did not hold the stage's restart back";
    EXPECT_GE(restart, kPlainHold - 1) << "the touch did not hold the stage's restart back";
    int frames = 0;
    bool warping = false;
    ASSERT_TRUE(Until([&] {
        ++frames;
        warping = warping || IsTrue(F().global[g::player_Warping]);
        return G().Room() != a::m4;
    }, 600)) << "the room was never left" << Where();
    EXPECT_TRUE(warping) << "the warp never took the player";
    EXPECT_GT(frames, 100) << "the stage started again before the warp came";
    ASSERT_TRUE(Until([&] { return G().Room() == a::m4 && Exists(a::kPlayerOne) && !Dying() && TakesInput(); }, 300))
        << "the warp did not lead back into the room" << Where();
    EXPECT_LT(Of(bbox_right), V(SawWarp(), bbox_left)) << "the player is not back at the room's start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
