// A dying player at the stages' warps, by key presses alone. In stage 17 a
// big saw turns in the mouth of a bonus warp: a player on its own who jumps
// into it dies there, and the warp takes the dying touch as a death bonus,
// the stage to start again after its card. A jump pressed while the card
// may be skipped skips it and brings the stage's restart near.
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
    // Stage 17 afresh, on foot: a walk under the warp that holds the saw and
    // a jump into it; the player dies there and the warp takes the dying
    // touch. The warp.
    Val DeathInTheSawWarp() {
        EnterAfreshOnFoot(a::s17);
        if (HasFatalFailure()) return Val(-4.0);
        const Val warp = SawWarp();
        EXPECT_FALSE(Eq(warp, -4)) << "the saw is not in a warp's mouth";
        if (Eq(warp, -4)) return warp;
        EXPECT_EQ(V(warp, nonBonus), -1) << "the warp is no bonus entrance";
        Down(kRight);
        const bool under = Until([&] { return Of(bbox_right) >= V(warp, bbox_left) + 8; }, 360);
        Up(kRight);
        EXPECT_TRUE(under) << "the walk never came under the warp" << Where();
        if (!under) return Val(-4.0);
        Down(kJumpKey);
        const bool died = Until([&] { return Dying(); }, 30);
        Up(kJumpKey);
        EXPECT_TRUE(died) << "the jump into the warp met no saw" << Where();
        const bool taken = died && Until([&] { return V(warp, deathBonus) == 1; }, 60);
        EXPECT_TRUE(taken) << "the warp took no dying touch" << Where();
        return taken ? warp : Val(-4.0);
    }
};

// The dying player presses jump once the death bonus's card may be skipped:
// the warp takes the skip at once, and the stage, which would have waited
// out the card, starts again 129 frames later, the player back at its
// start and the bonus room never entered.
TEST_F(DyingWarpPlay, AJumpInTheDeathBonusSkipWindowBringsTheStagesRestartNear) {
    const Val warp = DeathInTheSawWarp();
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
