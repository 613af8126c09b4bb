// Stage 28's rising water played by key presses alone, up to its top: the
// run to the magma well and back into the lava bonus room, whose bonus is
// lost, sets the water rising from the default return's level; near the
// room's top it slows by its step to a stop and stays there. (A program of
// its own: the run from the restarted stage is played as the game's first.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kJump = 32;
// Stage 28's rising water, as a player brings it about (the stage restarted
// from the pause menu, the run to the magma well and back into a bonus
// room, whose bonus is lost).
class Stage28Rise : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    static constexpr int kLeft = 37, kRight = 39, kEscape = 27, kEnter = 13, kDown = 40;
    static constexpr int kHop = 14;
    static constexpr double kRestartRow = 101, kYesRow = 80, kNoRow = 81;
    static constexpr int32_t kWaterBody = 133007;
    static constexpr int kWalkFrames = 900;

    // The row the open menu has chosen.
    double Chosen() {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    }
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
    // The placed instance of the object with the id, or -4.
    Val Placed(int32_t object, double id) {
        for (const Val& each : All(object)) {
            if (ToReal(each) == id) return each;
        }
        return Val(-4.0);
    }
    // Walks with the arrow key until done holds, jumping each charge of the
    // chaser as it comes near from behind (from the left).
    bool WalkJumpingTheCharges(int key, const std::function<bool()>& done, int limit) {
        Down(key);
        int held = 0;
        bool reached = false;
        for (int n = 0; n < limit && !reached && Of(isDead) == 0; ++n) {
            G().Frames(1);
            const Val chaser = First(a::kEdgeCharger);
            const double cx = Exists(a::kEdgeCharger) ? V(chaser, x) : -1, closing = cx - m_chaserWas;
            m_chaserWas = cx;
            if (held > 0) {
                if (--held == 0) Up(kJump);
            } else if (cx >= 0 && Of(x) - cx > 0 && Of(x) - cx < 70 && closing > 4 && OnGround()) {
                Down(kJump);
                held = kHop;
            }
            reached = done();
        }
        Up(key);
        Up(kJump);
        return reached;
    }
    // Into the bonus room after the well, by its warp.
    void IntoTheBonusRoomAfterTheWell(int32_t bonusRoom) {
        EnterAfresh(a::s28);
        if (HasFatalFailure()) return;
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 60)) << "the pause menu did not open";
        G().Frames(10);
        for (int k = 0; k < 8 && Chosen() != kRestartRow; ++k) Press(kDown);
        ASSERT_EQ(Chosen(), kRestartRow) << "no restart row";
        Press(kEnter);
        for (int k = 0; k < 3 && Chosen() != kYesRow; ++k) Press(kRight);
        ASSERT_EQ(Chosen(), kYesRow);
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && G().Room() == a::s28 && TakesInput() && Exists(a::kPlayerOne); },
                          600)) << "the stage did not restart";
        const Val well = First(a::oEvent_s28_ZudozIell);
        // The walk turns back as it touches the chase trigger, short of the
        // bonus warps hovering over the floor, and the chaser's first charge
        // is jumped on the way back, away from them: a jump over it further
        // on, carried on by the walk, may reach into a warp. The walk on to
        // the well is over before the next charge can catch it up near them.
        const Val chase = First(a::oEvent_VizivoZudoziChase);
        ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the chase trigger" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] {
            return Exists(a::kEdgeCharger) && V(First(a::kEdgeCharger), x) > Of(x) + 40 && OnGround();
        }, 600)) << "the chaser's first charge never passed" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kRight, [&] { return V(well, isActive) == 1; }, 900))
            << "the run never reached the well" << Where();
        Val warp(-4.0);
        for (const Val& w : All(a::oBonus_Warp)) {
            if (V(w, target_Room) == bonusRoom) warp = w;
        }
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "no warp to the bonus room";
        const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] { return Of(x) <= warpMiddle + 12; }, 900))
            << "the walk back never reached the warp" << Where();
        G().Frames(20);
        Down(kJump);
        G().Frames(12);
        Up(kJump);
        ASSERT_TRUE(Until([&] { return G().Room() == bonusRoom; }, 1500)) << "the warp took the player nowhere" << Where();
        G().Frames(30);
    }
    // The bonus lost (the lose routine plays until the retry prompt comes),
    // the retry refused, and back in the stage.
    void BackAfterTheBonusIsLost(const std::function<void()>& lose) {
        lose();
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 900)) << "no retry prompt after the bonus was lost" << Where();
        for (int key : {kLeft, kRight}) Up(key);
        G().Frames(20);
        Press(kRight);
        ASSERT_EQ(Chosen(), kNoRow) << "the prompt's no was not chosen";
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return G().Room() == a::s28; }, 600)) << "the refused retry did not lead back";
        G().Frames(2);
    }
    double m_chaserWas = -1;
};

// The default return: the lava bonus room lost in its lava. The water rises
// from the return's level at half a pixel a frame until its top comes
// within ten pixels under the room's stopping height, 160; there its target
// speed is 0, and its speed steps back by 0.005 a frame to a stop, set to 0
// once under a step; the last moving speed the water batcher keeps goes to
// 0 with it, and the water stays where it stopped.
TEST_F(Stage28Rise, TheRisingWaterSlowsToAStopNearTheRoomsTopAndStaysThere) {
    constexpr double kStopLevel = 160, kRange = 10, kStep = 0.005;
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kLeft); });
    if (HasFatalFailure()) return;
    const Val body = Placed(a::oWater, kWaterBody);
    ASSERT_TRUE(Alive(body)) << "the room's water is not in play";
    ASSERT_TRUE(Until([&] { return V(body, speed_V) <= -0.5 + 1e-6; }, 200)) << "the water never rose at its pace";
    ASSERT_TRUE(Until([&] { return V(body, setSpeed_V) == 0 || V(body, y) < kStopLevel - kRange; }, 1500))
        << "the water never came up to its stopping height: at " << V(body, y) << Where();
    EXPECT_EQ(V(body, setSpeed_V), 0) << "no stop at the stopping height, the water at " << V(body, y);
    EXPECT_LE(V(body, y), kStopLevel) << "the water stopped short of the stopping height";
    EXPECT_GE(V(body, y), kStopLevel - kRange) << "the water came past the stopping height's window";
    double speed = V(body, speed_V);
    int frames = 0;
    while (V(body, speed_V) != 0 && frames < 200) {
        G().Frames(1);
        ++frames;
        const double now = V(body, speed_V);
        if (now != 0) EXPECT_NEAR(now, speed + kStep, 1e-9) << "the water does not slow by its step, frame " << frames;
        speed = now;
    }
    ASSERT_EQ(V(body, speed_V), 0) << "the water never stopped" << Where();
    EXPECT_GT(frames, 90) << "the water stopped at once";
    EXPECT_EQ(ToReal(F().global[g::water_Speed_V]), 0) << "the kept moving speed did not stop";
    const double stopped = V(body, y);
    G().Frames(60);
    EXPECT_EQ(V(body, y), stopped) << "the stopped water moved on";
    EXPECT_EQ(V(body, speed_V), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace
