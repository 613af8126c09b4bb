// The thrown partner, played by key presses. In stage 38 on the Ziv from
// stage 16's statue, the rider, fired over the salamancers by the cannon at
// the start, hops off, throws the turtle back and gets on again, still
// marked as the thrower; its tongue shot at the turtle lying thrown on the
// floor sends the turtle off, away from the rider, and so does a tongue
// that meets the turtle only at its full reach. In stage 38b2 the turtle
// thrown into the pool slows and rises in the water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/ThrowerRide.h"

namespace {

namespace a = game::assets;
using kwl::Val;

class ThrownPartner : public gametest::ThrowerRidePlay {};

}  // namespace

// The turtle thrown back lies on the floor behind the rider, who is still
// marked as the thrower. Ridden back to a tongue's length short of it and
// stopped, the rider shoots the tongue at it (Z): the tongue's touch sends
// the turtle off, away from the rider, at 4.35 px a step, with the knock's
// sound, and it no longer lies open to be taken back.
TEST_F(ThrownPartner, TheTongueShotAtTheThrownTurtleSendsItOff) {
    ASSERT_EQ(RideOnAsTheThrower(760, kLeft), "") << Where();
    const Val turtle = Partner();
    ASSERT_EQ(V(turtle, state), kThrown) << "the turtle does not lie thrown" << Where();
    ASSERT_GT(Off(turtle), 75) << "the turtle was not thrown back";
    Down(kLeft);
    const bool near = Until([&] { return Off(turtle) < 75; }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(near) << "the ride never came back to the turtle" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << "the Ziv never stopped" << Where();
    ASSERT_GT(Off(turtle), 30) << "the ride stopped on the turtle" << Where();
    ASSERT_LT(Off(turtle), 60) << "the ride stopped beyond the tongue's reach" << Where();
    ASSERT_EQ(V(turtle, state), kThrown) << Where();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isExposed])) << "the thrown turtle is not open to be taken back";
    ASSERT_EQ(Of(substate_THROW_PLAYER), 1);
    const double lay = V(turtle, x);

    Down(kAttack);
    bool heard = false;
    const bool sent = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundTongueKnock);
        return V(turtle, speed_H) < -4;
    }, 10);
    Up(kAttack);
    ASSERT_TRUE(sent) << "the tongue did not send the turtle off: speed " << V(turtle, speed_H) << Where();
    EXPECT_TRUE(Exists(a::oHueTongue)) << "no tongue was shot";
    EXPECT_GE(V(turtle, speed_H), -4.35);
    G().Frames(2);
    heard = heard || gametest::Sounding(a::kSoundTongueKnock);
    EXPECT_TRUE(heard) << "the knock made no sound";
    EXPECT_FALSE(IsTrue(F().Of(turtle)[isExposed])) << "the turtle sent off is still open to be taken back";
    EXPECT_LT(V(turtle, x), lay - 4) << "the turtle did not move off";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the rider left the Ziv";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On foot in stage 38b2, the player takes the turtle up at the pool's near
