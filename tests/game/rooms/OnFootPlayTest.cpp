// The players' moves on foot played by key presses, with the first stage's
// turtle brought into the party once per program. On stage 30: the jumps off
// its sticky wall and its vertical climbable with an arrow held, a jump from
// its bar, an arrow while climbing, the turtle's launch with the duck on its
// back, the duck's throw of the turtle at the sticky wall, a throw upside
// down on the sticky ceiling, the turtle's pound turned by an arrow, the
// duck's glide taken up again and a jump out of its attack. In stage 28:
// the duck's throw from the bucket resting ahead of the start; in its second
// bonus room, the turtle thrown into the lava. In stage 53: the duck's glide
// off the higher step behind the start down to the floor, framed by the
// camera by its height over the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/PartyPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;       // Space
constexpr int kAttack = 90;     // Z
// The player's states: clinging to a wall, climbing the vertical climbable,
// the jump.
constexpr double kClinging = 33, kClimbing = 12, kJumping = 24;
// Frames a walk or a move may take.
constexpr int kWalkFrames = 700, kMoveFrames = 90;

class OnFoot : public gametest::PartyPlay {
protected:
    using PartyPlay::EnterStage;
    // Starts stage 30 afresh and lets its players drop onto the floor.
    void EnterStage() { PartyPlay::EnterStage(a::s30); }
    // A walk right until the right edge of the player's box has reached
    // `to`, then the walk let go of and the player come to rest; whether it
    // got there. Aimed by the box, so that the player meets what lies ahead
    // wherever its sprite's origin sits in its box.
    bool WalkTo(double to) {
        IO_OnKeyDown(kRight, 0, false);
        const bool reached = Until([&] { return Of(bbox_right) >= to; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        return reached && Until([&] { return Of(speed_H) == 0; }, kMoveFrames);
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// A jump off the sticky wall always turns the player away from it. With the
// arrow away from the wall held it pushes off at half the attack's speed;
// with the arrow towards the wall held it kicks off harder, four times the
// attack's speed and twice the walk.
TEST_F(OnFoot, AJumpOffTheStickyWallPushesAwayOrKicksOffHarderByTheArrowHeld) {
    const struct {
        const char* arrow;
        int key;
        double walkTimes;
    } cases[] = {
        {"away from the wall", kLeft, -1},
        {"towards the wall", kRight, -2},
    };
    double push[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.arrow);
        EnterStage();
        if (HasFatalFailure()) return;
        const Val face = First(a::oSticky_V);
        ASSERT_TRUE(Exists(a::oSticky_V)) << "the stage holds no sticky wall";
        ASSERT_TRUE(WalkTo(V(face, bbox_left) - 14)) << Where();
        IO_OnKeyDown(kRight, 0, false);
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(state) == kClinging; }, kMoveFrames)) << "no cling to the wall" << Where();
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        G().Frames(10);
        ASSERT_EQ(Of(state), kClinging) << Where();
        const double clingX = Of(x);
        IO_OnKeyDown(c.key, 0, false);
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(state) == kJumping; }, 3)) << "the jump did not leave the wall" << Where();
        EXPECT_DOUBLE_EQ(Of(accel_Move), 1.45 * c.walkTimes) << Where();
        EXPECT_LT(Of(accel_Attack), 0) << "the wall jump does not push away from the wall" << Where();
        push[k] = -Of(accel_Attack) / Of(accel_Attack_Max);
        // The arrow held on, the sprite turns the way it points.
        G().Frames(2);
        EXPECT_EQ(Of(object_Direction), c.key == kLeft ? -1 : 1) << Where();
        IO_OnKeyUp(c.key, 0);
        G().Frames(4);
        IO_OnKeyUp(kJump, 0);
        EXPECT_LT(Of(x), clingX - 5) << "the wall jump did not carry the player off the wall" << Where();
    }
    // Half the attack's speed, and four times it (less the frame's drag).
    EXPECT_NEAR(push[0], 0.5, 0.1);
    EXPECT_NEAR(push[1], 4, 0.1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump off the vertical climbable with an arrow held leaves it the way the
// arrow points, at walking speed.
TEST_F(OnFoot, AJumpOffTheClimbableWithAnArrowHeldLeavesItThatWay) {
    const struct {
        const char* arrow;
        int key;
        double dir;
    } cases[] = {{"left", kLeft, -1}, {"right", kRight, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrow);
        EnterStage();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the stage holds no climbable";
        const Val climbable = First(a::kClimbableVertical);
        ASSERT_TRUE(WalkTo(V(climbable, bbox_left))) << Where();
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "no grab" << Where();
        IO_OnKeyUp(kJump, 0);
        G().Frames(16);
        ASSERT_EQ(Of(state), kClimbing) << Where();
        const double gripX = Of(x);
        IO_OnKeyDown(c.key, 0, false);
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(state) == kJumping; }, 3)) << "the jump did not leave the climbable" << Where();
        EXPECT_DOUBLE_EQ(Of(accel_Move), 1.45 * c.dir) << Where();
        G().Frames(1);
        EXPECT_EQ(Of(object_Direction), c.dir) << "the jump does not face the arrow" << Where();
        G().Frames(9);
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(c.key, 0);
        EXPECT_GT((Of(x) - gripX) * c.dir, 8) << "the jump did not carry the player the arrow's way" << Where();
        // Right, the jump may catch the bar beyond the climbable.
        ASSERT_TRUE(Until([&] { return Grounded() || Of(state) == 11; }, kMoveFrames)) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle with the duck on its back: an attack winds the throw up (the
// duck shows its wind-up pose), then the turtle rises and launches itself
// upright into the air, the throw running on. With the attack held through
// the launch the turtle goes higher than with it let go.
TEST_F(OnFoot, TheTurtleWithTheDuckOnItsBackLaunchesItselfAndAHeldAttackTakesItHigher) {
    double peaks[2] = {0, 0};
    for (int held = 0; held < 2; ++held) {
        SCOPED_TRACE(held ? "attack held" : "attack tapped");
        EnterStage();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(true), "") << Where();
        const Val turtle = P();
        const Val duck = F().Of(turtle)[otherPlayer];
        ASSERT_EQ(OnTheBack(), "") << Where();
        const double floorY = Of(y);
        bool windUp = false, launched = false;
        double top = floorY;
        IO_OnKeyDown(kAttack, 0, false);
        for (int n = 0; n < 60; ++n) {
            G().Frames(1);
            if (n == 3 && !held) IO_OnKeyUp(kAttack, 0);
            windUp = windUp || V(duck, object_Sprite) == 66;
            launched = launched || (Of(substate_THROW_PLAYER) != 0 && Of(direction_V) == 1 && Of(speed_V) < 0);
            top = std::min(top, V(turtle, y));
        }
        IO_OnKeyUp(kAttack, 0);
        EXPECT_TRUE(windUp) << "the duck never showed the throw's wind-up" << Where();
        EXPECT_TRUE(launched) << "the turtle did not launch itself" << Where();
        EXPECT_EQ(Of(pause_Piggyback_Throw), 0) << Where();
        peaks[held] = floorY - top;
        EXPECT_GT(peaks[held], 20) << "the turtle did not rise" << Where();
        ASSERT_TRUE(Until([&] { return Grounded(); }, 4 * kMoveFrames)) << Where();
    }
    EXPECT_GT(peaks[1], peaks[0] + 4) << "a held attack did not take the turtle higher";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck jumps with the turtle on its back and throws it at the sticky
// wall, which hangs over the floor: the shell sticks to it with the shell's
// stop sound, turned to face the wall, and slides slowly down it until it
// lets go of it.
TEST_F(OnFoot, TheThrownTurtleSticksToTheStickyWall) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    const Val duck = P();
    const Val turtle = F().Of(duck)[otherPlayer];
    const Val face = First(a::oSticky_V);
    ASSERT_TRUE(Exists(a::oSticky_V)) << "the stage holds no sticky wall";
    ASSERT_TRUE(WalkTo(V(face, bbox_left) - 34)) << Where();
    ASSERT_EQ(OnTheBack(), "") << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return !Grounded() && Of(speed_V) >= 0; }, kMoveFrames)) << "no jump" << Where();
    IO_OnKeyUp(kJump, 0);
    Press(kAttack);
    bool stopSound = false;
    ASSERT_TRUE(Until([&] {
        stopSound = stopSound || Sounding(a::kSoundShellStop);
        return V(turtle, state) == kClinging;
    }, kMoveFrames)) << "the thrown turtle did not stick to the wall" << Where();
    stopSound = stopSound || Sounding(a::kSoundShellStop);
    EXPECT_TRUE(stopSound) << "the shell stuck without its stop sound";
    EXPECT_EQ(V(turtle, object_Direction), 1) << "the stuck shell does not face the wall";
    const double stuckY = V(turtle, y), stuckX = V(turtle, x);
    G().Frames(4);
    ASSERT_EQ(V(turtle, state), kClinging) << "the shell did not stay on the wall";
    EXPECT_EQ(V(turtle, x), stuckX) << "the stuck shell moved off the wall";
    EXPECT_GT(V(turtle, y), stuckY) << "the stuck shell does not slide";
    EXPECT_LT(V(turtle, y), stuckY + 3) << "the stuck shell falls";
    // Past the wall's foot the shell lets go of it.
    ASSERT_TRUE(Until([&] { return V(turtle, state) != kClinging; }, 400)) << "the shell never let go" << Where();
    EXPECT_GT(V(turtle, bbox_top), V(face, bbox_top)) << Where();
    EXPECT_GT(V(turtle, y), stuckY + 10) << "the shell let go before it slid down the wall" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Hanging from the bar, a jump without down held jumps up off it and lets
