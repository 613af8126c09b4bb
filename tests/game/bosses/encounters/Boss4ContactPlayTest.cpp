// The fourth boss met by a player and by the thrown turtle, played by key
// presses through the real start-up. The BV boss waits angry at its home
// point over the arena's middle until every bee of its first wave is gone;
// from the top of the left pillar a player can jump at it:
// - a player alone, jumping into it, is hurt by the touch and does not hit
//   it, angry as it is;
// - a player who carries the turtle and throws it at the boss in the jump
//   strikes it with the turtle: a turtle that comes in over the boss's top
//   hits it (a hit point off, the strike's sound, a hit in the turtle's
//   streak); one that meets it otherwise is thrown back off it.
// Calm, the boss flies at the pillar on its flight's side, where the turtle
// thrown at it meets it in the same two ways: met from the side it is thrown
// back; come down on the boss's top as it flies in, it hits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/bosses/encounters/Boss4Fight.h"

namespace {

using namespace boss4fight;

// X takes the partner up, Z throws it.
constexpr int kTakeUp = 88;
constexpr int kThrow = 90;
// Base states: carrying the partner, deflected.
constexpr double kCarrying = 26;
constexpr double kDeflected = 16;
// The boss's mood while its first wave is out.
constexpr double kAngry = 1;
// The director's actions: the wave being summoned and waited for, the flight.
constexpr double kSummoning = 0;
constexpr double kWaitForWave = -1;
constexpr double kFly = 4;
// The cool-down a contact leaves on the boss: that of a touch, and that of a
// thrown turtle sent back off it (twice the touch's).
constexpr double kTouchPause = 12;
constexpr double kThrowBackPause = 24;
// Frames the steps may take: the walk in, the opening, the jump to the boss.
constexpr int kWalkFrames = 600;
constexpr int kOpeningFrames = 1200;
constexpr int kJumpFrames = 60;
constexpr int kSettleFrames = 200;
constexpr int kWaveFrames = 2400;
// How far along the pillar a player alone runs before the jump, so as to
// come down on the boss (the turtle thrown from the pillar's middle meets it).
constexpr double kRunUp = 12;

class Boss4Contact : public Boss4Fight<gametest::OwnGamePlay> {
protected:
    Val Turtle() { return F().Of(P())[otherPlayer]; }
    // Stage 34 entered, the player (carrying the turtle when it came along)
    // walked right into the arena; the opening and the roar waited out, and
    // the player up on a pillar while the first wave comes: the left one, or
    // once the wave is summoned, the one on the side the boss will fly to,
    // standing inward of its middle (towards the arena's middle) by that
    // much.
    void UpThePillarAsTheWaveComes(bool carrying, bool flightSide = false, double inward = 0) {
        ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
        if (carrying) {
            G().Frames(30);
            Hold(kTakeUp, true);
            const bool up = Play([&] { return V(P(), baseState) == kCarrying; }, kSettleFrames);
            Play([] { return false; }, 30);
            Hold(kTakeUp, false);
            ASSERT_TRUE(up) << "X did not take the turtle up" << Where();
        }
        Hold(kRight, true);
        const bool in = Play([&] { return V(D(), isActive) == 1; }, kWalkFrames);
        Hold(kRight, false);
        ASSERT_TRUE(in) << "the player never reached the director" << Where();
        ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, kOpeningFrames)) << "the fight never began" << Where();
        double pillar = kLeftPillar;
        if (flightSide) {
            ASSERT_TRUE(Play([&] { return V(D(), action) == kSummoning || V(D(), action) == kWaitForWave; }, kWaveFrames))
                << "the wave was not summoned" << Where();
            pillar = FlightSide() > 0 ? kRightPillar - inward : kLeftPillar + inward;
        }
        ASSERT_TRUE(Climb(pillar)) << "no way up the pillar" << Where();
        ASSERT_EQ(V(P(), baseState), carrying ? kCarrying : 0) << Where();
        Play([] { return false; }, 5);
        ASSERT_EQ(V(B(), isAngry), kAngry) << "the bees were gone before the jump" << Where();
        ASSERT_GT(Bees(), 0) << Where();
    }
    // From the pillar, a running jump right at the boss; with throwAt, Z
    // pressed that many frames into the jump. True once the boss took a
    // contact (its cool-down runs).
    bool JumpAtTheBoss(int throwAt = -1, double from = kLeftPillar) {
        Hold(kRight, true);
        Play([&] { return Pc() >= from; }, kJumpFrames);
        Hold(kJump, true);
        bool met = false;
        for (int n = 0; n < kJumpFrames && !met; ++n) {
            if (n == throwAt) Hold(kThrow, true);
            if (n == throwAt + 3) Hold(kThrow, false);
            if (n == kJumpHeld) Hold(kJump, false);
            Step();
            met = V(B(), collisionPause) > 0;
        }
        Keys(false, false, false);
        Hold(kThrow, false);
        return met;
    }
    // What a contact of the thrown turtle with the boss leaves: the turtle's,
    // thrown; either a hit (a hit point off, the strike's and the boss's hit
    // sounds, the hit in the turtle's streak) or the turtle thrown back off
    // the boss (the cool-down doubled, deflected, no longer open to harm,
    // the miss in its streak, the deflection's sound and no strike's).
    void ExpectStruck(const Val& turtle, double streak, bool hit) {
        EXPECT_EQ(ToReal(F().Of(B())[collisionTarget][1]), a::kPlayerTwo) << "the contact was not the turtle's";
        EXPECT_TRUE(IsTrue(F().Of(P())[substate_THROW_PLAYER])) << "the turtle was not thrown";
        if (hit) {
            EXPECT_EQ(V(B(), hp), 3) << "the turtle did not hit the boss" << Where();
            EXPECT_TRUE(gametest::Sounding(a::kSoundThrowStrike)) << "no strike sound";
            EXPECT_TRUE(gametest::Sounding(a::kSoundBossHit)) << "no hit sound";
            EXPECT_EQ(V(turtle, consecutiveHits), std::max(streak, 0.0) + 1) << "the hit is not in the turtle's streak";
            EXPECT_NE(V(turtle, baseState), kDeflected);
        } else {
            EXPECT_EQ(V(B(), hp), 4) << "the turtle thrown back hit the boss" << Where();
            EXPECT_EQ(V(B(), collisionPause), kThrowBackPause);
            EXPECT_EQ(V(turtle, baseState), kDeflected) << "the turtle was not thrown back off the boss";
            EXPECT_EQ(V(turtle, consecutiveHits), std::min(streak, 0.0) - 1) << "the miss is not in the turtle's streak";
            EXPECT_FALSE(IsTrue(F().Of(turtle)[isExposed]));
            EXPECT_TRUE(gametest::Sounding(a::kSoundShell)) << "no deflection sound";
            EXPECT_FALSE(gametest::Sounding(a::kSoundThrowStrike)) << "a strike sounded for a throw sent back";
        }
        EXPECT_EQ(G().Errors(m_errors), "");
    }
};

