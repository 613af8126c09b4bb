// The player's contacts with the big saws, played by key presses: in stage
// 23, both players roaming free, a player warping back to its partner flies
// through the saw on the floor unhurt; and the turtle, thrown by the duck
// from a jump, comes down onto that saw past its x and is lifted on, not
// turned back.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The first player's keys: the arrows, Space to jump, X to take the partner
// up, Z to throw it, C for the tag team (a warp to the partner when both
// roam free).
constexpr int kLeft = 37, kRight = 39, kJump = 32, kPiggyback = 88, kThrow = 90, kTagTeam = 67;
constexpr int kWalkFrames = 900, kRestFrames = 240;
// The base state of a player warping to its partner, and of a carrier.
constexpr double kWarping = 40, kCarrying = 26;
// Stopped this far short of stage 23's saw (from the duck's x to the saw's
// box, before the slide on its ice), a duck jumping on the spot and throwing
// the turtle this many frames into the jump sends the shell's arc down onto
// the saw's top, past its x. Measured from the duck's x, not its box: the
// throw puts the shell at the thrower's x.
constexpr double kThrowFrom = 146;
constexpr int kThrowAfter = 12;
// The first player hops stage 23's jumper when the gap between their boxes
// is under this, and the saw when the gap to it is under the other.
constexpr double kHopJumperWithin = 28, kHopSawWithin = 28;
// The duck, its companion behind it, hops the jumper from a little further.
constexpr double kDuckHopsJumperWithin = 40;

class HazardPass : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kPiggyback, kThrow, kTagTeam}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    bool OnGround(const Val& who) { return IsTrue(F().Of(who)[onGround]); }
    bool Overlap(const Val& p, const Val& q) {
        return V(p, bbox_right) >= V(q, bbox_left) && V(p, bbox_left) <= V(q, bbox_right) &&
               V(p, bbox_bottom) >= V(q, bbox_top) && V(p, bbox_top) <= V(q, bbox_bottom);
    }
    // Stage 23's jumper just ahead of the player, their boxes' gap under
    // within: time for a hop.
    bool JumperAhead(const Val& who, double within) {
        if (!Exists(a::kStackingJumper)) return false;
        const double gap = V(First(a::kStackingJumper), bbox_left) - V(who, bbox_right);
        return gap > -8 && gap < within;
    }
    bool Dead(const Val& who) {
        return IsTrue(F().Of(who)[isDead]) || IsTrue(F().global[g::player_isDead][F().Of(who)[player]]);
    }
};

}  // namespace