// go of the bar.
TEST_F(OnFoot, AJumpFromTheBarWithoutDownJumpsUpOffIt) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kClimbBlocker)) << "the stage holds no bar";
    const Val bar = First(a::kClimbBlocker);
    ASSERT_TRUE(WalkTo(V(bar, bbox_left) + 40)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == 11; }, kMoveFrames)) << "the jump did not grab the bar" << Where();
    IO_OnKeyUp(kJump, 0);
    G().Frames(10);
    ASSERT_EQ(Of(state), 11) << Where();
    const double hangY = Of(y);
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kJumping; }, 3)) << "the jump did not leave the bar" << Where();
    EXPECT_LT(Of(speed_V), 0) << "the jump from the bar does not rise" << Where();
    double top = hangY;
    ASSERT_TRUE(Until([&] {
        top = std::min(top, Of(y));
        return Of(speed_V) >= 0;
    }, kMoveFrames)) << Where();
    IO_OnKeyUp(kJump, 0);
    EXPECT_LT(top, hangY - 4) << "the jump from the bar did not rise above it" << Where();
    EXPECT_NE(Of(state), 11) << "the player caught the bar again at the top" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The lava of stage 28's second bonus room lies just behind the start. The
// duck turned to it throws the turtle in: the lava does not kill the thrown
// turtle but knocks it out of the throw within a few frames, and it warps
// back to the duck and stands beside it again, alive.
TEST_F(OnFoot, TheTurtleThrownIntoTheLavaIsKnockedOutOfTheThrowAndWarpsBack) {
    EnterStage(a::s28b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    const Val duck = P();
    const Val turtle = F().Of(duck)[otherPlayer];
    Val lava(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWater)))); k < n; ++k) {
        const Val w = F().Call(fn::instance_find, Obj(a::oWater), k);
        if (V(w, object_index) == a::oWater && V(w, waterType) == 2) lava = w;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, lava))) << "the room holds no lava";
    ASSERT_LT(V(lava, bbox_right), Of(x)) << "the lava is not behind the start";
    // A tap to the left turns the duck to the lava.
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(object_Direction), -1) << Where();
    ASSERT_EQ(OnTheBack(), "") << Where();
    Press(kAttack);
    bool inLava = false;
    ASSERT_TRUE(Until([&] {
        inLava = inLava || V(turtle, bbox_left) <= V(lava, bbox_right);
        return V(turtle, baseState) == 40;
    }, kMoveFrames)) << "the lava did not knock the turtle out of the throw" << Where();
    EXPECT_TRUE(inLava) << "the turtle was knocked out before the lava";
    EXPECT_FALSE(IsTrue(F().Of(turtle)[isDead]) || IsTrue(F().Of(turtle)[isDying])) << "the lava killed the thrown turtle";
    ASSERT_TRUE(Until([&] { return V(turtle, state) == 0 && V(turtle, x) > V(lava, bbox_right) + 16; }, kMoveFrames))
        << "the turtle did not come back out of the lava" << Where();
    EXPECT_LT(std::abs(V(turtle, x) - Of(x)), 40) << "the turtle did not come back to the duck";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][V(turtle, player)])) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Upside down on the sticky ceiling with the partner on its back, the
