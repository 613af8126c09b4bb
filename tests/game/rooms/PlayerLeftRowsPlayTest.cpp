// One player's rows by key presses alone. The Vorido dashed out of stage
// 38b2's pool lies on the floor; there its charge (C held) still builds, the
// mount falls and settles on the floor and goes nowhere while it charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39, kTagTeamKey = 67;
constexpr double kLunge = 35, kDash = 36;
constexpr double kSwimming = 34;

class LeftRows : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey, kTagTeamKey}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    std::string What() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " state " +
               std::to_string(Of(baseState)) + " action " + std::to_string(Of(substate_ATTACK)) + " charge " +
               std::to_string(Of(substate_COYOTETIME)) + " vspeed " + std::to_string(Of(speed_V));
    }
    // The pool's Vorido ridden, swum left and dashed out onto the floor by a
    // full charge; it is left lying still on the floor after its lunge.
    void DashTheVoridoOntoTheFloor() {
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
        Up(kTagTeamKey);
        ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == kDash; }, 5)) << "no dash from the full charge" << What();
        ASSERT_TRUE(Until([&] { return Of(baseState) != kSwimming; }, 30)) << "the dash never left the water" << What();
        ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) != kLunge && Of(substate_ATTACK) != kDash; }, 90))
            << "the lunge never ended" << What();
        G().Frames(30);
        ASSERT_LT(Of(x), poolLeft) << "the Vorido came to rest in the pool" << What();
    }
};

// The Vorido lying on the floor out of the pool charges while C is held:
// the charge counts up to its full 45 frames and stays there, the mount goes
// nowhere, and it stays on the floor, its fall settling at the slow rest sink
// (a quarter pixel a step) instead of gathering speed. Let go, the full charge
// dashes, and on land the dash turns at once into the lunge.
TEST_F(LeftRows, TheVoridoOnTheFloorChargesInPlaceAndSettlesOnTheFloor) {
    DashTheVoridoOntoTheFloor();
    if (HasFatalFailure()) return;
    const double restX = Of(x), restY = Of(y);
    ASSERT_EQ(Of(substate_COYOTETIME), 0) << "a charge was left over" << What();
    Down(kTagTeamKey);
    double most = 0, fastest = 0, lowest = restY, highest = restY;
    bool settled = false, left = false;
    for (int i = 0; i < 60; ++i) {
        G().Frames(1);
        most = std::max(most, Of(substate_COYOTETIME));
        fastest = std::max(fastest, Of(speed_V));
        settled = settled || Of(speed_V) == 0.25;
        lowest = std::max(lowest, Of(y));
        highest = std::min(highest, Of(y));
        left = left || Of(baseState) != 0 || Of(x) != restX;
    }
    EXPECT_EQ(Of(substate_COYOTETIME), 45) << "the charge did not fill on land" << What();
    EXPECT_EQ(most, 45) << "the charge ran past full";
    EXPECT_FALSE(left) << "the charging Vorido moved off its place" << What();
    EXPECT_TRUE(settled) << "the charging Vorido's fall never settled at the rest sink";
    EXPECT_LE(fastest, 0.25) << "the charging Vorido gathered speed falling";
    EXPECT_LT(lowest - highest, 1) << "the charging Vorido left the floor (" << highest << ".." << lowest << ")";
    Up(kTagTeamKey);
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == kDash; }, 3)) << "the full charge made no dash" << What();
    G().Frames(1);
    EXPECT_EQ(Of(substate_ATTACK), kLunge) << "the dash went on on land" << What();
    EXPECT_LT(Of(x), restX) << "the lunge did not carry the Vorido on" << What();
    EXPECT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the rider came off" << What();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
