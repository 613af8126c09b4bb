// The Rirar of stage 49 jumped on land by key presses: coming down hard on
// the floor by the start, it lands with the Rirar's own sound and leaves
// the mount's dust at its feet, on the layer it lands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The player's swimming state.
constexpr double kSwimming = 34;

class RirarLanding : public gametest::StagePlay {
protected:
    static constexpr int kJumpKey = 32;
    void TearDown() override {
        Up(kJumpKey);
        StagePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", base state " + std::to_string(Of(baseState)) + ", speed_V " +
               std::to_string(Of(speed_V));
    }
    // The mount's dust in the room: an effect drawn with its sprite.
    Val MountDust() {
        return Find(a::oEffect, [&](const Val& e) { return V(e, sprite_index) == a::kSpriteDustMount; });
    }
};

// Standing on the floor by s49's start as the Rirar the room made of the
// player, a tap of jump lifts it, and it comes down at more than a hard
// landing's speed. The landing plays the Rirar's landing sound, not the
// plain one, and puts the mount's dust under it.
TEST_F(RirarLanding, AJumpOnLandComesDownWithTheRirarsSoundAndItsDust) {
    EnterAfresh(a::s49);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRirar && TakesInput() && OnGround(); }, 120))
        << "the room never made the player its Rirar" << Where();
    ASSERT_NE(Of(baseState), kSwimming) << "the Rirar starts in the pool" << Where();
    ASSERT_FALSE(IsTrue(F().Call(fn::instance_exists, MountDust()))) << "mount dust before any landing";
    const double floorY = Of(y);
    Down(kJumpKey);
    G().Frames(2);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return !OnGround() && Of(speed_V) < 0; }, 20)) << "the jump never lifted" << Where();
    double fastest = 0;
    bool heard = false;
    const bool landed = Until([&] {
        if (!OnGround()) fastest = std::max(fastest, Of(speed_V));
        heard = heard || gametest::Sounding(a::kSoundLandingTurtle);
        return OnGround();
    }, 120);
    ASSERT_TRUE(landed) << "the Rirar never came down" << Where();
    ASSERT_GE(fastest, 3.2) << "the fall was no hard landing" << Where();
    heard = heard || gametest::Sounding(a::kSoundLandingTurtle);
    EXPECT_TRUE(heard) << "no Rirar landing sound" << Where();
    EXPECT_FALSE(gametest::Sounding(a::kSoundLanding)) << "the plain landing sound played" << Where();
    const Val dust = MountDust();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, dust))) << "no mount dust at the landing" << Where();
    EXPECT_NEAR(V(dust, x), Of(x), 6);
    EXPECT_NEAR(V(dust, y), floorY - 2, 1);
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRirar);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