// carrier's attack starts the throw by letting the partner go of the
// ceiling; the duck stays on the ceiling, the turtle lets go of it first.
TEST_F(OnFoot, AThrowUpsideDownOnTheStickyCeilingLetsThePartnerGoOfIt) {
    const struct {
        const char* carrier;
        bool turtle;
        double carrierAfter;
    } cases[] = {{"the duck", false, -1}, {"the turtle", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier);
        EnterStage();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Leads(c.turtle), "") << Where();
        const Val carrier = P();
        const Val partner = F().Of(carrier)[otherPlayer];
        ASSERT_TRUE(Exists(a::oOneWay_B)) << "the stage holds no ledge under the sticky ceiling";
        const Val ledge = First(a::oOneWay_B);
        ASSERT_TRUE(WalkTo(V(ledge, bbox_left) + 38)) << Where();
        IO_OnKeyDown(kJump, 0, false);
        ASSERT_TRUE(Until([&] { return Of(direction_V) == -1; }, kMoveFrames)) << "the jump did not turn the player" << Where();
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(Until([&] { return Grounded() && Of(state) == 0; }, kMoveFrames)) << Where();
        ASSERT_EQ(OnTheBack(), "") << Where();
        ASSERT_EQ(Of(direction_V), -1) << "the carry took the player off the ceiling" << Where();
        ASSERT_EQ(V(partner, direction_V), -1) << Where();
        IO_OnKeyDown(kAttack, 0, false);
        ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) > 0; }, 4)) << "the attack started no throw" << Where();
        IO_OnKeyUp(kAttack, 0);
        EXPECT_EQ(V(partner, direction_V), 1) << "the partner did not let go of the ceiling" << Where();
        EXPECT_EQ(V(carrier, direction_V), c.carrierAfter) << Where();
        ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) == 0; }, kMoveFrames)) << Where();
        G().Frames(60);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A ground-pounding turtle turns to an arrow pressed during the pound in the
