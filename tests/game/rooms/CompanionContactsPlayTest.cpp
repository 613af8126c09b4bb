// The duck's partner, the turtle, against the enemies, in a game of its own
// that brings the turtle in the way a player does (the first stage walked
// until it joins):
// - thrown into stage 13's staunchin, which no thrown turtle hurts: the
//   turtle bounces back off it, unhurt, with the deflection's sound, and
//   so does a turtle sliding into it slowly;
// - leading after a trade on the back, walked into stage 25's bumper: it is
//   bumped out of the carry; thrown to lie against the bumper of stage 25's
//   third bonus room: bumped off it as a partner;
// - thrown ahead in stage 13 and lying there open to harm: the taptap that
//   walks into it knocks it out;
// - thrown into stage 29's grabba just over the floor: caught and let go;
//   and from a jump into the throwing hook of its first bonus room: thrown
//   up as a partner is;
// - leading in stage 5, ground-pounding its salamancer: bounced off as from
//   a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int32_t kFirst = a::kPlayerOne;
constexpr int32_t kSecond = a::kPlayerTwo;
// The default controls' keys: the arrows, X to take the partner up, Z to
// throw it.
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kX = 88;
constexpr int kZ = 90;
// Space jumps; C trades the lead (the tag team).
constexpr int kJump = 32;
constexpr int kTagTeam = 67;
// The down arrow, which ground-pounds in the air.
constexpr int kDown = 40;
// The base state of a player carrying its partner.
constexpr double kCarrying = 26;
// The base state of a ground-pounding character.
constexpr double kPounding = 21;
// The base state of a character hanging from a hook, and of the hook
// holding it.
constexpr double kHanging = 19;
// Where the walk back in the first stage stops, left of its goal.
constexpr double kPlayX = 700;
// A thrown turtle slower than this along the floor is a slow throw; thrown
// from this far right of stage 13's staunchin it gets there slowly.
constexpr double kFastThrow = 1.0875;
constexpr double kSlowThrowFrom = 200;
constexpr int kJoinFrames = 2400;
constexpr int kWalkBackFrames = 600;
constexpr int kRestFrames = 240;

class CompanionContacts : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool OnGround(const Val& inst) { return IsTrue(F().Of(inst)[onGround]); }

    // Up on the leader's back, the carry settled.
    bool Carrying(const Val& carrier) {
        return V(carrier, baseState) == kCarrying && !IsTrue(F().Of(carrier)[animation_Piggyback]) &&
               V(carrier, buffer_PiggybackAttack) == 0 && !IsTrue(F().Of(carrier)[isAnimating]);
    }
    // Carrying, a jump and C in the air trade the two over on the back:
    // the turtle leads, carrying the duck, once the trade has settled.
    void TradeOnTheBack(const Val& carrier) {
        IO_OnKeyDown(kJump, 0, false);
        const bool rising = Until([&] { return !OnGround(carrier) && V(carrier, speed_V) < 0; }, 20);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(rising) << "no jump while carrying" << Where();
        Press(kTagTeam);
        ASSERT_TRUE(Until([&] { return OnGround(carrier) && !IsTrue(F().Of(carrier)[isAnimating]); }, kRestFrames))
            << "the trade never settled onto the floor" << Where();
        ASSERT_TRUE(IsTrue(F().Of(Controlled())[isTurtle])) << "the trade did not hand the lead to the turtle";
    }
    // The only instance of exactly this object, or noone.
    Val Only(int32_t object) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) return inst;
        }
        return Val(-4.0);
    }
};

