// Enemies and stage objects whose looks and hits follow their state, met in
// play by key presses alone: stage 50's taptap, stunned by a jump onto it,
// waking and stunned afresh; stage 46's Vorido striking an anemometer
// target with its dash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;

class EnemyPose : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// Stage 50's taptap walks towards a player waiting past the start. A jump
// onto it stuns it for 300 frames, harmless where it stands: it shows its
// stunned pose while more than 180 frames are left, then its waking loop,
// played twice as fast from 90 frames left to 30; with 30 left it hops up
// once and falls back to the floor, where the count goes on, showing its
// last waking pose. A player who jumps onto it again then stuns it afresh
// (302 frames), held on the last frame of the stunned pose.
TEST_F(EnemyPose, AStunnedTaptapWakesWithAHopAndAStompAsItWakesStunsItAfresh) {
    constexpr double kStunned = 300, kWaking = 180, kQuickFrom = 90, kKick = 30, kStunnedAfresh = 302;
    constexpr double kPoseStunned = 4, kPoseWaking = 3, kPoseLastWaking = 5;
    EnterAfresh(a::s50);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 780; }, 400);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came past the start" << PlayAt(m_errors);
    const std::vector<Val> taptaps = All(a::oTaptap);
    ASSERT_EQ(taptaps.size(), 1u) << "stage 50 holds no taptap";
    const Val taptap = taptaps[0];
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 200))
        << "the taptap never came; it is at " << V(taptap, x) << PlayAt(m_errors);

    // The jump lands on it; the player steps back off it at once.
    Down(kJump);
    const bool stomped = Until([&] { return V(taptap, isActive) > 0; }, 90);
    Up(kJump);
    ASSERT_TRUE(stomped) << "the jump never landed on the taptap" << PlayAt(m_errors);
    EXPECT_LE(V(taptap, isActive), kStunned);
    EXPECT_GT(V(taptap, isActive), kStunned - 5);
    Down(kLeft);
    G().Frames(20);
    Up(kLeft);
    const double floorY = V(taptap, y);
    ASSERT_TRUE(Until([&] { return V(taptap, poseVariant) == kPoseStunned; }, 10)) << "no stunned pose";
    EXPECT_EQ(V(taptap, dealsDamage), 0) << "a stunned taptap hurts";
    EXPECT_GT(V(taptap, isActive), kWaking);
    const double stillX = V(taptap, x);

    // Waking: the loop, at its own pace, then twice as fast.
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) <= kWaking - 2; }, 200)) << PlayAt(m_errors);
    EXPECT_EQ(V(taptap, poseVariant), kPoseWaking);
    EXPECT_EQ(V(taptap, sprite_Loop), 1);
    const double pace = V(taptap, image_speed);
    EXPECT_GT(pace, 0);
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) <= kQuickFrom - 2; }, 200)) << PlayAt(m_errors);
    EXPECT_DOUBLE_EQ(V(taptap, image_speed), 2 * pace) << "the waking loop did not speed up";
    EXPECT_EQ(V(taptap, x), stillX) << "a stunned taptap moved";

    // With 30 frames left it hops up once, falls back onto the floor and the
    // count goes on from there, in its last waking pose. A player who jumps
    // from where it stood, with 50 frames left, comes down on it after the hop.
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) <= 50; }, 100)) << PlayAt(m_errors);
    Down(kRight);
    Down(kJump);
    double top = floorY, rise = 0, countAtHop = -1;
    bool landed = false, lastPose = false, restunned = false;
    for (int f = 0; f < 90 && !restunned; ++f) {
        if (Of(x) > V(taptap, x) - 20) Up(kRight);
        G().Frames(1);
        const double count = V(taptap, isActive);
        restunned = count > kStunned;
        if (restunned) break;
        if (V(taptap, speed_V) < rise) {
            rise = V(taptap, speed_V);
            countAtHop = count;
        }
        top = std::min(top, V(taptap, y));
        if (top < floorY && V(taptap, y) >= floorY - 0.5 && count < kKick) landed = true;
        if (count > 0 && count <= kKick && V(taptap, poseVariant) == kPoseLastWaking && V(taptap, sprite_Loop) == 0)
            lastPose = true;
    }
    Up(kRight);
    Up(kJump);
    EXPECT_LT(rise, -1.5) << "it never hopped";
    EXPECT_EQ(countAtHop, kKick) << "it hopped with another count left";
    EXPECT_LT(top, floorY - 5) << "no hop";
    EXPECT_TRUE(landed) << "the hop never came back down to the floor: the taptap is at " << V(taptap, y);
    EXPECT_TRUE(lastPose) << "no last waking pose";
    ASSERT_TRUE(restunned) << "the jump never landed on the waking taptap; its count is " << V(taptap, isActive)
                           << PlayAt(m_errors);
    EXPECT_LE(V(taptap, isActive), kStunnedAfresh);
    ASSERT_TRUE(Until([&] { return V(taptap, poseVariant) == kPoseStunned; }, 4)) << "no stunned pose";
    EXPECT_EQ(V(taptap, image_index), V(taptap, image_number) - 1) << "not held on the pose's last frame";
    EXPECT_EQ(V(taptap, dealsDamage), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46 is swum on the Vorido. The anemometer target on the floor ahead
// of the start stands in the way of its dash: a full charge let go dashes
// into it, and the mount's strike counts on it as no player's attack does,
// with the longer cool-down (90 frames, where an attack on foot gives 36)
// and a hit-stop for the rider; the target spins faster, turned the rider's
// way, and the dash goes on through it, striking it no more while the
// cool-down runs.
TEST_F(EnemyPose, TheVoridosDashStrikesTheAnemometerTargetInItsWay) {
    constexpr int kTagTeam = 67;
    constexpr double kMountCoolDown = 90;
    ASSERT_EQ(EnteredFromTheFirstMap(a::s46), "") << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::oVorido && Of(baseState) == 34 && TakesInput(); }, 90))
        << "not swimming on the Vorido" << PlayAt(m_errors);
    const std::vector<Val> targets = All(a::oAnemometer_Targets);
    ASSERT_EQ(targets.size(), 1u) << "stage 46 holds no anemometer target";
    const Val target = targets[0];
    ASSERT_GT(V(target, x), Of(x)) << "the target is not ahead of the start";
    const double spin = std::abs(V(target, image_speed));
    EXPECT_EQ(V(target, collisionPause), 0);

    // The full charge, let go: the dash, into the target.
    Down(kTagTeam);
    ASSERT_TRUE(Until([&] { return Of(object_Sprite) == 2; }, 60)) << "the charge never got full" << PlayAt(m_errors);
    Up(kTagTeam);
    ASSERT_TRUE(Until([&] { return V(target, collisionPause) > 0; }, 60))
        << "the dash never struck the target; the rider is at " << Of(x) << PlayAt(m_errors);
    EXPECT_EQ(Of(substate_ATTACK), 36) << "not the dash";
    EXPECT_EQ(V(target, collisionPause), kMountCoolDown);
    EXPECT_EQ(V(target, collisionSuccess), V(P(), id));
    EXPECT_GT(std::abs(V(target, image_speed)), spin) << "the strike did not spin the target";
    EXPECT_EQ(V(target, object_Direction), 1) << "the target did not turn the rider's way";
    // The hit-stop: the rider holds still for a few frames.
    const double heldX = Of(x);
    G().Frames(3);
    EXPECT_EQ(Of(x), heldX) << "no hit-stop";

    // The dash goes on through it; the cool-down only runs down.
    double last = V(target, collisionPause);
    ASSERT_TRUE(Until([&] {
        EXPECT_LE(V(target, collisionPause), last) << "struck again in its cool-down";
        last = V(target, collisionPause);
        return Of(bbox_left) > V(target, bbox_right);
    }, 60)) << "the dash stopped at the target; the rider is at " << Of(x) << PlayAt(m_errors);
    EXPECT_GT(V(target, collisionPause), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
