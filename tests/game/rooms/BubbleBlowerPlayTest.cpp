// The bubble blower met in stage 36's third bonus room by key presses. The
// one bobbing on its vertical path behind the start changes its look as
// its movement turns, through its turning pose with the sound of the way it
// turns, rises in its blowing pose and sinks in its other look; a jump onto
// it beats it with the death sound of the look it had. The one hovering
// still in the pool beyond shows its blowing pose and blows bubbles that
// rise in the pool; an attack from the dry floor beside the pool beats it,
// and it bursts into bubbles with the bubbles' death sound. The one
// patrolling a horizontal path past the pool keeps its plain look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// Where the room places the two blowers.
constexpr double kOnThePath = 40, kInThePool = 344, kPatrolling = 520;
// Its speeds on a vertical path and on a horizontal one.
constexpr double kBobSpeed = 0.4, kPatrolSpeed = 0.7;
// The blower's sprite table: two looks of five poses, in that order from its
// first sprite; the hovering or rising look shows the blowing sprite in its
// first pose. In the plain look the first pose is its patrol and the third
// its turn about; the fourth pose of each look is its change of look, the
// fifth of the plain look its sinking.
constexpr int32_t kPatrol = a::kSpriteRegionEnemyAFirst, kTurningAbout = a::kSpriteRegionEnemyAFirst + 2;
constexpr int32_t kTurningFromRise = a::kSpriteRegionEnemyAFirst + 3;
constexpr int32_t kSinking = a::kSpriteRegionEnemyAFirst + 4;
constexpr int32_t kTurningFromSink = a::kSpriteRegionEnemyAFirst + 5 + 3;

class BubbleBlower : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    Val PlacedBlower(double at) { return PlacedAt(a::kRegionEnemyA, at); }
    bool Hurt() { return Of(invincibility) > 5 || IsTrue(F().Of(P())[isDead]); }
    std::set<double> Bubbles() {
        std::set<double> ids;
        for (const Val& each : All(a::oBubble)) ids.insert(ToReal(each));
        return ids;
    }
    // The bubbles made in the last frame.
    std::vector<Val> NewBubbles(const std::set<double>& before) {
        std::vector<Val> made;
        for (const Val& each : All(a::oBubble)) {
            if (!before.count(ToReal(each))) made.push_back(each);
        }
        return made;
    }
};

// The blower in the pool hovers still in its blowing pose and blows bubbles
// out ahead of it, each drifting off the way it faces, which rise in the
// pool. A player walking up to the pool's edge and attacking beats it: in
// the frame it dies a burst of bubbles comes out round it, and the bubbles'
// death sound is heard, not its own.
TEST_F(BubbleBlower, TheBlowerInThePoolBlowsBubblesAndBurstsIntoBubblesWhenBeaten) {
    EnterAfreshOnFoot(a::s36b3);
    if (HasFatalFailure()) return;
    const Val blower = PlacedBlower(kInThePool);
    ASSERT_TRUE(Alive(blower)) << "the room places no blower in the pool";
    EXPECT_EQ(V(blower, regionVariant), 1) << "the still blower does not take its hovering look";
    EXPECT_EQ(V(blower, sprite_index), a::kSpriteRegionEnemyABlowing) << "the still blower does not blow";
    // Its bubbles: made one at a time ahead of its mouth, sent off its way.
    int blown = 0;
    double risen = 0;
    for (int n = 0; n < 60; ++n) {
        const std::set<double> before = Bubbles();
        G().Frames(1);
        const double facing = V(blower, object_Direction);
        for (const Val& bubble : NewBubbles(before)) {
            ++blown;
            EXPECT_GT((V(bubble, x) - V(blower, x)) * facing, 0) << "a bubble came out behind the blower";
            EXPECT_GT(V(bubble, speed_H) * facing, 0) << "a bubble does not drift the way the blower faces";
        }
        for (const Val& bubble : All(a::oBubble)) risen = std::max(risen, V(bubble, ystart) - V(bubble, y));
        if (HasFailure()) break;
    }
    EXPECT_GT(blown, 10) << "the blower blew " << blown << " bubbles in a second";
    EXPECT_GT(risen, 1) << "no bubble rose in the pool";

    // Up to the pool's edge, and an attack into the blower.
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(blower, bbox_left) - 24; }, 300);
    ASSERT_TRUE(near) << "the walk never came up to the pool" << PlayAt(m_errors);
    ASSERT_FALSE(Hurt()) << "the player was hurt on the way";
    ASSERT_EQ(V(blower, regionVariant), 1);
    Down(kAttack);
    std::size_t burst = 0;
    const bool beaten = Until([&] {
        const std::set<double> before = Bubbles();
        G().Frames(1);
        if (Alive(blower)) return Hurt();
        burst = NewBubbles(before).size();
        return true;
    }, 120);
    for (int key : {kAttack, kRight}) Up(key);
    ASSERT_TRUE(beaten) << "the attack never met the blower" << PlayAt(m_errors);
    EXPECT_FALSE(Alive(blower)) << "the attack did not beat the blower; the player was hurt";
    EXPECT_GE(burst, 5u) << "the beaten blower did not burst into bubbles";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeathBubbles)) << "the bubbles' death sound is not heard";
    EXPECT_FALSE(gametest::Sounding(a::kSoundDeathRegionEnemyA)) << "the plain death sound is heard";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The blower on the path, watched from the start: it rises first, in its
