// The stage-type zones a player passes through, played by key presses. On
// stage 30 the upright zone over the first climbable: the climber taking
// hold is in it, and a direction held on the climbable for a while picks
// the way the stage goes on (up or down), which the camera follows; off the
// climbable the zone's own way comes back. In the climbing minigame (s93),
// the zone over the climb: up held has the view look up the climb, down
// held (with up or not) back to the plain framing. Stage 4's second bonus
// room, entered with its own stage type: the camera holds the player on the
// view's top row there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr double kClimbing = 12;
// The stage types: across, upward, downward, and the climb's look up.
constexpr double kAcross = 5, kUpward = 7, kDownward = 8, kBonusTop = 9, kLookUp = 10;
// The camera's rows for the player: the top third, the middle, the bottom.
constexpr double kTopRow = 0, kTopThird = 1, kMiddle = 2, kBottom = 4;
constexpr int kWalkFrames = 700, kMoveFrames = 90, kIntroFrames = 400;

class StageTypeZones : public gametest::GripsFacingLeft<gametest::BonusWarpPlay> {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kDown}) IO_OnKeyUp(key, 0);
        // Back in the arcade hub, which ends the minigame mode a case left.
        if (ToReal(F().global[g::mode_Minigame]) != 0 && G().Enter(a::m0)) {
            Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30);
        }
        gametest::BonusWarpPlay::TearDown();
    }
    double StageType() { return ToReal(F().global[g::stageType]); }
    double CameraRow() { return V(First(a::oCamera), cY_Lock); }
    // The stage-type zone the player's box lies in, or noone.
    Val ZoneHeld() {
        for (const Val& each : All(a::oStageType)) {
            if (V(each, object_index) == a::oStageType && Overlaps(each)) return each;
        }
        return Val(-4.0);
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + " stage type " + std::to_string(StageType()) + G().Errors(m_errors);
    }
};

}  // namespace

// Stage 30, entered on foot: the walk along the floor passes under the
// upright zone over the first climbable and leaves the stage type as the
// room began it. A jump takes hold of the climbable inside the zone, which
// turns the stage upright. Up held to the top keeps it upward. Then, with
// no arrow held long enough to count the hold away, down held is counted
// for 22 frames and turns the stage downward on the 23rd; the camera then
// holds the climber in the top third of the view to show what lies below.
// Up turns it upward again at once, and down back. A jump off the climbable
// gives the zone's own upright type back.
TEST_F(StageTypeZones, AClimberInTheUprightZonePicksTheWayOnByTheArrowHeld) {
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the stage holds no climbable";
    Val pole(-4.0);
    for (const Val& each : All(a::kClimbableVertical)) {
        if (ToReal(pole) < 0 || V(each, x) < V(pole, x)) pole = each;
    }
    const double start = StageType();
    EXPECT_EQ(start, kAcross) << "the wide stage did not start across";
    ASSERT_TRUE(UnderFacingLeft(pole)) << Where();
    EXPECT_EQ(StageType(), start) << "the walk touched a zone on the way" << Where();

    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "no grab" << Where();
    Up(kJumpKey);
    G().Frames(2);
    const Val zone = ZoneHeld();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, zone))) << "the climber is in no zone" << Where();
    EXPECT_EQ(V(zone, isActive), ToReal(P())) << Where();
    EXPECT_EQ(StageType(), kUpward) << "taking hold in the zone did not turn the stage upright" << Where();

    // Up to the top: the hold is counted and keeps the stage upward.
    Down(kUp);
    const bool top = Until([&] { return Of(speed_V) == 0 && Of(bbox_top) < V(pole, bbox_top) + 4; }, 200);
    Up(kUp);
    ASSERT_TRUE(top) << "the climb never came to the top" << Where();
    ASSERT_EQ(Of(state), kClimbing) << Where();
    EXPECT_EQ(StageType(), kUpward) << Where();
    EXPECT_EQ(V(zone, override), 1) << "the held direction did not take over" << Where();

    // No arrow: the count runs down to nothing and stays there.
    G().Frames(40);
    ASSERT_EQ(Of(state), kClimbing) << Where();
    ASSERT_EQ(V(zone, climbDuration), 0) << "the count did not run down" << Where();

    // Down: 22 frames counted, the 23rd turns the stage downward.
    Down(kDown);
    for (int n = 1; n <= 22; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(state), kClimbing) << "frame " << n << Where();
        ASSERT_EQ(V(zone, climbDuration), n) << Where();
        ASSERT_EQ(StageType(), kUpward) << "frame " << n << Where();
    }
    G().Frames(1);
    ASSERT_EQ(Of(state), kClimbing) << Where();
    EXPECT_EQ(StageType(), kDownward) << "down held did not turn the stage downward" << Where();
    G().Frames(2);
    EXPECT_EQ(CameraRow(), kTopThird) << "the camera does not show what lies below" << Where();

    // The count kept: each arrow now switches at once.
    Up(kDown);
    Down(kUp);
    G().Frames(1);
    EXPECT_EQ(StageType(), kUpward) << Where();
    Up(kUp);
    Down(kDown);
    G().Frames(1);
    EXPECT_EQ(StageType(), kDownward) << Where();
    Up(kDown);

    // Off the climbable by a jump: the zone's own type is back. The climber
    // hangs on the climbable's right half, so the jump left crosses it: left
    // is held on until the box is past the climbable's left edge, before the
    // climber could take hold again.
    Down(kLeft);
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(state) != kClimbing; }, 3)) << "the jump did not leave the climbable" << Where();
    G().Frames(1);
    Up(kJumpKey);
    EXPECT_EQ(StageType(), kUpward) << "leaving the climbable kept the held way" << Where();
    EXPECT_EQ(V(zone, override), 0) << Where();
    const bool past = Until([&] { return Of(bbox_right) < V(pole, bbox_left); }, kMoveFrames);
    Up(kLeft);
    ASSERT_TRUE(past) << "the jump never came past the climbable" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The climbing minigame, from the arcade hub as its runs are entered: the
