// Ziv ridden in a chaos game, started as a player starts one: the walk along
// the file strip into the first chaos card (a new game in file 6), and
// stage 47, ridden on Ziv, entered from it. The rider is let be while the
// chaos clock draws modifiers in at the options' defaults, as the runner's
// fixed seed gives them; when the modifier that presses jump on every even
// frame comes in, the idle rider jumps by itself. With the chaos page set to
// four modifiers changing at the fastest, the one that makes every enemy but
// a shot immune comes in soon: the tongue's hit on the dropper hung near
// the room's right end is refused, and the dropper, resting at the bottom of its drop,
// drops again and starts its rest anew. With one modifier at a time changed
// every second, forced running comes in and sets the idle rider off. On
// stage 46's Vorido, nonstop attack lunges the mount again and again though
// the attack key is held.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The chaos modifier that presses jump on every even frame, and the one that
// makes every enemy that is not a shot immune.
constexpr double kEvenJumps = 52, kEnemiesImmune = 81;
// How long the clock may take to draw a modifier in, and frames to watch it.
constexpr int kDrawFrames = 40000, kWatchFrames = 60;
// The chaos modifier that holds the run in the way the rider faces.
constexpr double kForcedRunning = 55;
// The chaos page's fewest modifiers and fastest changes (one a second).
constexpr double kOneSlot = 1, kFastest = 9;
constexpr int kForcedDrawFrames = 60000, kRunFrames = 20;

class ChaosRide : public ChaosPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    // The dropper farthest right that is in the game's play, -4 for none.
    Val Ahead() {
        Val found(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::kDropper)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::kDropper), k);
            if (ToReal(found) < 0 || V(each, x) > V(found, x)) found = each;
        }
        return found;
    }
    // A new chaos game from its card, and stage 47 entered in it, its rider
    // under the player's keys.
    void IntoStage47InAChaosGame() {
        IntoAChaosGameAt(a::s47);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && TakesInput(); }, kRestFrames)) << Where();
    }
    // The same, the stage ridden on Ziv.
    void RideStage47InAChaosGame() {
        IntoStage47InAChaosGame();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv" << Where();
    }
    std::string Where() { return PlayAt(m_errors) + SlotsText(); }
};