// same frame, still pounding.
TEST_F(OnFoot, APoundingTurtleTurnsToTheArrowAtOnce) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(true), "") << Where();
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(object_Direction), 1) << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(speed_V) >= 0 && !Grounded(); }, kMoveFrames)) << "no jump" << Where();
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 21; }, 10)) << "no ground pound" << Where();
    IO_OnKeyUp(kDown, 0);
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(1);
    EXPECT_EQ(Of(baseState), 21) << "the arrow ended the pound" << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the pounding turtle did not turn at once" << Where();
    EXPECT_EQ(Of(image_xscale), -1) << Where();
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return Grounded(); }, kMoveFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck's glide let go of in the air and taken up again a few frames
// later glides again at once.
TEST_F(OnFoot, TheDucksGlideLetGoOfInTheAirIsTakenUpAgain) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    ASSERT_TRUE(IsTrue(F().Of(P())[isDuck])) << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > -1 && !Grounded(); }, kMoveFrames)) << "no jump" << Where();
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == 20; }, 10)) << "no glide" << Where();
    G().Frames(4);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return Of(state) != 20; }, 3)) << "letting go did not end the glide" << Where();
    EXPECT_FALSE(Grounded()) << Where();
    G().Frames(3);
    IO_OnKeyDown(kAttack, 0, false);
    EXPECT_TRUE(Until([&] { return Of(state) == 20; }, 3)) << "the glide was not taken up again" << Where();
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return Grounded(); }, kWalkFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A jump pressed during the duck's attack takes off out of the attack.
TEST_F(OnFoot, AJumpDuringTheDucksAttackTakesOffOutOfIt) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    const double floorY = Of(y);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Of(baseState) == 1; }, 4)) << "no attack" << Where();
    IO_OnKeyDown(kJump, 0, false);
    EXPECT_TRUE(Until([&] { return Of(state) == kJumping && Of(speed_V) < 0; }, 3)) << "no jump out of the attack" << Where();
    IO_OnKeyUp(kAttack, 0);
    G().Frames(8);
    IO_OnKeyUp(kJump, 0);
    EXPECT_LT(Of(y), floorY - 15) << "the jump out of the attack did not rise" << Where();
    ASSERT_TRUE(Until([&] { return Grounded(); }, kMoveFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Climbing the vertical climbable with up held, an arrow held turns the
// climber's facing to it at once, its sprite turned the other way (the
// climber faces the climbable), and the climb goes on; the other arrow
// then starts a turn.
TEST_F(OnFoot, AnArrowWhileClimbingTurnsTheClimber) {
    EnterStage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    ASSERT_TRUE(Exists(a::kClimbableVertical)) << "the stage holds no climbable";
    const Val climbable = First(a::kClimbableVertical);
    ASSERT_TRUE(WalkTo(V(climbable, bbox_left))) << Where();
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, kMoveFrames)) << "no grab" << Where();
    IO_OnKeyUp(kJump, 0);
    G().Frames(16);
    IO_OnKeyDown(kUp, 0, false);
    G().Frames(5);
    ASSERT_EQ(Of(speed_V), -1.4) << "up does not climb" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(2);
    EXPECT_EQ(Of(state), kClimbing) << "the arrow took the climber off" << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the climber does not face the arrow" << Where();
    EXPECT_EQ(Of(image_xscale), 1) << "the climber's sprite does not face the climbable" << Where();
    EXPECT_EQ(Of(speed_V), -1.4) << "the climb stopped" << Where();
    IO_OnKeyUp(kLeft, 0);
    IO_OnKeyDown(kRight, 0, false);
    EXPECT_TRUE(Until([&] { return Of(isTurning) > 0; }, 2)) << "the other arrow started no turn" << Where();
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(Until([&] { return Grounded() || Of(state) == kClimbing; }, kMoveFrames)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck in the bucket resting on stage 28's floor ahead of the start, the
// turtle taken on its back there: the throw hops the duck only a little (not
// a full jump), lifts the pair a pixel a frame out of the bucket over the
// throw's last frozen frames, and the duck comes down into its bucket again.
TEST_F(OnFoot, TheDucksThrowFromTheBucketHopsLittleAndLiftsThePairOutOfIt) {
    EnterStage(a::s28);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    ASSERT_TRUE(WalkTo(346)) << Where();
    Val bucket(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBucket)))); k < n; ++k) {
        const Val b = F().Call(fn::instance_find, Obj(a::oBucket), k);
        if (V(b, x) > 360 && V(b, x) < 440 && std::abs(V(b, bbox_bottom) - 608) < 2) bucket = b;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket rests on the floor ahead";
    // A jump into it boards it.
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    const bool boarded = Until([&] {
        if (Of(bbox_right) >= V(bucket, x) - 6) IO_OnKeyUp(kRight, 0);
        return Of(state_BUCKET_ID) != -4;
    }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(boarded) << "the jump never boarded the bucket" << Where();
    G().Frames(30);
    ASSERT_EQ(Of(baseState), 5) << Where();
    const Val duck = P();
    const Val turtle = F().Of(duck)[otherPlayer];
    ASSERT_EQ(OnTheBack(), "") << Where();

    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) > 0; }, 4)) << "the attack started no throw" << Where();
    IO_OnKeyUp(kAttack, 0);
    EXPECT_LT(Of(speed_V), 0) << "the throw from the bucket does not hop" << Where();
    EXPECT_GT(Of(speed_V), -1.5) << "the throw from the bucket is a full jump" << Where();
    ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) == 7; }, 15)) << Where();
    // Each frame lifts the pair a pixel, or half of one while the bobbing
    // bucket sinks under them.
    for (int frame = 0; frame < 5 && Of(pause_Piggyback_Throw) > 2; ++frame) {
        const double duckFrom = Of(y), turtleFrom = V(turtle, y);
        G().Frames(1);
        const double lift = duckFrom - Of(y);
        EXPECT_TRUE(std::abs(lift - 1) < 0.01 || std::abs(lift - 0.5) < 0.01)
            << "the duck was lifted " << lift << " in a frame" << Where();
        EXPECT_NEAR(turtleFrom - V(turtle, y), lift, 0.01) << "the turtle was not lifted with it" << Where();
    }
    ASSERT_EQ(Of(pause_Piggyback_Throw), 2) << Where();
    ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) == 1; }, 2)) << Where();
    ASSERT_TRUE(Until([&] { return Of(pause_Piggyback_Throw) == 0; }, 4)) << Where();
    EXPECT_TRUE(Until([&] { return Of(baseState) == 5 && Of(state_BUCKET_ID) == ToReal(bucket); }, kMoveFrames))
        << "the duck did not come down into its bucket" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