// Stage 13's staunchin stands behind the start, and nothing a thrown turtle
// does hurts it. The duck turns to it and throws the turtle: at the contact
// the turtle is pushed back off the staunchin with a lift, the staunchin's
// cool-down is twice its own, the deflection's sound plays and the turtle's
// hit streak goes one below nought; the turtle, unhurt, rebounds off the
// wall behind and is deflected again on its way back, its streak at two below.
TEST_F(CompanionContacts, TheTurtleThrownIntoStage13sStaunchinIsDeflectedUnhurt) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle])) << "the duck does not lead";
    const Val staunchin = Only(a::oStaunchinFollow);
    ASSERT_TRUE(Alive(staunchin)) << "stage 13 holds no staunchin";

    // A few steps right, and a tap back left: the duck faces the staunchin.
    // The walk stops by the front of the duck's box, where the box stays as
    // the duck turns and the turtle is thrown from: at a distance where the
    // deflected turtle turns back past the staunchin, rebounds off the
    // pillar behind it and meets it again (the spots 111 to 114 past it do).
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(duck, bbox_right) > V(staunchin, x) + 112; }, kRestFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kLeft);
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_EQ(V(duck, object_Direction), -1) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < -2; }, 10)) << "the turtle was not thrown" << Where();
    const double streak = V(turtle, consecutiveHits);
    ASSERT_TRUE(Until([&] { return V(staunchin, collisionPause) > 0; }, kRestFrames))
        << "the thrown turtle never met the staunchin" << Where();
    EXPECT_GT(V(turtle, speed_H), 2) << "the turtle was not pushed back off the staunchin";
    EXPECT_LT(V(turtle, speed_V), 0) << "the deflection gave no lift";
    EXPECT_EQ(V(staunchin, collisionPause), 2 * 2 * V(staunchin, collisionPause_Window))
        << "the deflection did not double the cool-down";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeflect)) << "no deflection sound";
    EXPECT_EQ(V(turtle, consecutiveHits), std::min(streak, 0.0) - 1) << "the streak did not go below nought";
    EXPECT_TRUE(Alive(staunchin));

    // Back from the wall, deflected once more: the streak at two below.
    double pause = V(staunchin, collisionPause);
    ASSERT_TRUE(Until([&] {
        const bool again = V(staunchin, collisionPause) > pause;
        pause = V(staunchin, collisionPause);
        return again;
    }, kRestFrames))
        << "the rebounding turtle did not meet the staunchin again" << Where();
    EXPECT_EQ(V(turtle, consecutiveHits), std::min(streak, 0.0) - 2);
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the deflections hurt the turtle";
    EXPECT_TRUE(Alive(staunchin));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's bumper stands behind the start. The duck carries the turtle
// and trades with it on the back; the turtle, leading with the duck on its
// back, walks into the bumper: the bump ends the carry, turns the turtle
// away from the bumper and pushes it off, with the bump's sound, unhurt.
TEST_F(CompanionContacts, TheTurtleLeadingIsBumpedByStage25sBumperOutOfItsCarry) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s25)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled();
    const Val bumper = Only(a::kBumper);
    ASSERT_TRUE(Alive(bumper)) << "stage 25 holds no bumper";
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(duck, x) > V(bumper, x) + 150; }, kRestFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    TradeOnTheBack(duck);
    if (HasFatalFailure()) return;
    const Val turtle = Controlled();
    const double health = ToReal(F().global[g::player_HP]);
    IO_OnKeyDown(kLeft, 0, false);
    bool carrying = true;
    const bool bumped = Until([&] {
        const bool now = V(turtle, state) == 3;
        if (!now) carrying = V(turtle, baseState) == kCarrying;
        return now;
    }, kRestFrames * 2);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(bumped) << "the bumper never bumped the turtle; it is at " << V(bumper, x) << Where();
    EXPECT_TRUE(carrying) << "the turtle had set the duck down before the bump";
    EXPECT_NE(V(turtle, baseState), kCarrying) << "the bump did not end the carry";
    EXPECT_FALSE(IsTrue(F().Of(turtle)[substate_THROW_PLAYER]));
    EXPECT_TRUE(gametest::Sounding(a::kSoundBumpPlayer)) << "no bump sound";
    EXPECT_EQ(V(turtle, object_Direction), 1) << "the turtle did not turn away from the bumper";
    const double from = V(turtle, x);
    G().Frames(10);
    EXPECT_GT(V(turtle, x), from + 5) << "the turtle was not pushed away";
    EXPECT_GE(ToReal(F().global[g::player_HP]), health) << "the bumper hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Thrown ahead in stage 13, the turtle comes to lie on the floor, open to
