// The duck's shell jump played by key presses, with the first stage's turtle
// brought into the party once per program: on stage 30 the duck throws the
// turtle along the floor from the start, follows the shell and comes down
// on it, bouncing off it high, or strikes it with its attack, which sends
// the turtle up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls.
constexpr int kLeft = 37, kRight = 39;
constexpr int kJump = 32;    // Space
constexpr int kAttack = 90;  // Z
// Frames a move may take.
constexpr int kMoveFrames = 90;

class ShellJump : public gametest::PartyPlay {
protected:
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    std::string ThrowTheTurtle();
    Val m_duck, m_turtle;
    std::string Both(const Val& duck, const Val& turtle) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "duck %.1f,%.1f v%.2f st%g base%g thr%g gnd%g | turtle %.1f,%.1f h%.2f v%.2f st%g gnd%g",
                      V(duck, x), V(duck, y), V(duck, speed_V), V(duck, state), V(duck, baseState), V(duck, substate_THROW_PLAYER),
                      V(duck, onGround), V(turtle, x), V(turtle, y), V(turtle, speed_H), V(turtle, speed_V), V(turtle, state),
                      V(turtle, onGround));
        return buf;
    }
};

// The duck throws the turtle along stage 30's floor from the start and,
// its throw done, follows the sliding shell. Empty when the shell was
// thrown and the duck stands ready behind it.
std::string ShellJump::ThrowTheTurtle() {
    EnterStage(a::s30);
    if (HasFatalFailure()) return "the stage was not entered";
    std::string why = Leads(false);
    if (!why.empty()) return why;
    why = OnTheBack();
    if (!why.empty()) return why;
    m_duck = P();
    m_turtle = F().Of(m_duck)[otherPlayer];
    Press(kAttack);
    const bool thrown = Until([&] { return V(m_turtle, speed_H) > 2 && V(m_duck, substate_THROW_PLAYER) == 1; }, kMoveFrames);
    if (!thrown) return "the turtle was not thrown";
    return "";
}

// The duck that has thrown the turtle jumps after the shell and comes down
// on it: it bounces off the shell high, half again a plain jump, with the
// hop sound of a held jump button and a jump puff over the shell, its throw
// over. The partner is taken along as the duck's companion again.
TEST_F(ShellJump, TheDuckLandingOnTheThrownTurtleBouncesOffItHigh) {
    ASSERT_EQ(ThrowTheTurtle(), "") << Where();
    const Val duck = m_duck, turtle = m_turtle;
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < 1 && V(turtle, x) - V(duck, x) < 60; }, kMoveFrames * 3))
        << "the duck never caught up with the shell" << Where();
    // The jump after the shell, steered over it on the way down.
    IO_OnKeyDown(kJump, 0, false);
    double plainJump = 0, bounce = 0, last = 0;  // the first speed of each
    bool heardHop = false, jumped = false, throwOn = false;
    Val puff(-4.0);
    const bool bounced = Until([&] {
        if (!Grounded()) {
            const double gap = V(turtle, x) - V(duck, x);
            IO_OnKeyUp(gap > 0 ? kLeft : kRight, 0);
            if (std::abs(gap) > 2) IO_OnKeyDown(gap > 0 ? kRight : kLeft, 0, false);
            else IO_OnKeyUp(gap > 0 ? kRight : kLeft, 0);
        }
        const double now = Of(speed_V);
        if (!jumped) {
            if (plainJump == 0 && now < 0) plainJump = now;
            jumped = now > 0;
            last = now;
            throwOn = V(duck, substate_THROW_PLAYER) == 1;
            return false;
        }
        // Falling, then thrown up again in the air: the bounce.
        const bool up = last > 0 && now < 0;
        last = now;
        if (!up) {
            throwOn = V(duck, substate_THROW_PLAYER) == 1;
            return false;
        }
        bounce = now;
        heardHop = gametest::Sounding(a::kSoundMountHopJump);
        for (auto made : F().With(Obj(a::oEffect))) {
            const double sprite = ToReal(F().self[sprite_index]);
            if (sprite == a::kSpriteJumpPuffSlow || sprite == a::kSpriteJumpPuffFast) puff = F().self[id];
        }
        return true;
    }, 200);
    for (int key : {kLeft, kRight, kJump}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(bounced) << "the duck never came down on the shell" << Where();
    ASSERT_LT(plainJump, -1) << "no jump after the shell";
    EXPECT_TRUE(throwOn) << "the duck's throw was over before it came down on the shell";
    // Each takes off at its jump's first speed: the bounce's is half again
    // the plain jump's and more.
    EXPECT_LT(bounce, plainJump * 1.45) << "the bounce is not higher than a plain jump" << Where();
    EXPECT_FALSE(Grounded()) << Where();
    EXPECT_EQ(V(duck, substate_THROW_PLAYER), 0) << "the bounce did not end the throw";
    EXPECT_TRUE(heardHop) << "the hop sound of a held jump was not heard";
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, puff))) << "no jump puff over the shell";
    // The puff over the partner is raised above it, and its alarm rings two
    // frames later (setting back the piggyback of players not roaming free).
    EXPECT_LT(V(puff, y), V(turtle, y) - 8) << "the puff is not raised over the shell";
    EXPECT_EQ(ToReal(F().Of(puff)[names::alarm][0]), 2) << "the puff's alarm is not set";
    G().Frames(3);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, puff))) << "the puff was gone before its alarm";
    EXPECT_LE(ToReal(F().Of(puff)[names::alarm][0]), 0) << "the puff's alarm never rang";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck that has thrown the turtle catches up with the resting shell and
// strikes it with its attack: the strike counts as a hit, with its spark,
// and sends the turtle up in a jump of its own, turned the way the duck
// faces.
TEST_F(ShellJump, TheDucksAttackIntoTheThrownTurtleSendsItUp) {
    ASSERT_EQ(ThrowTheTurtle(), "") << Where();
    const Val duck = m_duck, turtle = m_turtle;
    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return V(turtle, speed_H) < 1 && V(turtle, x) - V(duck, x) < 40; }, kMoveFrames * 3);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the duck never caught up with the shell" << Where();
    ASSERT_EQ(V(duck, substate_THROW_PLAYER), 1) << "the throw was over before the attack";
    IO_OnKeyDown(kAttack, 0, false);
    bool attacking = false;
    const bool struck = Until([&] {
        attacking = attacking || Of(baseState) == 1;
        return V(turtle, speed_V) < -1;
    }, kMoveFrames);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(struck) << "the attack never sent the turtle up" << Where();
    EXPECT_TRUE(attacking) << "the duck never attacked";
    EXPECT_EQ(V(turtle, object_Direction), V(duck, object_Direction)) << "the turtle was not turned the duck's way";
    bool spark = false;
    for (auto made : F().With(Obj(a::oEffect))) {
        if (ToReal(F().self[sprite_index]) == a::kSparkSprite) spark = true;
    }
    EXPECT_TRUE(spark) << "no spark of the strike";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
