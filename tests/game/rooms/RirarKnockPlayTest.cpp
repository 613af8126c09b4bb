// The Rirar of stage 49 played by key presses into the pip wheel that stands
// on the ledge past the pool: the wheel turns the rider back, which is
// knocked away from it, the held arrow making no way against the knock,
// until the rider stands again.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The knocked-back state, and the state of a rider on its feet.
constexpr double kKnockedBack = 16;
constexpr double kStanding = 0;
constexpr int kWalkFrames = 900, kJumpFrames = 120;
// The ledge past the pool: its top, and where a running jump is taken (the
// box's right edge) so as to come down on it, past its near edge; a full
// jump holds the key this long.
constexpr double kLedgeTop = 560, kTakeOff = 1130;
constexpr int kJumpHeld = 20;

class RirarKnock : public gametest::StagePlay {
protected:
    static constexpr int kRightKey = 39, kJumpKey = 32;
    void TearDown() override {
        Up(kRightKey);
        Up(kJumpKey);
        StagePlay::TearDown();
    }
    Val Wheel() { return First(a::oPipWheel); }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", base state " +
               std::to_string(Of(baseState)) + ", speed_H " + std::to_string(Of(speed_H)) + ", accel_Deflect " +
               std::to_string(Of(accel_Deflect)) + ", box " + std::to_string(Of(bbox_left)) + ".." +
               std::to_string(Of(bbox_right)) + ", wheel " + std::to_string(V(Wheel(), bbox_left)) + ".." +
               std::to_string(V(Wheel(), bbox_right)) + "," + std::to_string(V(Wheel(), bbox_top)) + ".." + std::to_string(V(Wheel(), bbox_bottom)) + " spawned " + std::to_string(V(Wheel(), isSpawned)) + " facing " + std::to_string(V(Wheel(), object_Direction));
    }
};

// From s49's start the Rirar walks right, through the pool and out on its
// far side, jumps up onto the ledge there and walks on into the wheel. The wheel knocks it back: it is put in the
// knocked-back state and, the right arrow still held, moves left, away from
// the wheel, by the knock alone, for as long as the knock lasts; then it is
// on its feet again. The wheel hurts no one and stays.
TEST_F(RirarKnock, TheWheelPastThePoolKnocksTheRiderBackUntilTheKnockDiesAway) {
    EnterStage(a::s49);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRirar && TakesInput() && OnGround(); }, 120))
        << "the room never made the player its Rirar" << Where();
    Down(kRightKey);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= kTakeOff; }, kWalkFrames)) << "the walk never left the pool" << Where();
    Down(kJumpKey);
    G().Frames(kJumpHeld);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return OnGround() && Of(bbox_bottom) <= kLedgeTop + 1; }, kJumpFrames))
        << "the jump did not land on the ledge" << Where();
    // The wheel comes into play as the walk brings it into view.
    ASSERT_TRUE(Until([&] { return Of(state) == kKnockedBack; }, kJumpFrames))
        << "the walk never met the wheel" << (Exists(a::oPipWheel) ? Where() : PlayAt(m_errors) + ", no wheel");
    ASSERT_TRUE(Exists(a::oPipWheel)) << "no wheel past the pool";
    const Val wheel = Wheel();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRirar) << "the knock unseated the rider";
    EXPECT_LT(Of(bbox_right), V(wheel, bbox_right)) << "the rider met the wheel from past it" << Where();
    EXPECT_LT(Of(accel_Deflect), 0) << "the knock is not away from the wheel" << Where();

    // Knocked back: every frame of it moves the rider left, the held arrow
    // making no way, until the rider stands again.
    int knocked = 0;
    double lastX = Of(x);
    bool awayAlways = true;
    const bool up = Until([&] {
        if (Of(state) != kKnockedBack) return true;
        ++knocked;
        awayAlways = awayAlways && Of(x) < lastX + 0.01 && Of(speed_H) <= 0;
        lastX = Of(x);
        return false;
    }, 120);
    ASSERT_TRUE(up) << "the rider never got up from the knock" << Where();
    EXPECT_GT(knocked, 2) << "the knock was over at once";
    EXPECT_TRUE(awayAlways) << "the held arrow moved the knocked rider toward the wheel" << Where();
    EXPECT_EQ(Of(state), kStanding) << Where();
    Up(kRightKey);
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][0])) << "the wheel struck the rider down";
    EXPECT_EQ(Of(invincibility), 0) << "the wheel hurt the rider";
    EXPECT_TRUE(Exists(a::oPipWheel)) << "the wheel did not stay";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
