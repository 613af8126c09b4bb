// The duck's charged spin, played by keys on a stage's floor: its break out by
// letting go or by a fresh jump, and its spin on the sticky floor and in the
// air.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kJump = 32;
constexpr int kAttack = 90;   // Z
constexpr int kTagTeam = 67;  // C

class SpinPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
    // The stage entered on foot with the duck leading, standing still.
    void DuckIn(int32_t stage) {
        EnterAfreshOnFoot(stage);
        if (HasFatalFailure()) return;
        if (!IsTrue(F().Of(P())[isDuck])) Press(kTagTeam);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[isDuck]) && OnGround(); }, 60))
            << "the duck does not lead" << Where();
    }
    // The attack held until the spin starts; whether it did.
    bool HeldIntoTheSpin() {
        Down(kAttack);
        return Until([&] { return Of(state) == 3; }, 40);
    }
    // The effects of the sprite now in the room.
    std::vector<kwl::Val> Effects(int32_t sprite) {
        std::vector<kwl::Val> found;
        const kwl::Val wanted = kwl::Frame::AssetRef(REF_SPRITE, sprite);
        for (const kwl::Val& effect : All(a::oEffect)) {
            if (Eq(F().Of(effect)[sprite_index], wanted)) found.push_back(effect);
        }
        return found;
    }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", charge " +
               std::to_string(Of(hold_Attack_Charge));
    }
};

// The duck's attack held past 23 frames charges the spin: the player spins
// in place, its speed dying away, for as long as the button is held; let
// go, the spin breaks out into a dashing attack the way it faces.
TEST_F(SpinPlay, TheDucksHeldAttackChargesTheSpinAndLettingGoDashes) {
    DuckIn(a::s20);
    if (HasFatalFailure()) return;
    // Facing away from the stage's mount ahead of the start.
    Press(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(object_Direction) == -1; }, 60)) << Where();

    Down(kAttack);
    int frames = 0;
    const bool spinning = Until([&] {
        ++frames;
        return Of(state) == 3;
    }, 40);
    ASSERT_TRUE(spinning) << "the held attack never charged the spin" << Where();
    EXPECT_GT(frames, 23) << "the spin came before the charge";
    EXPECT_EQ(Of(hold_Attack_Charge), 9999);
    G().Frames(30);
    EXPECT_EQ(Of(state), 3) << "the spin did not hold while the button did" << Where();
    EXPECT_LT(std::abs(Of(speed_H)), 0.1) << "the spin did not slow the player";

    Up(kAttack);
    G().Frames(1);
    EXPECT_EQ(Of(state), 1) << "letting go did not break the spin out into an attack" << Where();
    EXPECT_TRUE(Until([&] { return Of(speed_H) < -1; }, 10)) << "no dash out of the spin" << Where();
    EXPECT_EQ(Of(object_Direction), -1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A fresh jump breaks the spin out with the button still held, and an arrow
// held at the break turns the player to it: the burst left behind faces the
// new way, and the jump carries the dash that way.
TEST_F(SpinPlay, AFreshJumpBreaksTheSpinOutTowardTheArrowHeld) {
    DuckIn(a::s20);
    if (HasFatalFailure()) return;
    Press(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(object_Direction) == -1; }, 60)) << Where();
    ASSERT_TRUE(HeldIntoTheSpin()) << "the held attack never charged the spin" << Where();
    G().Frames(5);
    ASSERT_TRUE(Effects(a::kSplashSprite).empty()) << "a burst before the break" << Where();
    Down(kRight);
    Down(kJump);
    G().Frames(1);
    EXPECT_NE(Of(state), 3) << "the jump did not break the spin" << Where();
    EXPECT_EQ(Of(object_Direction), 1) << "the break did not turn to the arrow" << Where();
    const std::vector<kwl::Val> bursts = Effects(a::kSplashSprite);
    ASSERT_EQ(bursts.size(), 1u) << "the break left no burst" << Where();
    EXPECT_EQ(V(bursts[0], image_xscale), 1) << "the burst faces the old way" << Where();
    EXPECT_TRUE(Until([&] { return Of(speed_H) > 1 && !OnGround(); }, 10)) << "no dash out of the spin" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On stage 30's sticky floor the spin still charges and breaks out, but