// zone over the climb holds the climber from the start, and its look up
// is the stage type once the intro has run. Down held turns it to the plain
// framing, the camera holding the climber in the middle of the view; up
// held back to the look up, the camera at the bottom of the view; both
// held together leave the plain framing.
TEST_F(StageTypeZones, TheClimbsZoneLooksUpWithUpHeldAndBackWithDown) {
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) << "the hub kept its mode";
    ASSERT_TRUE(G().Enter(a::s93));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s93 && ToReal(F().global[g::mode_Minigame]) == 3; }, 30));
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    const Val zone = ZoneHeld();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, zone))) << "the climber starts in no zone" << Where();
    EXPECT_EQ(V(zone, isActive), ToReal(P())) << Where();
    EXPECT_EQ(StageType(), kLookUp) << Where();
    EXPECT_EQ(CameraRow(), kBottom) << Where();

    const struct {
        const char* held;
        std::initializer_list<int> keys;
        double type, row;
    } cases[] = {
        {"down", {kDown}, kAcross, kMiddle},
        {"up", {kUp}, kLookUp, kBottom},
        {"up and down", {kUp, kDown}, kAcross, kMiddle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        for (int key : c.keys) Down(key);
        G().Frames(2);
        for (int key : c.keys) Up(key);
        EXPECT_EQ(StageType(), c.type) << Where();
        EXPECT_EQ(CameraRow(), c.row) << Where();
        ASSERT_TRUE(Overlaps(zone)) << "the climber left the zone" << Where();
        // Let go, the choice stays.
        G().Frames(3);
        EXPECT_EQ(StageType(), c.type) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 4's second bonus room, jumped into from the stage's warp, is entered
// with stage type 9: standing on its
// floor outside its zones, the player is held on the camera's top row, and
// so from frame to frame.
TEST_F(StageTypeZones, TheBonusRoomsOwnTypeHoldsThePlayerOnTheTopRow) {
    EnterAfreshOnFoot(a::s4);
    if (HasFatalFailure()) return;
    const Val warp = WarpInto(a::s4b2);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 4 holds no warp into s4b2";
    ASSERT_TRUE(IntoTheWarp(warp, a::s4b2).in) << "the jumps never took the player into s4b2" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kIntroFrames)) << Where();
    G().Frames(10);
    ASSERT_FALSE(IsTrue(F().Call(fn::instance_exists, ZoneHeld()))) << "the player starts in a zone" << Where();
    ASSERT_EQ(StageType(), kBonusTop) << Where();
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        ASSERT_EQ(CameraRow(), kTopRow) << "frame " << n << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}