// harm, between the duck and the taptap. The duck steps up behind it until
// the taptap sets off towards the players: the taptap walks into the lying
// turtle first, and the turtle is knocked out while the duck is untouched.
TEST_F(CompanionContacts, TheTurtleLyingWhereItWasThrownIsKnockedOutByTheTaptapWalkingIntoIt) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    const Val taptap = Only(a::oTaptap);
    ASSERT_TRUE(Alive(taptap)) << "stage 13 holds no taptap";
    const double taptapAt = V(taptap, x);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(duck, x) > 230; }, kRestFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_EQ(V(taptap, x), taptapAt) << "the taptap set off before the throw";
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(turtle)[isExposed]); }, kRestFrames * 2))
        << "the thrown turtle never came to lie open to harm" << Where();
    const double lying = V(turtle, x);
    ASSERT_LT(lying, taptapAt) << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool setOff = Until([&] { return V(taptap, x) < taptapAt; }, kRestFrames * 2);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(setOff) << "the taptap never set off" << Where();
    ASSERT_LT(V(duck, x), lying) << "the duck stepped past the lying turtle" << Where();
    bool duckTouched = false;
    const bool out = Until([&] {
        if (IsTrue(F().global[g::player_isDead][1])) return true;
        duckTouched = duckTouched || V(duck, state) == 8 || V(duck, invincibility) > 0;
        return false;
    }, kRestFrames * 2);
    ASSERT_TRUE(out) << "the taptap did not knock the lying turtle out; it is at " << V(taptap, x) << Where();
    EXPECT_NEAR(V(taptap, x), lying, 48) << "the turtle was knocked out away from the taptap";
    EXPECT_FALSE(duckTouched) << "the taptap reached the duck first";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Thrown from far enough that it has all but stopped when it gets there,
// the turtle slides into stage 13's staunchin slowly: it is deflected all
// the same, pushed back off the staunchin with the deflection's sound.
TEST_F(CompanionContacts, TheTurtleSlidingSlowlyIntoStage13sStaunchinIsDeflectedAllTheSame) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s13)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    const Val staunchin = Only(a::oStaunchinFollow);
    ASSERT_TRUE(Alive(staunchin)) << "stage 13 holds no staunchin";
    // The walk right that leaves the duck, turned back, where a throw's
    // slide runs out at the staunchin: stopped by the front of its box.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(duck, bbox_right) > V(staunchin, x) + kSlowThrowFrom; }, kRestFrames))
        << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kLeft);
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_EQ(V(duck, object_Direction), -1) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) < -2; }, 10)) << "the turtle was not thrown" << Where();
    double arriving = 0;
    const bool met = Until([&] {
        if (V(staunchin, collisionPause) > 0) return true;
        arriving = V(turtle, speed_H);
        return false;
    }, kRestFrames);
    ASSERT_TRUE(met) << "the slide ran out short of the staunchin, at " << V(turtle, x) - V(staunchin, x) << Where();
    ASSERT_GT(arriving, -kFastThrow) << "the turtle got there fast" << Where();
    EXPECT_GT(V(turtle, speed_H), 2) << "the turtle was not pushed back off the staunchin";
    EXPECT_EQ(V(staunchin, collisionPause), 2 * 2 * V(staunchin, collisionPause_Window))
        << "the deflection did not double the cool-down";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeflect)) << "no deflection sound";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the deflection hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's grabba hovers just over the floor ahead of the start. The