TEST_F(ChaosRide, TheChaosJumpsDriveTheIdleZivRider) {
    IntoStage47InAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv" << Where();
    ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage shows no chaos HUD" << Where();

    // Jump pressed by the modifier: the idle rider rises off the ground.
    ASSERT_TRUE(Until([&] { return Active(kEvenJumps); }, kDrawFrames)) << "the clock never drew the jumps" << Where();
    bool rose = false;
    for (int n = 0; n < kWatchFrames && Active(kEvenJumps) && !rose; ++n) {
        const bool grounded = OnGround();
        G().Frames(1);
        rose = grounded && Of(speed_V) < 0;
    }
    EXPECT_TRUE(rose) << "the idle rider never jumped under the chaos jumps" << Where();

    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(ChaosRide, UnderTheImmunityTheTonguesHitOnTheDropperIsRefusedAndItsRestStartsAgain) {
    constexpr double kCapacity = 4;
    // How far short of the dropper the ride stops, the dropper lying past
    // this x (the other one hangs high near the start); frames the ride may
    // take.
    constexpr double kShort = 40, kFarRight = 1000;
    constexpr int kRideFrames = 1200;
    IntoStage47InAChaosGame();
    if (HasFatalFailure()) return;
    // Ridden up to the dropper near the room's right end, jumping only what
    // stops the ride (the bonus warp and the room warp hang over the floor
    // on the way), and stopped short of it, facing it.
    IO_OnKeyDown(kRight, 0, false);
    double last = Of(x);
    int stuck = 0, jumping = 0;
    const bool there = Until([&] {
        stuck = Of(x) <= last + 0.1 ? stuck + 1 : 0;
        last = Of(x);
        if (stuck == 5) {
            IO_OnKeyDown(kJump, 0, false);
            jumping = 12;
        }
        if (jumping > 0 && --jumping == 0) IO_OnKeyUp(kJump, 0);
        const Val ahead = Ahead();
        return ToReal(ahead) >= 0 && V(ahead, x) > kFarRight && Of(bbox_right) >= V(ahead, bbox_left) - kShort;
    }, kRideFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(there) << "the ride never came up to the dropper" << Where();
    const Val dropper = Ahead();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, kRestFrames)) << Where();
    ASSERT_LT(Of(bbox_right), V(dropper, bbox_left)) << "the ride ran into the dropper" << Where();
    ASSERT_EQ(ChaosOptions(kCapacity, kFastest), "") << Where();
    ASSERT_TRUE(Until([&] { return Active(kEnemiesImmune); }, kDrawFrames)) << "the clock never drew the immunity"
                                                                              << Where();
    // The rider waits for the dropper to rest at the bottom of its drop,
    // level with the tongue, and puts the tongue out.
    const auto resting = [&] { return V(dropper, isDropping) <= -5 && V(dropper, isDropping) > -25; };
    ASSERT_TRUE(Until(resting, kWatchFrames * 4)) << "the dropper never came to rest at the bottom" << Where();
    const double restLeft = V(dropper, isDropping);
    IO_OnKeyDown(kAttack, 0, false);
    const bool hit = Until([&] { return V(dropper, collisionPause) > 0 || !Exists(a::kDropper); }, 20);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(hit) << "the tongue never reached the dropper" << Where();
    ASSERT_TRUE(Active(kEnemiesImmune)) << "the immunity went before the hit" << Where();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, dropper))) << "the immune dropper was beaten";
    G().Frames(1);
    // The refused hit set it dropping: still at the bottom, it starts its
    // rest there again from the full wait.
    EXPECT_LT(V(dropper, isDropping), restLeft - 5) << "the dropper's rest did not start again";
    EXPECT_EQ(V(dropper, isDropping), -V(dropper, pause_Action_Window)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// One modifier at a time, changed every second (the chaos page of the pause
// menu): when the clock draws forced running, the rider let be sets off in
// the way it faces and speeds up, and the rider left at rest before it
// stood still. (The clock draws it some 2,300 frames after the options.)
TEST_F(ChaosRide, TheChaosForcedRunningSetsTheIdleZivRiderOff) {
    RideStage47InAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ChaosOptions(kOneSlot, kFastest), "") << Where();

    ASSERT_TRUE(Until([&] { return Active(kForcedRunning); }, kForcedDrawFrames))
        << "the clock never drew forced running" << Where();
    const double facing = Of(object_Direction);
    const double before = Of(speed_H);
    G().Frames(kRunFrames);
    ASSERT_TRUE(Active(kForcedRunning)) << Where();
    EXPECT_GT(Of(speed_H) * facing, std::abs(before) + 1) << "the idle rider did not run under forced running" << Where();

    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46 swum on its Vorido in a chaos game, the chaos page set to five
// modifiers changing every second. Once nonstop attack comes, the attack key
// is held down. Held, it would lunge once and then stay latched; the
// modifier presses it on every other frame instead, and the Vorido lunges
// again as soon as a lunge ends, for as long as the modifier stays (five
// seconds; a lunge lasts under half a second). Each lunge throws the mount
// forward, raising the run part of its speed, which otherwise only dies
// away. A stay in which the modifier that takes the attack away is active
// too is let go by, and the next one waited for.
TEST_F(ChaosRide, UnderNonstopAttackTheVoridoLungesAgainAndAgainThroughAHeldAttack) {
    constexpr double kNonstopAttack = 51, kNoAttack = 11;
    constexpr double kFiveSlots = 5;
    constexpr int kStays = 3;
    IntoAChaosGameAt(a::s46);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && Of(state_MOUNT_ID) == a::oVorido && Of(baseState) == 34 &&
                                   TakesInput(); },
                      kRestFrames))
        << "not swimming on the Vorido" << Where();
    ASSERT_EQ(ChaosOptions(kFiveSlots, kFastest), "") << Where();
    int lunges = 0;
    bool attackTaken = true;
    for (int stay = 0; stay < kStays && attackTaken; ++stay) {
        ASSERT_TRUE(Until([&] { return Newest() == kNonstopAttack; }, kDrawFrames))
            << "the clock never drew nonstop attack" << Where();
        IO_OnKeyDown(kAttack, 0, false);
        lunges = 0;
        attackTaken = false;
        double run = Of(accel_Run) * Of(object_Direction);
        while (Active(kNonstopAttack) && Run_IsRunning()) {
            G().Frames(1);
            attackTaken = attackTaken || Active(kNoAttack);
            const double now = Of(accel_Run) * Of(object_Direction);
            if (now > run) ++lunges;
            run = now;
        }
        IO_OnKeyUp(kAttack, 0);
    }
    ASSERT_FALSE(attackTaken) << "every stay of nonstop attack had the attack taken away" << Where();
    EXPECT_GE(lunges, 4) << "the held attack did not lunge again and again under nonstop attack" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::oVorido) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
