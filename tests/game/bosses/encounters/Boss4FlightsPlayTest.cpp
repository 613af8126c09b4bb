// The fourth boss's fight played by key presses through the real start-up,
// each case on a new game of its own, the first player alone, where the
// player lets the boss's flights run out: it waits out each wave on the
// pillar away from the side the boss will fly to and stands there, out of
// the boss's way, while it flies. A flight that runs out brings the boss
// back to the arena's middle turning round, and the next wave and flight
// follow; in the last phase a flight left alone fires the cannon on each
// rise of its path, re-armed on each fall. A player who dies in the fight
// and walks in again meets the short opening.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/bosses/encounters/Boss4Fight.h"

namespace {

using namespace boss4fight;

// The director's actions that the cases watch: the wave being summoned and
// waited for, the flight's start, the flight, the way back, the next wave.
constexpr double kSummoning = 0;
constexpr double kWaitForWave = -1;
constexpr double kFly = 4;
constexpr double kComeBack = 5;
constexpr double kSummon = 2;
// The boss's mood once it is back from a flight that ran out.
constexpr double kBackAngry = 2;
// The phase speed of the first phase, at which the boss flies back.
constexpr double kFirstPhaseSpeed = 1.75;
// A turn: its steps, and the step at which the boss faces round.
constexpr double kTurnSteps = 6;
constexpr double kTurnFlip = 3;
// The turning sprite's frames, and the frame it must be past for the way
// back to end.
constexpr double kTurningFrames = 6;
constexpr double kTurnShown = 2.5;
// The opening's frames from the touch to the rise: the whole pause, and the
// short one when the intro counts as seen.
constexpr int kOpeningFrames = 180;
constexpr int kShortOpeningFrames = 61;
// The squash of the cannon's re-arm.
constexpr double kReArmSquishX = 1.1;
constexpr double kReArmSquishY = 0.9;
// Frames the steps of the cases may take.
constexpr int kWalkFrames = 600;
constexpr int kOpeningLimit = 1200;
constexpr int kWaveFrames = 2400;
constexpr int kFlightFrames = 1200;
constexpr int kDeathFrames = 1800;

class Boss4Flights : public Boss4Fight<gametest::OwnGamePlay> {
protected:
    double Action() { return V(D(), action); }
    double Sprite() { return ToReal(F().Of(B())[sprite_index]); }
    // The stage entered on a new game, the player walked right into the
    // arena until it touches the director.
    void IntoTheArena() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s34, 60)) << Where();
        WalkIn();
    }
    void WalkIn() {
        Hold(kRight, true);
        const bool in = Play([&] { return V(D(), isActive) == 1; }, kWalkFrames);
        Hold(kRight, false);
        ASSERT_TRUE(in) << "the player never reached the director" << Where();
    }
    void IntoTheFight() {
        ASSERT_NO_FATAL_FAILURE(IntoTheArena());
        ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, kOpeningLimit)) << "the fight never began" << Where();
    }
    // Once a wave is summoned, up the pillar on the side away from where the
    // boss will fly after it.
    void AwayFromTheFlight() {
        ASSERT_TRUE(Play([&] { return Action() == kSummoning || Action() == kWaitForWave; }, kWaveFrames))
            << "no wave came" << Where();
        ASSERT_TRUE(Climb(FlightSide() > 0 ? kLeftPillar : kRightPillar)) << "no way up the pillar" << Where();
    }
    // Standing there until the boss flies.
    void UntilItFlies() {
        ASSERT_TRUE(Play([&] { return Action() == kFly && V(B(), path_position) > 0; }, kWaveFrames))
            << "the flight never started" << Where();
    }
    // The frames from the touch to the rise, and where the boss stands then.
    int Opening(double& bossY) {
        const int touched = m_frame;
        EXPECT_TRUE(Play([&] { return V(D(), scene) == 2; }, kOpeningLimit)) << "the opening never ended" << Where();
        bossY = V(B(), y);
        return m_frame - touched;
    }
};