// turtle thrown into it is caught, drawn to the hand's middle, and let go at
// once, the floor being right under it, with the release's sound and a small
// hop, the hand holding nothing.
TEST_F(CompanionContacts, TheTurtleThrownIntoStage29sGrabbaIsCaughtAndLetGoOverTheFloor) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s29)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    const Val grabba = Only(a::oGrabba);
    ASSERT_TRUE(Alive(grabba)) << "stage 29 holds no grabba";
    ASSERT_GT(V(grabba, x), V(duck, x) + 100) << "the grabba is not ahead of the start";
    ASSERT_EQ(V(duck, object_Direction), 1) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) > 2; }, 10)) << "the turtle was not thrown" << Where();
    const bool caught = Until([&] { return std::abs(V(turtle, x) - V(grabba, x)) < 1; }, kRestFrames);
    ASSERT_TRUE(caught) << "the grabba never caught the turtle; it is at " << V(turtle, x) << Where();
    EXPECT_LT(V(turtle, speed_V), 0) << "the turtle let go did not hop";
    EXPECT_EQ(V(turtle, speed_H), 0) << "the catch did not stop the throw";
    EXPECT_TRUE(gametest::Sounding(a::kSoundRelease)) << "no release sound";
    EXPECT_NE(V(grabba, baseState), kHanging) << "the grabba holds on to the turtle";
    EXPECT_NE(V(turtle, baseState), kHanging) << "the turtle still hangs";
    const double caughtAt = V(turtle, x);
    EXPECT_TRUE(Until([&] { return OnGround(turtle) && V(turtle, speed_V) == 0; }, 30)) << "the turtle never came down";
    EXPECT_NEAR(V(turtle, x), caughtAt, 1) << "the turtle moved off after the catch";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the catch hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 5 the tag team brings the turtle in to lead. It jumps at the