// edge and throws it (Z) out over the water. The shell that drops into the
// pool swims on, still thrown: the water slows its throw by 0.07 px a step
// each step (more than the air's 0.05) until it stands, and turns its fall
// into a rise that grows by 0.07 a step, so it comes up towards the surface.
TEST_F(ThrownPartner, AShellThrownIntoThePoolSlowsAndRisesInTheWater) {
    EnterAfreshOnFoot(a::s38b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    const Val turtle = Partner();
    // The pool: the nearest water ahead of the start.
    Val pool(-4.0);
    for (const Val& w : All(a::oWater)) {
        if (V(w, bbox_left) > Of(x) && (ToReal(pool) < 0 || V(w, bbox_left) < V(pool, bbox_left))) pool = w;
    }
    ASSERT_GE(ToReal(pool), 0) << "stage 38b2 holds no pool ahead of its start";
    Down(kRight);
    const bool there = Until([&] { return Of(bbox_right) > V(pool, bbox_left) - 34; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came to the pool" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_LT(Of(bbox_right), V(pool, bbox_left)) << "the walk went into the pool" << Where();
    G().Frames(20);
    ASSERT_TRUE(TakeUpThePartner()) << "the turtle was not taken up" << Where();
    Press(kAttack);
    ASSERT_TRUE(Until([&] { return Of(substate_THROW_PLAYER) > 0; }, 30)) << "no throw" << Where();
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == 34; }, 30)) << "the shell never came into the water";

    // Step by step in the water while still thrown and moving on.
    int slowed = 0, rose = 0;
    double lastH = V(turtle, speed_H), lastV = V(turtle, speed_V);
    for (int i = 0; i < 40 && Of(substate_THROW_PLAYER) > 0 && V(turtle, baseState) == 34; ++i) {
        G().Frames(1);
        const double h = V(turtle, speed_H), v = V(turtle, speed_V);
        if (h > 0.1) {
            EXPECT_NEAR(h, lastH - 0.07, 1e-6) << "step " << i << ": the water did not slow the throw by 0.07";
            ++slowed;
        }
        if (v > -0.8 + 0.07 && lastV > -0.8 + 0.07 && lastV < 2) {
            EXPECT_NEAR(v, lastV - 0.07, 1e-6) << "step " << i << ": the water did not turn the fall by 0.07";
            ++rose;
        }
        lastH = h;
        lastV = v;
    }
    EXPECT_GE(slowed, 20) << "the shell left the water's slowing early";
    EXPECT_GE(rose, 5) << "the shell's rise was never seen growing";
    const double y0 = V(turtle, y);
    G().Frames(10);
    EXPECT_LT(V(turtle, y), y0) << "the shell does not rise in the water";
    EXPECT_GT(Of(substate_THROW_PLAYER), 0) << "the throw ended in the water";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle lies just beyond the tongue's full reach; the rider creeps
// towards it by taps of the arrow, a fraction of a pixel each, and shoots
// the tongue after each. The first shot that meets the turtle meets it with
// the tongue held out at full reach (its reach count at 0, so the knock has
// only the rider's facing to go by): it still sends the turtle off, away
// from the rider, at the knock's speed.
TEST_F(ThrownPartner, TheTongueHeldAtFullReachSendsTheThrownTurtleOffByTheRidersFacing) {
    ASSERT_EQ(RideOnAsTheThrower(760, kLeft), "") << Where();
    const Val turtle = Partner();
    Down(kLeft);
    const bool near = Until([&] { return Off(turtle) < 150; }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(near) << "the ride never came back towards the turtle" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << "the Ziv never stopped" << Where();
    ASSERT_EQ(Of(object_Direction), -1) << "the rider does not face the turtle";
    int shots = 0;
    double reachAtTouch = -99, sentAt = 0;
    for (; shots < 200 && IsTrue(F().Of(turtle)[isExposed]); ++shots) {
        ASSERT_EQ(V(turtle, state), kThrown) << "the turtle no longer lies thrown" << Where();
        Down(kAttack);
        for (int n = 0; n < 30; ++n) {
            G().Frames(1);
            if (n == 2) Up(kAttack);
            if (!IsTrue(F().Of(turtle)[isExposed])) {
                reachAtTouch = V(First(a::oHueTongue), tongueDirection);
                sentAt = V(turtle, speed_H);
                break;
            }
        }
        Up(kAttack);
        if (!IsTrue(F().Of(turtle)[isExposed])) break;
        ASSERT_FALSE(Exists(a::oHueTongue)) << "the tongue did not come back" << Where();
        G().Frames(10);
        Down(kLeft);
        G().Frames(1);
        Up(kLeft);
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    }
    ASSERT_FALSE(IsTrue(F().Of(turtle)[isExposed])) << "no shot met the turtle" << Where();
    EXPECT_GT(shots, 0) << "the first shot already met the turtle, inside the tongue's full reach";
    EXPECT_EQ(reachAtTouch, 0) << "the tongue met the turtle short of its full reach";
    EXPECT_LT(sentAt, -4) << "the tongue at full reach did not send the turtle off";
    EXPECT_GE(sentAt, -4.35);
    G().Frames(2);
    EXPECT_LT(V(turtle, speed_H), -4) << "the turtle did not keep moving off";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the rider left the Ziv";
    EXPECT_EQ(G().Errors(m_errors), "");
}