// blowing pose, its look the hovering one; as its run turns down its look
// turns to the other, through the turning pose of the new look, with the
// sound of a turn from the hovering look, and it sinks in its sinking pose;
// as the run turns up again the look turns back with the other sound. A
// jump onto it then beats it, and the death sound of the look it had is
// heard.
TEST_F(BubbleBlower, TheBlowerOnThePathChangesItsLookAsItsRunTurnsAndDiesWithItsLooksSound) {
    EnterAfreshOnFoot(a::s36b3);
    if (HasFatalFailure()) return;
    const Val blower = PlacedBlower(kOnThePath);
    ASSERT_TRUE(Alive(blower)) << "the room places no blower on the path";
    int turnsDown = 0, turnsUp = 0, rising = 0, sinking = 0;
    double look = V(blower, regionVariant);
    // The turning pose shows until the end of its animation clears the turn,
    // and the frame after.
    int sinceTurn = 99;
    for (int n = 0; n < 300; ++n) {
        G().Frames(1);
        SCOPED_TRACE("frame " + std::to_string(n) + " at y " + std::to_string(V(blower, y)));
        const double now = V(blower, regionVariant);
        const bool up = V(blower, move_Speed) <= 0;
        ASSERT_EQ(now, up ? 1 : 0) << "the look does not follow the run";
        EXPECT_NEAR(std::abs(V(blower, move_Speed)), kBobSpeed, 1e-9) << "the blower does not bob at its own speed";
        ++sinceTurn;
        if (now != look) {
            sinceTurn = 0;
            up ? ++turnsUp : ++turnsDown;
            EXPECT_EQ(V(blower, regionTransition), 1) << "the change of look starts no turn";
            EXPECT_EQ(V(blower, sprite_index), up ? kTurningFromSink : kTurningFromRise)
                << "the turn does not show the new look's turning pose";
            EXPECT_TRUE(gametest::Sounding(up ? a::kSoundRegionShift : a::kSoundRegionShiftAlt))
                << "the turn's sound is not heard";
            EXPECT_FALSE(gametest::Sounding(up ? a::kSoundRegionShiftAlt : a::kSoundRegionShift))
                << "the other turn's sound is heard";
        } else if (!IsTrue(F().Of(blower)[regionTransition]) && sinceTurn > 1) {
            up ? ++rising : ++sinking;
            EXPECT_EQ(V(blower, sprite_index), up ? a::kSpriteRegionEnemyABlowing : kSinking)
                << (up ? "the rising blower does not blow" : "the sinking blower does not show its sinking pose");
        }
        look = now;
        if (HasFailure()) break;  // the first frame that goes wrong says enough
    }
    EXPECT_GE(turnsDown, 1) << "the look never turned as the run turned down";
    EXPECT_GE(turnsUp, 1) << "the look never turned back as the run turned up";
    EXPECT_GT(rising, 20);
    EXPECT_GT(sinking, 20);

    double lastLook = -1;
    const bool beaten = JumpAt(blower, [&] {
        if (!Alive(blower)) return true;
        lastLook = V(blower, regionVariant);
        return Hurt();
    }, 600);
    ASSERT_TRUE(beaten) << "the jumps never came down on the blower" << PlayAt(m_errors);
    ASSERT_FALSE(Alive(blower)) << "the blower hurt the player";
    EXPECT_FALSE(Hurt()) << "the jump onto the blower hurt the player";
    const bool hovering = lastLook == 1;
    EXPECT_TRUE(gametest::Sounding(hovering ? a::kSoundDeathBubbles : a::kSoundDeathRegionEnemyA))
        << "the death sound of the look " << lastLook << " is not heard";
    EXPECT_FALSE(gametest::Sounding(hovering ? a::kSoundDeathRegionEnemyA : a::kSoundDeathBubbles))
        << "the death sound of the other look is heard";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The blower on the horizontal path past the pool, watched from the pool's
// near side: it patrols both ways at its own speed, in its plain look
// throughout, showing its patrol pose or its turn about and never the
// blowing one, and blows no bubbles.
TEST_F(BubbleBlower, TheBlowerOnTheHorizontalPathPatrolsInItsPlainLook) {
    EnterAfreshOnFoot(a::s36b3);
    if (HasFatalFailure()) return;
    const Val blower = PlacedBlower(kPatrolling);
    ASSERT_TRUE(Alive(blower)) << "the room places no blower on the horizontal path";
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(PlacedBlower(kInThePool), bbox_left) - 40; }, 300);
    Up(kRight);
    ASSERT_TRUE(near) << "the walk never came up to the pool" << PlayAt(m_errors);
    double lowest = V(blower, x), highest = lowest;
    int turning = 0;
    bool wasTurning = IsTrue(F().Of(blower)[isTurning]);
    for (int n = 0; n < 240; ++n) {
        const double wasX = V(blower, x);
        G().Frames(1);
        SCOPED_TRACE("frame " + std::to_string(n) + " at x " + std::to_string(V(blower, x)));
        lowest = std::min(lowest, V(blower, x));
        highest = std::max(highest, V(blower, x));
        EXPECT_EQ(V(blower, regionVariant), 0) << "the patrolling blower left its plain look";
        EXPECT_NEAR(std::abs(V(blower, move_Speed)), kPatrolSpeed, 1e-9) << "it does not patrol at its own speed";
        // The pose follows the turn a frame late: the turn starts and ends
        // after the frame's pose is chosen.
        const bool turns = IsTrue(F().Of(blower)[isTurning]);
        turning += turns && wasTurning ? 1 : 0;
        const double shown = V(blower, sprite_index);
        if (turns && wasTurning) EXPECT_EQ(shown, kTurningAbout) << "the turn about does not show its pose";
        if (!turns && !wasTurning) EXPECT_EQ(shown, kPatrol) << "the patrol does not show its pose";
        wasTurning = turns;
        for (const Val& bubble : All(a::oBubble)) {
            EXPECT_GT(std::abs(V(bubble, x) - wasX), 40) << "a bubble came out of the patrolling blower";
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(highest - lowest, 20) << "the blower does not patrol";
    EXPECT_GT(turning, 0) << "the blower never turned about";
    EXPECT_FALSE(Hurt());
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
