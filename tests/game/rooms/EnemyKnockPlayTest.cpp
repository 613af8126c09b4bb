// Enemies knocked about by the players, met by key presses: the chaser at
// the end of stage 12's first bonus room, bumped by a player, is knocked
// back and driven by the knock alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;
// The knocked state, of players and enemies alike.
constexpr double kKnocked = 16;

class EnemyKnock : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// At the end of stage 12's first bonus room the player stops at x 944 and
// jumps as the damaging walker comes up, which walks on under the jump. The
// harmless chaser behind it (the walker under the pattern marker) runs into
// the standing player: both are knocked apart, and from the next step on
// the chaser's speed is its knock-back alone, carrying it away from the
// player, while the knock-back dies down.
TEST_F(EnemyKnock, TheChaserBumpingThePlayerIsKnockedBackAndDrivenByTheKnockAlone) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 944; }, 900);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came to the room's end; the player is at " << Of(x) << PlayAt(m_errors);
    Val walker(-4), chaser(-4);
    const bool near = Until([&] {
        walker = Find(a::kEnemyNoSplash, [&](const Val& e) { return V(e, dealsDamage) == 1; });
        return ToReal(walker) >= 0 && std::abs(V(walker, x) - Of(x)) < 50;
    }, 400);
    ASSERT_TRUE(near) << "the damaging walker never came up" << PlayAt(m_errors);
    Down(kJump);
    G().Frames(10);
    Up(kJump);
    const bool bumped = Until([&] {
        chaser = Find(a::kEnemyNoSplash, [&](const Val& e) { return V(e, move_Pattern) == 5; });
        return ToReal(chaser) >= 0 && V(chaser, accel_Deflect) != 0;
    }, 300);
    ASSERT_TRUE(bumped) << "the chaser never bumped the player; the player is at " << Of(x) << ", dead "
                        << Of(isDead) << PlayAt(m_errors);
    ASSERT_FALSE(IsTrue(F().Of(P())[isDead])) << "the player died";
    EXPECT_EQ(V(chaser, dealsDamage), 0) << "the chaser is not the harmless one";
    EXPECT_EQ(V(chaser, baseState), kKnocked) << "the chaser was not knocked";
    EXPECT_EQ(Of(baseState), kKnocked) << "the player was not knocked";
    const double away = V(chaser, x) > Of(x) ? 1 : -1;
    EXPECT_EQ(V(chaser, accel_Deflect) > 0 ? 1 : -1, away) << "the knock-back is not away from the player";
    // A harmless bump knocks back by 4; the step's decay has taken 0.1.
    EXPECT_NEAR(std::abs(V(chaser, accel_Deflect)), 3.9, 1e-9) << "a harmless bump knocks back by 4";
    // Each step on, as long as the knock-back lasts, the chaser runs at it,
    // not at the speed its chase would give it.
    double x0 = V(chaser, x);
    int driven = 0;
    for (int i = 0; i < 8 && V(chaser, accel_Deflect) != 0; ++i) {
        G().Frames(1);
        if (V(chaser, accel_Deflect) == 0) break;
        EXPECT_EQ(V(chaser, speed_H), V(chaser, accel_Deflect)) << "step " << i << ": the speed is not the knock-back";
        EXPECT_GT((V(chaser, x) - x0) * away, 0) << "step " << i << ": the chaser did not move away";
        x0 = V(chaser, x);
        ++driven;
    }
    EXPECT_GE(driven, 5) << "the knock-back died at once";
    EXPECT_LT(std::abs(V(chaser, accel_Deflect)), 3.9) << "the knock-back does not die down";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
