// The fourth boss beaten while bees of its last phase's waves are still on
// their way in from off the view, played by key presses through the real
// start-up. The thrown turtle strikes the boss even while it is angry, so a
// player carrying the turtle up the left pillar can hit it each time it sits
// at its home point summoning a wave; the last hit lands while the two waves
// of the last phase are flying in. The defeat clears every bee still out of
// the view, and leaves those in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/bosses/encounters/Boss4Fight.h"

namespace {

using namespace boss4fight;

// X takes the partner up, Z throws it.
constexpr int kTakeUp = 88;
constexpr int kThrow = 90;
constexpr double kCarrying = 26;
constexpr double kSummoning = 0;
constexpr double kWaitForWave = -1;
constexpr int kWalkFrames = 600;
constexpr int kOpeningFrames = 1200;
constexpr int kJumpFrames = 60;
constexpr int kSettleFrames = 200;
constexpr int kWaveFrames = 2400;
// How far along the pillar the player runs before the jump.
constexpr double kRunUp = 14;
// The frames into the jump that Z is pressed in, one new game for each until
// a throw comes in over the boss's top: most are thrown back off its side.
constexpr int kThrowFrames[] = {7, 6, 8, 9, 10, 11, 12};

class Boss4BeesLeft : public Boss4Fight<gametest::OwnGamePlay> {
protected:
    // X pressed and let go until the player carries the turtle.
    bool TakeUp() {
        for (int n = 0; n < kSettleFrames; ++n) {
            if (V(P(), baseState) == kCarrying) break;
            Hold(kTakeUp, (n / 10) % 2 == 0);
            Step();
        }
        Hold(kTakeUp, false);
        Play([] { return false; }, 10);
        return V(P(), baseState) == kCarrying;
    }
    // Each bee: its id and whether the view holds it.
    std::vector<std::pair<double, bool>> BeesNow() {
        std::vector<std::pair<double, bool>> out;
        const int n = int(Bees());
        for (int i = 0; i < n; ++i) {
            const Val bee = F().Call(fn::instance_find, Obj(a::oBeevy), i);
            out.push_back({V(bee, id), IsTrue(F().Of(bee)[isInView])});
        }
        return out;
    }
};

// Three stomps as the fight goes bring the boss down to its last phase; as
// its two last waves fly in, the player carries the turtle up the left
// pillar and throws it at the angry boss in a running jump. The hit that
// beats it clears every bee the view did not hold in the frame before, and
// leaves the bees in view flying.
TEST_F(Boss4BeesLeft, TheBossBeatenAsTheLastWavesFlyInClearsTheBeesOutOfView) {
    bool beaten = false;
    std::vector<std::pair<double, bool>> before;
    for (int throwAt : kThrowFrames) {
        if (beaten) break;
        SCOPED_TRACE("thrown " + std::to_string(throwAt) + " frames into the jump");
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
        Hold(kRight, true);
        const bool in = Play([&] { return V(D(), isActive) == 1; }, kWalkFrames);
        Hold(kRight, false);
        ASSERT_TRUE(in) << "the player never reached the director" << Where();
        ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, kOpeningFrames)) << "the fight never began" << Where();
        Fight([&] { return V(B(), hp) == 1; });
        ASSERT_EQ(V(B(), hp), 1) << Where();
        ASSERT_TRUE(Play([&] { return V(D(), action) == kSummoning || V(D(), action) == kWaitForWave; }, kWaveFrames))
            << "the last waves were not summoned" << Where();
        ASSERT_TRUE(TakeUp()) << "X did not take the turtle up" << Where();
        ASSERT_TRUE(Climb(kLeftPillar)) << "no way up the pillar" << Where();
        ASSERT_EQ(V(B(), isAngry), 1) << "the boss calmed down before the jump" << Where();
        Hold(kRight, true);
        Play([&] { return Pc() >= kLeftPillar + kRunUp; }, kJumpFrames);
        Hold(kJump, true);
        for (int n = 0; n < kJumpFrames; ++n) {
            if (n == throwAt) Hold(kThrow, true);
            if (n == throwAt + 3) Hold(kThrow, false);
            if (n == kJumpHeld) Hold(kJump, false);
            // The bees as they stand in the frame before the hit.
            before = BeesNow();
            Step();
            if (V(B(), collisionPause) > 0) break;
        }
        Keys(false, false, false);
        Hold(kThrow, false);
        beaten = V(B(), hp) <= 0;
    }
    ASSERT_TRUE(beaten) << "the boss was not beaten" << Where();
    int outOfView = 0;
    for (auto& [id, inView] : before) {
        const bool stands = IsTrue(F().Call(fn::instance_exists, Val(id)));
        if (!inView) ++outOfView;
        EXPECT_EQ(stands, inView) << "bee " << id << (inView ? " in view was cleared" : " out of view was left");
    }
    EXPECT_GT(outOfView, 0) << "no bee was out of view at the hit";
    EXPECT_LT(outOfView, int(before.size())) << "no bee was in view at the hit";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
