// A dead player's fall beside its partner met in play by key presses, on a
// file whose settings link the two characters' souls (so that a hit kills):
// on stage 30 the duck throws the turtle back along the floor, where the
// shell sticks at the sticky floor's edge, then jumps at the sticky
// ceiling's left end into its thorn and dies with its throw still held. Its
// body, knocked back out of the sticky zone, turns upright and falls onto
// the shell, and bounces off it as a living duck would. And on a file whose
// settings lower the assist game speed, a runner killed in the auto-runner
// minigame hops up as its body begins to fall.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kTagTeam = 67, kPiggyback = 88;
constexpr int kMoveFrames = 120;
// The thrown shell's state, and the duck's throw flag once the throw is done
// (it stays there until the turtle is back).
constexpr double kShellState = 31;
constexpr double kThrowHeld = 1;

class DeathFallPair : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return Controlled(); }
};

TEST_F(DeathFallPair, ADuckKilledWithItsThrowHeldBouncesOffTheShellItFallsOnto) {
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})},
           {"Settings.config", R"([{"assist_SoulLink":1}])"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
    ASSERT_TRUE(G().Enter(a::s30));
    G().Frames(60);
    ASSERT_TRUE(BothAlive()) << "both characters play";
    if (IsTrue(F().Of(P())[isTurtle])) Press(kTagTeam);
    ASSERT_TRUE(Until([&] { return TakesInput() && !IsTrue(F().Of(P())[isTurtle]); }, kMoveFrames)) << Where();
    const Val duck = P();
    const Val turtle = F().Of(duck)[otherPlayer];
    ASSERT_TRUE(Exists(a::oOneWay_B)) << "stage 30 holds no ledge under its sticky ceiling";
    const double ledgeLeft = V(First(a::oOneWay_B), bbox_left);

    // Past the ledge's left end, the turtle taken on the back and thrown
    // back along the floor, where the shell sticks.
    IO_OnKeyDown(kRight, 0, false);
    const bool past = Until([&] { return V(duck, x) >= ledgeLeft + 40; }, 900);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past && Until([&] { return V(duck, speed_H) == 0; }, 90)) << Where();
    G().Frames(60);
    Press(kPiggyback);
    ASSERT_TRUE(Until([&] { return V(duck, baseState) == 26 && V(turtle, baseState) == 26; }, kMoveFrames))
        << "the turtle was not taken up" << Where();
    G().Frames(30);
    Press(kLeft);
    G().Frames(10);
    Press(kAttack);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < -2 && V(duck, substate_THROW_PLAYER) == kThrowHeld; }, kMoveFrames))
        << "the turtle was not thrown" << Where();
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) == 0; }, kMoveFrames)) << "the shell never stopped" << Where();

    // Back under the ledge's left end, facing right, and the jump that turns
    // the duck onto the ceiling into the thorn.
    IO_OnKeyDown(kLeft, 0, false);
    const bool back = Until([&] { return V(duck, x) <= ledgeLeft + 8; }, 300);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(back && Until([&] { return V(duck, speed_H) == 0; }, 90)) << Where();
    // A tap of the right arrow turns the duck about, under the thorn, its
    // box within the ledge's reach.
    Press(kRight);
    ASSERT_TRUE(Until([&] { return V(duck, speed_H) == 0; }, 90)) << Where();
    ASSERT_GT(V(duck, bbox_right), ledgeLeft) << Where();
    ASSERT_LT(V(duck, x), ledgeLeft + 12) << Where();
    ASSERT_EQ(V(duck, object_Direction), 1) << Where();
    ASSERT_EQ(V(turtle, state), kShellState) << "the shell got up before the jump" << Where();
    ASSERT_EQ(V(duck, substate_THROW_PLAYER), kThrowHeld) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(duck)[isDead]); }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(died) << "the jump never met the thorn" << Where();
    EXPECT_EQ(V(duck, direction_V), -1) << "the duck did not die upside down" << Where();
    EXPECT_EQ(V(duck, substate_THROW_PLAYER), kThrowHeld) << "the death let go of the throw" << Where();

    // The body followed until it comes to rest: once upright it falls, and
    // meeting the shell in the air it is thrown up off it.
    bool fell = false, bounced = false;
    double last = 0;
    for (int n = 0; n < 300 && IsTrue(F().Call(fn::instance_exists, duck)) && !bounced; ++n) {
        G().Frames(1);
        if (!IsTrue(F().Call(fn::instance_exists, duck)) || !IsTrue(F().Of(duck)[isDead])) break;
        const double now = V(duck, speed_V);
        fell = fell || (V(duck, direction_V) == 1 && now > 1);
        bounced = fell && last > 0 && now < -2;
        last = now;
    }
    EXPECT_TRUE(fell) << "the body never fell upright" << Where();
    EXPECT_TRUE(bounced) << "the body falling onto the shell did not bounce off it" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file whose settings lower the assist game speed to half, the
// animations run at half speed too. The auto-runner minigame (s92), come to
// from the arcade hub: a jump into the thorn over the run kills the runner,
// whose death pose starts on its first frame. At half speed the pose is still
// on that frame when the body's fall begins, and the body hops up first
// (2.8 a frame), then falls; at the full speed the pose has moved on by then
// and the body only falls.
TEST_F(DeathFallPair, ARunnerKilledAtHalfTheGameSpeedHopsUpBeforeItsBodyFalls) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    ASSERT_EQ(OnTheFirstMap(alone, R"([{"assist_GameSpeed":0}])"), "") << Where();
    ASSERT_DOUBLE_EQ(ToReal(F().global[g::ImageGameSpeedMultiplier]), 0.5) << "the game speed was not lowered";
    std::string failed;
    const Val thorn = IntoTheAutoRunnersThorn(&failed);
    ASSERT_EQ(failed, "") << Where();
    const Val runner = First(a::kPlayerOne);
    ASSERT_TRUE(UpToAJumpShortOfTheThorn(runner, thorn)) << "the run never came to the thorn"
                                                                            << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(runner)[isDead]); }, 60);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(died) << "the jump never met the thorn" << Where();
    ASSERT_EQ(V(runner, image_index), 0) << "the death pose did not start on its first frame";
    const double at = V(runner, y);
    G().Frames(1);
    EXPECT_LT(V(runner, image_index), 1) << "the pose ran at the full speed";
    EXPECT_DOUBLE_EQ(V(runner, speed_V), -2.8) << "the body did not hop up" << Where();
    EXPECT_LT(V(runner, y), at) << "the body did not rise" << Where();
    EXPECT_TRUE(Until([&] { return V(runner, speed_V) > 0; }, 60)) << "the body never fell" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
