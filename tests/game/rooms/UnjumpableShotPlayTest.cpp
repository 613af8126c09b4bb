// Stage 31's damaging shooter lies under a damage marker, which makes it
// deal the heavier damage; its shots take that damage from it and cannot
// be jumped on. Played by key presses: a player waiting ahead of the
// shooter jumps as a shot bounces up and comes down on top of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
// Where the walker stops, well short of the shooter, and how near a shot
// comes before the jump: near enough to come down on it as it passes.
constexpr double kStopAt = 700, kJumpLead = 60;
constexpr double kHeavierDamage = 2;

class UnjumpableShot : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    bool Live(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// Stage 31 walked from its start up to 300 px short of the shooter: the
// marker over it was taken as the stage began (it is gone) and the shooter
// deals the heavier damage. Its next shot deals it too and can be neither
// jumped on nor ground-pounded. The player jumps as the shot comes near
// and falls onto its top: no stomp and no bounce, the shot flies on and
// the player is dealt the hit.
TEST_F(UnjumpableShot, ALandingOnTheMarkedShootersShotIsAHitNotAStomp) {
    EnterAfresh(a::s31);
    if (HasFatalFailure()) return;
    Down(kRight);
    Val shooter(-4);
    const bool firing = Until([&] {
        if (Of(x) > kStopAt) Up(kRight);
        if (ToReal(shooter) < 0 && !All(a::kDamagingShooterB).empty()) shooter = All(a::kDamagingShooterB)[0];
        return ToReal(shooter) >= 0 && V(shooter, pause_Action3) > 0;
    }, 600);
    Up(kRight);
    ASSERT_TRUE(firing) << "the walk never set the shooter firing" << Where();
    EXPECT_TRUE(All(a::kMarkerDamage).empty()) << "the shooter did not take the damage marker";
    EXPECT_EQ(V(shooter, dealsDamage), kHeavierDamage);
    EXPECT_EQ(V(shooter, saved_DealsDamage), kHeavierDamage);

    const size_t before = All(a::kNoBonusC).size();
    ASSERT_TRUE(Until([&] { return All(a::kNoBonusC).size() > before; }, 80)) << "the shooter never fired" << Where();
    const Val shot = All(a::kNoBonusC).back();
    EXPECT_EQ(V(shot, dealsDamage), kHeavierDamage) << "the shot does not deal the shooter's damage";
    EXPECT_EQ(V(shot, canBeJumped), 0) << "the shot can be jumped on";
    EXPECT_EQ(V(shot, canBeGroundPounded), 0) << "the shot can be ground-pounded";

    // The jump, and the frames up to the hit: the last frame before it
    // shows how the player came onto the shot.
    bool jumped = false, bounced = false;
    double fallBefore = 0, bottomBefore = 0, shotTopBefore = 0;
    const bool hit = Until([&] {
        if (!jumped && Live(shot) && V(shot, x) - Of(x) < kJumpLead) {
            Down(kJump);
            jumped = true;
        }
        if (IsTrue(F().Of(P())[isDead])) return true;
        if (jumped && !OnGround() && Of(speed_V) < 0 && fallBefore > 0) bounced = true;
        fallBefore = Of(speed_V);
        bottomBefore = Of(bbox_bottom);
        if (Live(shot)) shotTopBefore = V(shot, bbox_top);
        return false;
    }, 300);
    Up(kJump);
    ASSERT_TRUE(jumped) << "the shot never came near" << Where();
    ASSERT_TRUE(hit) << "the player was never dealt the hit" << Where();
    EXPECT_GT(fallBefore, 0) << "the player was not coming down onto the shot";
    EXPECT_LE(bottomBefore, shotTopBefore + 2) << "the player was not above the shot";
    EXPECT_FALSE(bounced) << "the player bounced off the shot";
    EXPECT_TRUE(Live(shot)) << "the shot was stomped";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