// Stage 2's exit hovers over the floor, out of a walker's reach. Under it,
// with the partner on its back, the leader hops: a jump let go of at once
// lifts the partner into the exit's foot, the leader stays short of it, and
// the partner's touch, not a player's, leaves the exit waiting: the stage
// goes on.
TEST_F(OnFoot, ThePartnerOnTheBackHoppedIntoStage2sExitLeavesItWaiting) {
    EnterStage(a::s2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "");
    ASSERT_EQ(OnTheBack(), "");
    ASSERT_TRUE(Exists(a::oExitStage)) << "stage 2 holds no exit";
    const Val exitInst = First(a::oExitStage);
    const Val partner = F().Of(P())[otherPlayer];
    ASSERT_FALSE(IsTrue(F().Of(partner)[isPlayer])) << "the partner on the back counts as a player";
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return Of(bbox_left) >= V(exitInst, bbox_left) - 4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under) << "the walk never came under the exit" << Where();
    G().Frames(20);
    ASSERT_EQ(V(exitInst, isActive), 0) << "the walk under the exit took it";
    double partnerTop = 1e9, leaderTop = 1e9;
    IO_OnKeyDown(kJump, 0, false);
    for (int n = 0; n < 60; ++n) {
        if (n == 3) IO_OnKeyUp(kJump, 0);
        G().Frames(1);
        partnerTop = std::min(partnerTop, V(partner, bbox_top));
        leaderTop = std::min(leaderTop, Of(bbox_top));
    }
    IO_OnKeyUp(kJump, 0);
    ASSERT_LT(partnerTop, V(exitInst, bbox_bottom)) << "the hop did not lift the partner into the exit";
    ASSERT_GT(leaderTop, V(exitInst, bbox_bottom)) << "the hop took the leader into the exit too";
    EXPECT_EQ(V(exitInst, isActive), 0) << "the partner's touch set the exit off";
    G().Frames(70);
    EXPECT_EQ(G().Room(), a::s2) << "the stage was left";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 53's higher step behind the start, jumped up to by way of the lower