// Up on the pillar with the first wave out, the player alone jumps into
// the angry boss, coming down into it from above its side: the touch hurts
// the player, which, alone, strikes it down in the frame of the contact.
// The boss keeps its hit points and stays angry, and the player is neither
// bounced off it as from a stomp nor deflected.
TEST_F(Boss4Contact, APlayerJumpingIntoTheAngryBossIsStruckDownAndDoesNotHitIt) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UpThePillarAsTheWaveComes(false));
    ASSERT_FALSE(Dead());
    ASSERT_TRUE(JumpAtTheBoss(-1, kLeftPillar + kRunUp)) << "the jump never met the boss" << Where();
    EXPECT_EQ(ToReal(F().Of(B())[collisionTarget][1]), a::kPlayerOne) << "the contact was not the player's";
    EXPECT_EQ(V(B(), isAngry), kAngry);
    EXPECT_EQ(V(B(), collisionPause), kTouchPause) << Where();
    EXPECT_TRUE(Dead()) << "the touch did not strike the player down" << Where();
    EXPECT_EQ(V(B(), hp), 4) << "the touch hit the angry boss";
    EXPECT_NE(V(P(), baseState), kDeflected) << "the player was deflected off the boss";
    EXPECT_GE(V(P(), speed_V), 0) << "the player was bounced off the boss as from a stomp";
    Play([] { return false; }, 5);
    EXPECT_EQ(V(B(), hp), 4);
    EXPECT_EQ(V(B(), isAngry), kAngry);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle thrown at the angry boss in the jump from the pillar, on a new
