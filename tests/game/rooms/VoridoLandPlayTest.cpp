// The Vorido ridden out of stage 38b2's pool onto the floor by key presses:
// a dash from the water ends at once on land, and there the mount cannot
// walk; the direction keys only turn it over where it lies.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39, kTagTeamKey = 67;
// The Vorido's actions, as its rider's attack substate holds them.
constexpr double kLunge = 35, kDash = 36;
constexpr double kSwimming = 34;

class VoridoLand : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey, kTagTeamKey}) Up(key);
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
TEST_F(VoridoLand, ADashOutOfThePoolEndsOnLandWhereTheKeysOnlyTurnTheMount) {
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

}  // namespace