// one, and glided off down to the floor 72 px below: the camera frames the
// glide well below the step by its height over the ground. Over 40 px it
// holds the glider in the top third at the slow rate, at most 40 px in the
// middle at a faster rate, and at most 10 px it eases at the fastest rate
// towards the landing. Each frame the camera's rate moves by 0.005 towards
// the band's own.
TEST_F(OnFoot, AGlideDownToLowGroundIsFramedByItsHeightOverTheGround) {
    PartyPlay::EnterStage(a::s53);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Leads(false), "") << Where();
    const double floorY = Of(y);
    // Left, two jumps up the steps.
    IO_OnKeyDown(kLeft, 0, false);
    for (int step = 0; step < 2; ++step) {
        G().Frames(4);
        const double from = Of(y);
        IO_OnKeyDown(kJump, 0, false);
        const bool up = Until([&] { return Grounded() && Of(y) < from - 20; }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(up) << "step " << step << " not reached" << Where();
    }
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Grounded(); }, kMoveFrames)) << Where();
    const double ledgeY = Of(y);
    ASSERT_GT(floorY - ledgeY, 60) << "the step is not high enough" << Where();
    // A jump to the right off the step, the glide held down to the floor.
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > -1 && !Grounded(); }, kMoveFrames)) << "no jump" << Where();
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Of(state) == 20; }, 10)) << "no glide" << Where();
    const Val cam = First(a::oCamera);
    // The bands met: over 40, over 10, at most 10.
    bool met[3] = {false, false, false};
    double rate = V(cam, scrollSpeed);
    for (int f = 0; f < kWalkFrames && !Grounded(); ++f) {
        G().Frames(1);
        const double before = rate;
        rate = V(cam, scrollSpeed);
        if (Grounded() || Of(state) != 20 || Of(y) < Of(last_GroundY) + Of(maxSpeed_Fall) * 3) continue;
        const double d = Of(distance_FromGround);
        const int band = d > 40 ? 0 : d > 10 ? 1 : 2;
        const double wanted[3] = {0.04, 0.1, 0.2};
        SCOPED_TRACE("height " + std::to_string(d) + Where());
        met[band] = true;
        if (band < 2) EXPECT_EQ(V(cam, cY_Lock), band + 1);
        // Towards the band's rate by 0.005, or taken at once when near it.
        const double w = wanted[band];
        const double toward = w > before ? 0.005 : w < before ? -0.005 : 0;
        const bool stepped = std::abs(rate - before - toward) < 1e-9;
        const bool taken = rate == w && std::abs(before - w) < 0.015 + 1e-9;
        EXPECT_TRUE(stepped || taken) << "rate " << before << " -> " << rate << ", the band's " << w;
    }
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kRight, 0);
    EXPECT_TRUE(Grounded()) << "the glide never landed" << Where();
    EXPECT_NEAR(Of(y), floorY, 1) << "the glide did not come down to the floor" << Where();
    EXPECT_TRUE(met[0] && met[1] && met[2]) << "bands met: " << met[0] << met[1] << met[2];
    EXPECT_EQ(G().Errors(m_errors), "");
}