// game for each frame of the jump it is thrown in: the later the throw, the
// higher the turtle comes in. Thrown anywhere from the sixth to the twelfth
// frame it meets the boss and is struck back from it. Either it hits the
// boss, angry as it is (as only a throw that comes in over the boss's top,
// inside its width, leaves it), or it is thrown back off it. With the
// players' boxes centred, every throw of that span meets the boss's side,
// and the strike's step back leaves the turtle outside the boss's width, so
// each throw that meets it (most of the span: the bees catch some) is thrown
// back; the hit over the top is met by the throw at the calm boss flying in
// (below) and during its last waves (game_boss4_bees_left_play_tests).
TEST_F(Boss4Contact, TheTurtleThrownAtTheAngryBossFromThePillarsJumpIsThrownBack) {
    constexpr int kFirstThrow = 6, kLastThrow = 12;
    int hits = 0, throwsBack = 0;
    for (int frame = kFirstThrow; frame <= kLastThrow; ++frame) {
        SCOPED_TRACE("thrown " + std::to_string(frame) + " frames into the jump");
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(UpThePillarAsTheWaveComes(true));
        const Val turtle = Turtle();
        const double streak = V(turtle, consecutiveHits);
        if (!JumpAtTheBoss(frame)) continue;
        EXPECT_EQ(V(B(), isAngry), kAngry);
        const bool hit = V(B(), hp) == 3;
        if (hit) {
            ++hits;
        } else {
            ++throwsBack;
        }
        ExpectStruck(turtle, streak, hit);
    }
    EXPECT_EQ(hits, 0) << "a throw from the pillar's jump came in over the boss's top";
    EXPECT_GT(throwsBack, 2) << "hardly a throw of the span met the boss";
}

// Once the first wave is gone the boss calms down and flies at the pillar
// on its flight's side, where the player waits carrying the turtle, facing
// it; on a new game for each throw. Thrown as the boss sets off, from a
// little inward of the pillar's middle, the turtle meets the boss's side and
// is thrown back off it, the boss calm. Thrown from the pillar's middle once
// the boss has come within 91 of the player, it sinks onto the boss's path
// and the boss, flying in under it, comes up into it: the turtle is over
// the boss's top and inside its width, and the hit, calm as the boss was,
// angers it.
// The hit comes in a band of throws (thrown within 88 to 94; from 88 to 93
// the turtle is 8 to 16 px inside the boss's width the frame before), this
// one at its middle.
// The side meeting's outcome turns on how far the boss's own flight carries
// it into the turtle in the frame they meet: thrown as the boss sets off,
// the turtle is thrown back standing 12 to 14 or 16 px inward, but at 11 and
// 15 the boss comes in by more than the turtle's step back and is hit.
TEST_F(Boss4Contact, TheTurtleThrownAtTheCalmBossFlyingInHitsItOnlyOverItsTop) {
    struct Throw {
        const char* what;
        double inward, within;
        bool hits;
    };
    for (const Throw& t : {Throw{"as the boss sets off, 14 px inward", 14, 1000, false},
                           Throw{"with the boss within 91, from the pillar's middle", 0, 91, true}}) {
        SCOPED_TRACE(std::string("thrown ") + t.what);
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(UpThePillarAsTheWaveComes(true, true, t.inward));
        ASSERT_TRUE(Play([&] { return V(D(), action) == kFly && V(B(), path_position) > 0; }, kWaveFrames))
            << "the flight never started" << Where();
        // A tap towards the boss turns the player to face it.
        const int toward = Bc() < Pc() ? kLeft : kRight;
        Hold(toward, true);
        Play([] { return false; }, 2);
        Hold(toward, false);
        ASSERT_TRUE(Play([&] { return std::abs(Bc() - Pc()) < t.within; }, kWaveFrames)) << Where();
        const Val turtle = Turtle();
        const double streak = V(turtle, consecutiveHits);
        double angry = -1, within = 0, above = 0, step = 0;
        int frames = 0;
        Hold(kThrow, true);
        const bool met = Play([&] {
            if (++frames == 4) Hold(kThrow, false);
            if (V(B(), collisionPause) > 0) return true;
            // How far the turtle stands inside the boss's width and over its
            // top in the frame before the meeting, and its step across.
            angry = V(B(), isAngry);
            within = std::min(V(turtle, bbox_right), V(B(), bbox_right)) -
                     std::max(V(turtle, bbox_left), V(B(), bbox_left));
            above = V(B(), bbox_top) - V(turtle, bbox_top);
            step = std::abs(V(turtle, speed_H));
            return false;
        }, kJumpFrames);
        Hold(kThrow, false);
        ASSERT_TRUE(met) << "the thrown turtle never met the boss" << Where();
        EXPECT_EQ(angry, 0) << "the boss was not calm as the turtle met it";
        if (t.hits) {
            // Inside the width by more than the step back takes away: met
            // from above the boss's top, not at its side.
            EXPECT_GT(within, step) << "the turtle met the boss's side" << Where();
            EXPECT_GT(above, 0) << "the turtle was not over the boss's top" << Where();
        } else {
            EXPECT_LT(within, step) << "the turtle was inside the boss's width before it met it" << Where();
        }
        ExpectStruck(turtle, streak, t.hits);
        if (t.hits) EXPECT_EQ(V(B(), isAngry), kAngry) << "the hit did not anger the boss";
    }
}

}  // namespace