// first salamancer on the floor ahead and ground-pounds from over it: the
// pound lands on the salamancer as a plain jump would, bouncing the turtle
// up off it before it reaches the floor, and the salamancer is set going.
TEST_F(CompanionContacts, TheTurtlesGroundPoundOntoStage5sSalamancerBouncesOffItAsAJump) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s5)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    Press(kTagTeam);
    ASSERT_TRUE(Settled()) << Where();
    const Val turtle = Controlled();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle])) << "the tag team did not bring the turtle in" << Where();
    Val salamancer(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oSalamancer)))); k < n; ++k) {
        const Val inst = F().Call(fn::instance_find, Obj(a::oSalamancer), k);
        if (V(inst, x) > V(turtle, x) && (!Alive(salamancer) || V(inst, x) < V(salamancer, x))) salamancer = inst;
    }
    ASSERT_TRUE(Alive(salamancer)) << "no salamancer ahead in stage 5";
    ASSERT_FALSE(IsTrue(F().Of(salamancer)[isActive])) << "the salamancer is going before the pound";
    const double top = V(salamancer, bbox_top);

    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(turtle, x) > V(salamancer, x) - 80; }, kRestFrames)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool over = Until([&] {
        return V(turtle, x) >= V(salamancer, x) - 10 && V(turtle, bbox_bottom) < top - 8;
    }, kRestFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(over) << "the jump never got over the salamancer" << Where();
    IO_OnKeyDown(kDown, 0, false);
    const bool pounding = Until([&] { return V(turtle, baseState) == kPounding; }, 10);
    ASSERT_TRUE(pounding) << "no ground pound" << Where();
    bool floor = false;
    const bool bounced = Until([&] {
        floor = floor || (OnGround(turtle) && V(turtle, baseState) == kPounding);
        return V(turtle, speed_V) < -3;
    }, kRestFrames);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(bounced) << "the pound did not bounce off the salamancer" << Where();
    EXPECT_FALSE(floor) << "the pound reached the floor first";
    EXPECT_NE(V(turtle, baseState), kPounding) << "the pound went on after the bounce";
    EXPECT_LT(V(turtle, bbox_bottom), top + 4) << "the bounce came from below the salamancer's top";
    EXPECT_TRUE(IsTrue(F().Of(salamancer)[isActive])) << "the pound did not set the salamancer going";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's bumper stands behind the start. The duck, turned back to it
// from far enough that the throw has all but run out when it gets there,
// throws the turtle at it: the turtle comes to lie against the bumper, open
// to harm, and the bumper bumps it as a partner, not as the player: the
// turtle is no longer open, is pushed back off the bumper with a lift and
// the deflection's sound, its streak one below nought; the player's own bump
// (its turn, its bump sounds) does not come, and the bumper's cool-down is
// the bump's 30 frames.
// The throwing hook of stage 29's first bonus room hangs over the floor,
// the falling one just past it. The duck stands between them, turned back to
// the throwing hook, and throws the turtle from the top of a jump: the hook
// catches it, holds it for 15 frames and throws it up with its throw sound,
// at 7 up for a partner (where a player goes at 7.4, with the camera), the
// gravity of that frame already taken off, high over the hook.
TEST_F(CompanionContacts, TheTurtleThrownIntoStage29b1sThrowingHookIsThrownUpAtAPartnersSpeed) {
    constexpr double kBeyondHook = 30;
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s29b1)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    Val hook(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oGrabba)))); k < n; ++k) {
        const Val g = F().Call(fn::instance_find, Obj(a::oGrabba), k);
        if (IsTrue(F().Of(g)[isThrow])) hook = g;
    }
    ASSERT_TRUE(Alive(hook)) << "the room holds no throwing hook";
    IO_OnKeyDown(kRight, 0, false);
    // Stopped by the front of the duck's box, which stays there as it turns.
    ASSERT_TRUE(Until([&] { return V(duck, bbox_right) > V(hook, x) + kBeyondHook; }, kRestFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Settled()) << Where();
    Press(kLeft);
    ASSERT_TRUE(Settled()) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool top = Until([&] { return !OnGround(duck) && V(duck, speed_V) >= 0; }, 60);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(top) << "no jump while carrying" << Where();
    Press(kZ);
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == kHanging; }, 30))
        << "the hook never caught the turtle; it is at " << V(turtle, x) << "," << V(turtle, y) << Where();
    ASSERT_EQ(V(hook, state_GRABBED_ID), V(turtle, id)) << "another hook caught the turtle";
    int held = 0;
    ASSERT_TRUE(Until([&] {
        ++held;
        return V(turtle, baseState) != kHanging;
    }, 60)) << "the hook never let go" << Where();
    EXPECT_NEAR(held, 15, 1) << "held " << held << " frames";
    EXPECT_EQ(V(turtle, state), 4) << "the turtle was not launched off the hook";
    EXPECT_NEAR(V(turtle, speed_V), -7 + V(turtle, gravity_Strength), 1e-9) << "not thrown at a partner's speed";
    EXPECT_TRUE(gametest::Sounding(a::kTurtleThrowSound)) << "no throw sound";
    EXPECT_EQ(V(hook, isThrowing), 1);
    EXPECT_EQ(V(hook, baseState), 0) << "the hook still holds";
    const double hookTop = V(hook, bbox_top);
    G().Frames(20);
    EXPECT_LT(V(turtle, y), hookTop - 60) << "the throw did not carry the turtle high";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the hook hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's third bonus room holds a bumper on the floor ahead of the