// Stage 23, both players roaming free: the first runs on right, hopping the
// jumper on the way and then the big saw on the floor, and stops past it;
// there the tag team (C) sends it warping back to its partner by the start,
// along the floor and through the saw. A warping player is proof against
// the hazard: the saw neither hurts it nor sounds, and both play on.
TEST_F(HazardPass, APlayerWarpingToItsPartnerFliesThroughTheSawUnhurt) {
    ASSERT_EQ(BothRoamIn(a::s23), "") << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "stage 23 holds no saw";
    const Val saw = First(a::oHazard_BigSaw);
    bool through = false, sawHeard = false;
    const auto watch = [&] {
        for (const Val& who : {one, two}) {
            if (V(who, baseState) == kWarping && Overlap(who, saw)) through = true;
        }
        sawHeard = sawHeard || gametest::Sounding(a::kSoundSaw);
    };
    IO_OnKeyDown(kRight, 0, false);
    int jumping = 0;
    const bool past = Until([&] {
        watch();
        const double gap = V(saw, bbox_left) - V(one, bbox_right);
        if (jumping == 0 && OnGround(one) && (JumperAhead(one, kHopJumperWithin) || (gap > 0 && gap < kHopSawWithin))) {
            IO_OnKeyDown(kJump, 0, false);
            jumping = 20;
        } else if (jumping > 0 && --jumping == 0) {
            IO_OnKeyUp(kJump, 0);
        }
        if (Dead(one) || Dead(two)) return true;
        return V(one, bbox_left) > V(saw, bbox_right) + 48 && OnGround(one);
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(past) << "the run never got past the saw" << Where();
    ASSERT_FALSE(Dead(one) || Dead(two)) << "a player died on the way" << Where();
    ASSERT_FALSE(sawHeard) << "the run met the saw" << Where();
    // Both settled, the tag team sends the first warping back to the
    // second, left behind the saw by the start.
    Until([&] { watch(); return V(one, baseState) != kWarping && V(two, baseState) != kWarping && OnGround(one); },
          kRestFrames);
    ASSERT_FALSE(through) << "a warp crossed before the tag team" << Where();
    ASSERT_LT(V(two, bbox_right), V(saw, bbox_left)) << "the second is not behind the saw" << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    const bool warping = Until([&] { watch(); return V(one, baseState) == kWarping; }, 30);
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(warping) << "the tag team did not warp the first to the second" << Where();
    const bool arrived = Until([&] {
        watch();
        return V(one, baseState) != kWarping && V(two, baseState) != kWarping;
    }, kWalkFrames);
    ASSERT_TRUE(arrived) << "the warp never arrived" << Where();
    EXPECT_TRUE(through) << "no warp passed through the saw" << Where();
    EXPECT_FALSE(sawHeard) << "the saw struck a warping player";
    G().Frames(60);
    EXPECT_FALSE(Dead(one) || Dead(two)) << "the saw hurt a warping player" << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23, the duck with the turtle: the duck runs on right, hopping the
// jumper, and stops short of the big saw on the floor, facing it. It takes
// the turtle up, jumps on the spot and throws it from the jump: the shell's
// arc comes down onto the saw from above, past the saw's x (the point it
// turns shells about, its left edge) and still moving on away from it. The
// saw does not turn it back: it lifts it, going on the way it was going,
// with the shell's sound, and keeps it off for two collision windows; the
// turtle is unhurt.
TEST_F(HazardPass, AShellComingDownOntoTheSawMovingAwayFromItsXIsLiftedNotTurned) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s23)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle])) << "the duck does not lead";
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "stage 23 holds no saw";
    const Val saw = First(a::oHazard_BigSaw);
    IO_OnKeyDown(kRight, 0, false);
    int jumping = 0;
    const bool near = Until([&] {
        if (jumping == 0 && OnGround(duck) && JumperAhead(duck, kDuckHopsJumperWithin)) {
            IO_OnKeyDown(kJump, 0, false);
            jumping = 20;
        } else if (jumping > 0 && --jumping == 0) {
            IO_OnKeyUp(kJump, 0);
        }
        if (V(duck, x) >= V(saw, bbox_left) - kThrowFrom - 40) IO_OnKeyUp(kRight, 0);
        return V(duck, x) >= V(saw, bbox_left) - kThrowFrom - 40 && jumping == 0 && OnGround(duck);
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(near) << "the run never came near the saw" << Where();
    ASSERT_TRUE(Settled()) << Where();
    IO_OnKeyDown(kRight, 0, false);
    Until([&] { return V(duck, x) >= V(saw, bbox_left) - kThrowFrom; }, kRestFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kPiggyback);
    ASSERT_TRUE(Until([&] { return V(duck, baseState) == kCarrying && !IsTrue(F().Of(duck)[animation_Piggyback]); },
                      kRestFrames)) << "X did not take the turtle up" << Where();
    G().Frames(20);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(kThrowAfter);
    Press(kThrow);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) > 1; }, 10)) << "the turtle was not thrown" << Where();
    double goingH = 0, atX = 0, above = 0;
    bool heard = false;
    const bool met = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundShell);
        if (V(turtle, collisionPause) > 0) return true;
        goingH = V(turtle, speed_H);
        atX = V(turtle, x);
                above = V(turtle, bbox_bottom);
        return false;
    }, kRestFrames);
    heard = heard || gametest::Sounding(a::kSoundShell);
    ASSERT_TRUE(met) << "the shell never met the saw, at " << V(turtle, bbox_left) << Where();
    // Coming down onto the saw from above it, past its x, moving on right.
    ASSERT_GT(goingH, 0) << "the shell was not moving on right";
    ASSERT_GT(atX, V(saw, x)) << "the shell came down short of the saw's x" << Where();
    ASSERT_LT(above, V(saw, bbox_top) + 8) << "the shell met the saw from the side" << Where();
    EXPECT_GT(V(turtle, speed_H), 0) << "the shell moving away was turned back";
    EXPECT_LT(V(turtle, speed_V), 0) << "the shell moving away was not lifted";
    EXPECT_GE(V(turtle, collisionPause), 2 * V(turtle, collisionPause_Window) - 1)
        << "the saw does not keep the shell off for two windows";
    EXPECT_TRUE(heard) << "the meeting made no sound";
    G().Frames(60);
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the saw hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}
