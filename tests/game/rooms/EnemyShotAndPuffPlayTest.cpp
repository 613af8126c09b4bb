// Enemy rows played by key presses. Stage 31's damaging shooter lies under
// a damage marker, which makes it deal the heavier damage; its shots take
// that damage from it and cannot be jumped on: a player waiting ahead of
// the shooter jumps as a shot bounces up and comes down on top of it.
// Stage 12's walker and pushed enemy, running at a player waiting ahead of
// them, wade through the pool on their way and puff as each leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
// Stage 12: where the player waits, the stalking family's movement pattern,
// how much lower a stalker's puff is drawn, and how long the two enemies
// take to come through the pool.
constexpr double kWaitAt = 440, kStalking = 5, kStalkerPuffDrop = 5;
constexpr int kPoolFrames = 400;

class EnemyShotAndPuff : public gametest::StagePlay {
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
TEST_F(EnemyShotAndPuff, ALandingOnTheMarkedShootersShotIsAHitNotAStomp) {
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
        // Timed by the front of the player's box, which the shot meets.
        if (!jumped && Live(shot) && V(shot, x) - Of(bbox_right) < kJumpLead - 16) {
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

// Stage 12 walked up to, the player then waiting: the walker that deals no
// damage and the pushed enemy beyond it come into play, meet, and run back
// at the player through the pool on the floor between. Each puffs as it
// leaves the water: the walker's puff sits on the water line, a pixel above
// where its feet would stand on it; the pushed enemy, a stalker, has its
// puff drawn 5 px lower.
TEST_F(EnemyShotAndPuff, StageTwelvesStalkerPuffsLowerThanTheWalkerAsItLeavesThePool) {
    EnterAfresh(a::s12);
    if (HasFatalFailure()) return;
    const std::vector<Val> pools = All(a::oWater);
    ASSERT_EQ(pools.size(), 1u) << "stage 12 holds no pool";
    const double waterLine = V(pools[0], bbox_top);
    Down(kRight);
    const bool inPlay = Until([&] {
        if (Of(x) > kWaitAt) Up(kRight);
        return Of(x) > kWaitAt && All(a::kEnemyNoSplash).size() == 1 && All(a::kPushedEnemy).size() == 1;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(inPlay) << "the walker and the pushed enemy never came into play" << Where();
    const Val walker = All(a::kEnemyNoSplash)[0], stalker = All(a::kPushedEnemy)[0];
    ASSERT_EQ(V(stalker, move_Pattern), kStalking);
    ASSERT_NE(V(walker, move_Pattern), kStalking);

    // The puff each makes on the frame it leaves the water.
    struct Leaving {
        Val enemy;
        bool swam = false;
        double puffY = -1, feet = 0;
    } leaving[] = {{walker}, {stalker}};
    std::vector<double> seen;
    auto puffs = [&] {
        std::vector<Val> found;
        for (const Val& e : All(a::oEffect)) {
            const double sprite = V(e, sprite_index);
            if (sprite != a::kSpriteJumpPuffSlow && sprite != a::kSpriteJumpPuffFast) continue;
            if (std::find(seen.begin(), seen.end(), ToReal(e)) != seen.end()) continue;
            seen.push_back(ToReal(e));
            found.push_back(e);
        }
        return found;
    };
    puffs();
    bool wasIn[2] = {false, false};
    const bool left = Until([&] {
        const std::vector<Val> made = puffs();
        for (int k = 0; k < 2; ++k) {
            Leaving& l = leaving[k];
            const bool in = V(l.enemy, state_SWIM_ID) >= 0;
            l.swam = l.swam || in;
            if (wasIn[k] && !in && l.puffY < 0 && made.size() == 1) {
                l.puffY = V(made[0], y);
                l.feet = V(l.enemy, bbox_bottom) - V(l.enemy, y);
            }
            wasIn[k] = in;
        }
        return leaving[0].puffY >= 0 && leaving[1].puffY >= 0;
    }, kPoolFrames);
    EXPECT_TRUE(leaving[0].swam) << "the walker never waded into the pool" << Where();
    EXPECT_TRUE(leaving[1].swam) << "the pushed enemy never waded into the pool" << Where();
    ASSERT_TRUE(left) << "not both left the pool with a puff" << Where();
    EXPECT_NEAR(leaving[0].puffY, waterLine - leaving[0].feet - 1, 0.5) << "the walker's puff is off the water line";
    EXPECT_NEAR(leaving[1].puffY, waterLine - leaving[1].feet - 1 + kStalkerPuffDrop, 0.5)
        << "the stalker's puff is not drawn lower";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