// throws up no puffs while it spins and leaves no burst behind.
TEST_F(SpinPlay, TheSpinOnTheStickyFloorLeavesNoPuffOrBurst) {
    DuckIn(a::s30);
    if (HasFatalFailure()) return;
    const kwl::Val floor = Find(a::oSticky_H, [&](const kwl::Val& each) { return V(each, bbox_top) >= 600; });
    ASSERT_GE(ToReal(floor), 0) << "stage 30 holds no sticky floor on its floor";
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(floor, bbox_left) + 24; }, 900))
        << "the walk did not reach the sticky floor" << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, 120)) << Where();
    ASSERT_EQ(Of(substate_STICKY_FLOOR), 1) << "the duck does not stand on the sticky floor" << Where();
    const size_t puffs = Effects(a::kSpriteMountPuff).size();
    ASSERT_TRUE(HeldIntoTheSpin()) << "the held attack never charged the spin" << Where();
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(state), 3) << Where();
        ASSERT_LE(Effects(a::kSpriteMountPuff).size(), puffs) << "the spin threw up a puff" << Where();
    }
    Up(kAttack);
    G().Frames(1);
    EXPECT_EQ(Of(state), 1) << "letting go did not break the spin out" << Where();
    EXPECT_TRUE(Effects(a::kSplashSprite).empty()) << "the break left a burst on the sticky floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37x's floor ends left of the start over a pit: an attack held on
// the way over its edge charges in the air, and the spin there slows the
// player less than on a floor, by 0.975 a frame.
TEST_F(SpinPlay, TheSpinChargedOffAnEdgeSlowsLessInTheAir) {
    DuckIn(a::s37x);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 300)) << Where();
    const kwl::Val floor = Find(a::pSolid, [&](const kwl::Val& each) { return V(each, x) == 112; });
    ASSERT_GE(ToReal(floor), 0) << "stage 37x has no floor ending over its pit";
    // Walked up to the edge, then the attack held as the player goes over.
    Down(kLeft);
    // Let go by the player's box, which the floor holds up while it overlaps.
    ASSERT_TRUE(Until([&] { return Of(bbox_left) <= V(floor, bbox_left) + 2; }, 120)) << Where();
    Up(kLeft);
    ASSERT_TRUE(HeldIntoTheSpin()) << "the held attack never charged the spin" << Where();
    ASSERT_FALSE(OnGround()) << "the spin started on the floor" << Where();
    for (int n = 0; n < 5; ++n) {
        const double before = Of(accel_Attack);
        G().Frames(1);
        ASSERT_EQ(Of(state), 3) << Where();
        ASSERT_FALSE(OnGround()) << Where();
        EXPECT_NEAR(Of(accel_Attack), before * 0.975, 1e-9) << "the spin in the air did not slow by 0.975" << Where();
    }
    Up(kAttack);
    G().Frames(1);
    EXPECT_EQ(Of(state), 1) << "letting go in the air did not break the spin out" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The jump held down since before the spin, the jump landed and the attack
// then held into the spin: the held jump is no fresh press, so the spin
// holds on through it; only letting it go and pressing again breaks out.
TEST_F(SpinPlay, AJumpHeldSinceBeforeTheSpinDoesNotBreakIt) {
    DuckIn(a::s20);
    if (HasFatalFailure()) return;
    Press(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(object_Direction) == -1; }, 60)) << Where();
    Down(kJump);
    ASSERT_TRUE(Until([&] { return !OnGround(); }, 10)) << "the jump never left the floor" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_V) == 0; }, 120)) << "the jump never landed" << Where();
    ASSERT_TRUE(HeldIntoTheSpin()) << "the held attack never charged the spin" << Where();
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(state), 3) << "the jump held since before the spin broke it" << Where();
    }
    Up(kJump);
    G().Frames(2);
    ASSERT_EQ(Of(state), 3) << "letting the jump go broke the spin" << Where();
    Down(kJump);
    G().Frames(1);
    EXPECT_NE(Of(state), 3) << "a fresh jump after it did not break the spin" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