// The first flight, not stomped, runs to its end: the boss comes back to the
// middle at its phase speed, turning round on the way (the turn faces it
// the other way on its third step), and once there it turns angry and
// summons the next wave, after which it flies again, the other way.
TEST_F(Boss4Flights, AFlightThatRunsOutComesBackTurningAndTheFightGoesOn) {
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    ASSERT_NO_FATAL_FAILURE(AwayFromTheFlight());
    ASSERT_NO_FATAL_FAILURE(UntilItFlies());
    const double facing = V(B(), object_Direction);
    ASSERT_TRUE(Play([&] { return Action() != kFly; }, kFlightFrames)) << "the flight never ran out" << Where();
    EXPECT_EQ(Action(), kComeBack) << Where();
    EXPECT_EQ(V(B(), path_position), 1);
    EXPECT_EQ(V(D(), cannonFlag), 0);
    const double homeX = V(D(), bbox_midx), homeY = V(D(), bbox_midy);
    EXPECT_GT(std::abs(V(B(), x) - homeX), 100) << "the flight ended near the middle" << Where();

    // The way back: the turn's start, its flip and its end.
    int turnAt = -1, flipAt = -1, endAt = -1;
    double flipTurning = -1, lastDistance = std::abs(V(B(), x) - homeX);
    bool steady = true, turningSprite = true;
    int backSteps = 0;
    // The turning sprite's frame that the next step of the way back sees.
    double nextFrame = -1;
    ASSERT_TRUE(Play([&] {
        const double distance = std::abs(V(B(), x) - homeX);
        // The first look is at the flight's last step, before any way back.
        if (Action() == kComeBack && backSteps++ > 0) {
            // At the phase speed, until within a step of the middle.
            const double moved = lastDistance - distance;
            steady = steady && (moved == kFirstPhaseSpeed || (moved == 0 && distance <= kFirstPhaseSpeed));
            lastDistance = distance;
            turningSprite = turningSprite && Sprite() == a::kSpriteBoss4Turning;
            nextFrame = std::fmod(V(B(), image_index) + V(B(), image_speed), kTurningFrames);
        }
        const double turning = V(D(), isTurning);
        if (turnAt < 0 && turning == kTurnSteps) turnAt = m_frame;
        if (flipAt < 0 && V(B(), object_Direction) == -facing) {
            flipAt = m_frame;
            flipTurning = turning;
        }
        if (turnAt >= 0 && endAt < 0 && turning == 0) endAt = m_frame;
        return Action() != kComeBack;
    }, kFlightFrames)) << "the boss never came back" << Where();
    EXPECT_TRUE(steady) << "the way back did not close in at the phase speed";
    EXPECT_TRUE(turningSprite) << "the boss came back without its turning sprite";
    EXPECT_GT(nextFrame, kTurnShown) << "the way back ended before the turn was far enough on";
    ASSERT_GE(turnAt, 0) << "the boss did not turn on its way back";
    EXPECT_EQ(flipAt, turnAt + int(kTurnSteps - kTurnFlip)) << "the turn faced the boss round at another step";
    EXPECT_EQ(flipTurning, kTurnFlip);
    EXPECT_EQ(endAt, turnAt + int(kTurnSteps));

    // Back in the middle: angry, ready, and the next wave on the way.
    EXPECT_EQ(Action(), kSummon) << Where();
    EXPECT_EQ(V(B(), isAngry), kBackAngry);
    EXPECT_EQ(Sprite(), a::kSpriteBoss4Ready);
    EXPECT_LE(std::abs(V(B(), x) - homeX), kFirstPhaseSpeed) << Where();
    EXPECT_LE(std::abs(V(B(), y) - homeY), kFirstPhaseSpeed) << Where();
    EXPECT_EQ(V(B(), hp), 4);
    ASSERT_TRUE(Play([&] { return Bees() > 0; }, 2)) << "the next wave never came" << Where();
    EXPECT_EQ(Action(), kSummoning);
    // The next flight starts, the other way.
    ASSERT_NO_FATAL_FAILURE(UntilItFlies());
    EXPECT_EQ(V(B(), object_Direction), -facing) << "the next flight flies the same way";
    EXPECT_EQ(V(B(), hp), 4);
    EXPECT_FALSE(Dead()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stomped down to its last hit point, the boss flies its row of bumps
// unstomped: each rise fires a shot, each fall re-arms the cannon with its
// squash and the after-shot sprite, so one flight fires more than once.
TEST_F(Boss4Flights, TheLastPhasesCannonFiresOnEveryRiseOfAFlightLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(IntoTheFight());
    Fight([&] { return Boss() && V(B(), hp) == 1 && (Action() == kSummoning || Action() == kWaitForWave); });
    ASSERT_FALSE(Dead()) << "the player died" << Where();
    ASSERT_TRUE(Boss() && V(B(), hp) == 1) << "the fight never came to its last phase" << Where();
    ASSERT_NO_FATAL_FAILURE(AwayFromTheFlight());
    ASSERT_NO_FATAL_FAILURE(UntilItFlies());

    // A shot is heard as the cannon fires it, also one that breaks on the
    // pillar it is fired into before a frame of it is seen.
    int shots = 0, reArms = 0, reArmsBetween = 0;
    bool heard = false, squashed = true, sank = true, sprite = true;
    double flag = V(D(), cannonFlag), lastY = V(B(), y);
    ASSERT_TRUE(Play([&] {
        const bool hearing = gametest::Sounding(a::kSoundBreakingShot);
        if (hearing && !heard) ++shots;
        heard = hearing;
        const double now = V(D(), cannonFlag), height = V(B(), y);
        if (flag != 0 && now == 0 && Action() == kFly) {
            ++reArms;
            if (shots == 1) ++reArmsBetween;
            sank = sank && height > lastY;
            sprite = sprite && Sprite() == a::kSpriteBoss4AfterShot;
            squashed = squashed && V(B(), squish_XScale) == kReArmSquishX && V(B(), squish_YScale) == kReArmSquishY;
        }
        flag = now;
        lastY = height;
        return Action() != kFly;
    }, kFlightFrames)) << "the flight never ran out" << Where();
    EXPECT_EQ(Action(), kComeBack) << Where();
    EXPECT_EQ(V(D(), cannonFlag), 0) << "the cannon stayed fired past the flight's end";
    EXPECT_EQ(V(B(), hp), 1);
    EXPECT_GE(shots, 2) << "the cannon fired only once in the flight";
    EXPECT_EQ(reArmsBetween, 1) << "the cannon was not re-armed between its first and second shot";
    EXPECT_EQ(reArms, shots - 1) << "a rise fired no shot, or a fall did not re-arm";
    EXPECT_TRUE(sank) << "the cannon was re-armed while the boss did not sink";
    EXPECT_TRUE(sprite) << "the re-arm did not show the after-shot sprite";
    EXPECT_TRUE(squashed) << "the re-arm did not squash the boss";
    EXPECT_FALSE(Dead()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A new game's first walk into the fight plays the whole opening and lowers
// the boss below the arena for its rise; the player, left on the floor, is
// struck down by the first wave and the room starts again. Walked in again,
// the fight opens short: the intro counts as seen, the boss waits at home,
// and the fight begins again.
TEST_F(Boss4Flights, WalkedInAgainAfterADeathTheFightOpensShort) {
    ASSERT_NO_FATAL_FAILURE(IntoTheArena());
    double bossY = 0;
    EXPECT_EQ(Opening(bossY), kOpeningFrames) << "the first opening is not the whole one";
    EXPECT_GT(bossY, V(D(), bbox_bottom)) << "the boss does not rise from below the arena";
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, kOpeningLimit)) << "the fight never began" << Where();
    ASSERT_TRUE(Play([&] { return Dead() || G().Room() != a::s34; }, kWaveFrames)) << "the bees never struck" << Where();
    ASSERT_TRUE(Play([&] { return G().Room() != a::s34; }, kDeathFrames)) << "the death never led out" << Where();
    ASSERT_TRUE(Play([&] { return G().Room() == a::s34 && Exists(a::oCutscene_Boss4) && TakesInput(); }, kDeathFrames))
        << "the stage did not start again" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::cutscene_Skipped])) << "the intro no longer counts as seen";
    ASSERT_EQ(V(D(), isActive), 0) << Where();
    ASSERT_NO_FATAL_FAILURE(WalkIn());
    EXPECT_EQ(Opening(bossY), kShortOpeningFrames) << "the second opening is not the short one";
    EXPECT_EQ(bossY, V(D(), bbox_midy)) << "the boss does not wait at home";
    ASSERT_TRUE(Play([&] { return V(D(), scene) == 3; }, kOpeningLimit)) << "the fight never began again" << Where();
    EXPECT_EQ(V(B(), hp), 4);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