// start. The turtle thrown ahead from the start comes up to it slowly, too
// slowly to strike it, and comes to lie against it, open to harm; the
// bumper then bumps it as a partner, not as the player: the turtle is no
// longer open, is pushed back off the bumper with a lift, and its streak
// goes one below nought; the player's bump (the turn and the bump sound)
// does not come, and the bumper's cool-down is the bump's 30 frames.
TEST_F(CompanionContacts, TheTurtleLyingAgainstStage25sBonusBumperIsBumpedOffAsAPartner) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s25b3)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Settled()) << Where();
    const Val duck = Controlled(), turtle = F().Of(duck)[otherPlayer];
    const Val bumper = Only(a::kBumper);
    ASSERT_TRUE(Alive(bumper)) << "the bonus room holds no bumper";
    ASSERT_GT(V(bumper, x), V(duck, x)) << "the bumper is not ahead of the start";
    ASSERT_EQ(V(duck, object_Direction), 1) << Where();
    Press(kX);
    ASSERT_TRUE(Until([&] { return Carrying(duck); }, kRestFrames)) << "X did not take the turtle up" << Where();
    const double streak = V(turtle, consecutiveHits);
    Press(kZ);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) > 2; }, 10)) << "the turtle was not thrown" << Where();
    double arriving = 0;
    bool exposed = false;
    ASSERT_TRUE(Until([&] {
        if (V(turtle, bbox_right) <= V(bumper, bbox_left)) arriving = V(turtle, speed_H);
        if (V(bumper, collisionPause) > 0) return true;
        exposed = IsTrue(F().Of(turtle)[isExposed]);
        return false;
    }, kRestFrames * 2)) << "the bumper never bumped the turtle; it is at " << V(turtle, x) << Where();
    EXPECT_LT(arriving, kFastThrow) << "the turtle came up to the bumper fast";
    EXPECT_TRUE(exposed) << "the turtle did not lie open to harm before the bump";
    EXPECT_EQ(V(bumper, collisionSuccess), a::kPlayerTwo) << "the bump is not the turtle's";
    EXPECT_EQ(V(bumper, collisionPause), 30) << "not the bump's cool-down";
    EXPECT_FALSE(IsTrue(F().Of(turtle)[isExposed])) << "the bump left the turtle open";
    EXPECT_LT(V(turtle, speed_H), -3) << "the turtle was not pushed back off the bumper";
    EXPECT_LT(V(turtle, speed_V), 0) << "the push gave no lift";
    EXPECT_EQ(V(turtle, consecutiveHits), std::min(streak, 0.0) - 1) << "the streak did not go below nought";
    EXPECT_NE(V(turtle, state), 3) << "the turtle was bumped as the player";
    EXPECT_FALSE(gametest::Sounding(a::kSoundBumpPlayer)) << "the player's bump sound";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][1])) << "the bump hurt the turtle";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// A new game's first stage walked right to its turtle: the knocked-out
// partner the lead brings along comes to the tutorial turtle a little ahead
// of the lead, and only the lead's touch may bring the turtle in. The turtle
// joins as the partner, and the duck, leading, is neither moved to the
// turtle's spot nor left in the fall state on the floor: it stands, and
// walks on at a press of the arrow.
TEST_F(CompanionContacts, TheTutorialTurtleJoinsAtTheLeadsTouchAndLeavesTheDuckStandingWhereItWalked) {
    // The duck's states falling and standing; no step of the walk, nor the
    // jump off the climbable on the way, moves it this far in a frame.
    constexpr double kFalling = 18, kStanding = 0, kStep = 6;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    const Val duck = First(a::kPlayerOne), turtle = First(a::kPlayerTwo);
    IO_OnKeyDown(kRight, 0, false);
    double last = V(duck, x), longest = 0, from = last;
    const bool joined = UntilOffClimbables([&] {
        if (std::abs(V(duck, x) - last) > longest) {
            longest = std::abs(V(duck, x) - last);
            from = last;
        }
        last = V(duck, x);
        return !IsTrue(F().global[g::player_isDead][1]);
    }, kJoinFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(joined) << "the walk never brought the turtle in" << Where();
    EXPECT_LE(longest, kStep) << "the duck was moved " << longest << " px in a frame from " << from << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::pause_All]); }, kRestFrames)) << "the join never ended" << Where();
    ASSERT_TRUE(Settled()) << Where();
    EXPECT_TRUE(IsTrue(F().Of(duck)[hasCompanion])) << "the duck does not lead";
    EXPECT_TRUE(IsTrue(F().Of(turtle)[isCompanion])) << "the turtle is not the partner";
    EXPECT_NE(V(duck, state), kFalling) << "the duck was left falling on the floor" << Where();
    EXPECT_EQ(V(duck, state), kStanding) << Where();
    const double stood = V(duck, x);
    IO_OnKeyDown(kLeft, 0, false);
    const bool walked = Until([&] { return V(duck, x) < stood - 16; }, kRestFrames);
    IO_OnKeyUp(kLeft, 0);
    EXPECT_TRUE(walked) << "the duck did not walk on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
