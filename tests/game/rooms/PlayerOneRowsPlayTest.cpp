// One player's rarer rows, played by key presses alone. The Vorido ridden
// out of stage 38b2's pool onto the floor: a dash from the water ends at once
// on land, and there the mount cannot walk; the direction keys only turn it
// over where it lies. Stage 29b1's swaying hook let go of with down held:
// the player drops off it with a weak hop, and the hook cannot take it again
// at once.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39, kDownKey = 40, kJumpKey = 32, kTagTeamKey = 67;
// The Vorido's actions, as its rider's attack substate holds them.
constexpr double kLunge = 35, kDash = 36;
constexpr double kSwimming = 34;

class OneRows : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey, kDownKey, kJumpKey, kTagTeamKey}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    std::string What() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " state " +
               std::to_string(Of(baseState)) + " action " + std::to_string(Of(substate_ATTACK));
    }
};

// The pool's Vorido ridden, swum left towards the pool's near end, and the
// charge (C) held till full and let go: the dash carries the mount out of
// the water onto the floor. On its first frame on land the dash ends and
// becomes the lunge. Left is held through the lunge: the mount slides to a
// stop and walks no further, whatever is held. Right then turns it over
// where it lies: it faces right without moving.
TEST_F(OneRows, ADashOutOfThePoolEndsOnLandWhereTheKeysOnlyTurnTheMount) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << Where();
    const Val pool = F().Of(P())[state_SWIM_ID];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the rider is in no pool" << Where();
    const double poolLeft = V(pool, bbox_left);

    Down(kLeftKey);
    const bool turned = Until([&] { return Of(object_Direction) == -1 && Of(x) < poolLeft + 60; }, 120);
    Up(kLeftKey);
    ASSERT_TRUE(turned) << "the Vorido never swam left" << What();
    Down(kTagTeamKey);
    G().Frames(60);
    ASSERT_EQ(Of(baseState), kSwimming) << "the charge left the water" << What();
    Up(kTagTeamKey);
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == kDash; }, 5)) << "no dash from the full charge" << What();
    ASSERT_TRUE(Until([&] { return Of(baseState) != kSwimming; }, 30)) << "the dash never left the water" << What();
    ASSERT_LT(Of(x), poolLeft) << "the mount left the water but not the pool" << What();
    EXPECT_EQ(Of(substate_ATTACK), kDash) << "the dash ended in the water" << What();
    G().Frames(1);
    EXPECT_EQ(Of(substate_ATTACK), kLunge) << "the dash went on on land" << What();

    Down(kLeftKey);
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) != kLunge; }, 60)) << "the lunge never ended" << What();
    G().Frames(20);
    const double rest = Of(x);
    G().Frames(30);
    Up(kLeftKey);
    EXPECT_EQ(Of(x), rest) << "the Vorido walked on land" << What();
    EXPECT_EQ(Of(object_Direction), -1);

    Down(kRightKey);
    EXPECT_TRUE(Until([&] { return Of(object_Direction) == 1; }, 10)) << "right did not turn the Vorido" << What();
    G().Frames(20);
    Up(kRightKey);
    EXPECT_EQ(Of(x), rest) << "the turn moved the Vorido" << What();
    EXPECT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the rider came off" << What();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Caught by stage 29b1's swaying hook, the player holds down and presses
// jump: it leaves the hook with a weak hop, not the full jump a jump alone
// gives from it, and the hook cannot take it again for the hook's window.
TEST_F(OneRows, DownAndJumpFromTheHookDropOffItWithAWeakHop) {
    EnterAfreshOnFoot(a::s29b1);
    if (HasFatalFailure()) return;
    std::string failure;
    const Val hook = CaughtByTheSwayingHook(failure);
    ASSERT_EQ(failure, "") << Where();
    G().Frames(10);
    ASSERT_EQ(Of(baseState), 19) << "the player let go of the hook by itself" << What();
    const double window = Of(wasClimbing_H_Window);
    Down(kDownKey);
    G().Frames(2);
    ASSERT_EQ(Of(baseState), 19) << "down alone let go of the hook" << What();
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(baseState) != 19; }, 5)) << "the jump did not leave the hook" << What();
    EXPECT_EQ(Of(wasHook), window) << "the hook may take the player back at once";
    // A full jump leaves the hook at -2.8 px a step; the hop at 0.7 of it.
    EXPECT_GT(Of(speed_V), -2.2) << "a full jump, not the weak hop" << What();
    EXPECT_LT(Of(speed_V), 0) << "no hop at all" << What();
    bool retaken = false;
    const bool landed = Until([&] {
        retaken = retaken || Of(baseState) == 19;
        return OnGround();
    }, 120);
    Up(kJumpKey);
    Up(kDownKey);
    EXPECT_FALSE(retaken) << "the hook took the player again";
    EXPECT_TRUE(landed) << "the player never came down" << What();
    EXPECT_EQ(ToReal(F().Of(hook)[state_GRABBED_ID]), -4) << "the hook still holds someone";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
