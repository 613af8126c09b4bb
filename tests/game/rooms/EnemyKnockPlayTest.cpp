// Enemies and players knocked about, met by key presses. At the end of stage
// 12's first bonus room the chaser, bumped by a player, is knocked back and
// driven by the knock alone, and the damaging walker walks into the turtle
// lying open and takes it out of play; in stage 27 a stomp on the horumoru
// is turned away; in its first bonus room walking into the shielded
// bee knocks a player back hard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/ThrowerRide.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kRight = 39, kJump = 32;
// The knocked state, of players and enemies alike.
constexpr double kKnocked = 16;
// A standing jump over the damaging walker at stage 12's first bonus room's
// end is pressed once the walker's box comes this near the player's, so that
// the walker has gone on under it before the jumper comes down.
constexpr double kWalkerJumpGap = 20;

class EnemyKnock : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRight, kJump}) Up(key);
        StagePlay::TearDown();
    }
};

// At the end of stage 12's first bonus room the player stops at x 944 and
// jumps as the damaging walker comes up, which walks on under the jump. The
// harmless chaser behind it (the walker under the pattern marker) runs into
// the standing player: both are knocked apart, and from the next step on
// the chaser's speed is its knock-back alone, carrying it away from the
// player, while the knock-back dies down.
TEST_F(EnemyKnock, TheChaserBumpingThePlayerIsKnockedBackAndDrivenByTheKnockAlone) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 944; }, 900);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came to the room's end; the player is at " << Of(x) << PlayAt(m_errors);
    Val walker(-4), chaser(-4);
    const bool near = Until([&] {
        walker = Find(a::kEnemyNoSplash, [&](const Val& e) { return V(e, dealsDamage) == 1; });
        return ToReal(walker) >= 0 && V(walker, bbox_left) - Of(bbox_right) < kWalkerJumpGap;
    }, 400);
    ASSERT_TRUE(near) << "the damaging walker never came up" << PlayAt(m_errors);
    Down(kJump);
    G().Frames(10);
    Up(kJump);
    const bool bumped = Until([&] {
        chaser = Find(a::kEnemyNoSplash, [&](const Val& e) { return V(e, move_Pattern) == 5; });
        return ToReal(chaser) >= 0 && V(chaser, accel_Deflect) != 0;
    }, 300);
    ASSERT_TRUE(bumped) << "the chaser never bumped the player; the player is at " << Of(x) << ", dead "
                        << Of(isDead) << PlayAt(m_errors);
    ASSERT_FALSE(IsTrue(F().Of(P())[isDead])) << "the player died";
    EXPECT_EQ(V(chaser, dealsDamage), 0) << "the chaser is not the harmless one";
    EXPECT_EQ(V(chaser, baseState), kKnocked) << "the chaser was not knocked";
    EXPECT_EQ(Of(baseState), kKnocked) << "the player was not knocked";
    const double away = V(chaser, x) > Of(x) ? 1 : -1;
    EXPECT_EQ(V(chaser, accel_Deflect) > 0 ? 1 : -1, away) << "the knock-back is not away from the player";
    // A harmless bump knocks back by 4; the step's decay has taken 0.1.
    EXPECT_NEAR(std::abs(V(chaser, accel_Deflect)), 3.9, 1e-9) << "a harmless bump knocks back by 4";
    // Each step on, as long as the knock-back lasts, the chaser runs at it,
    // not at the speed its chase would give it.
    double x0 = V(chaser, x);
    int driven = 0;
    for (int i = 0; i < 8 && V(chaser, accel_Deflect) != 0; ++i) {
        G().Frames(1);
        if (V(chaser, accel_Deflect) == 0) break;
        EXPECT_EQ(V(chaser, speed_H), V(chaser, accel_Deflect)) << "step " << i << ": the speed is not the knock-back";
        EXPECT_GT((V(chaser, x) - x0) * away, 0) << "step " << i << ": the chaser did not move away";
        x0 = V(chaser, x);
        ++driven;
    }
    EXPECT_GE(driven, 5) << "the knock-back died at once";
    EXPECT_LT(std::abs(V(chaser, accel_Deflect)), 3.9) << "the knock-back does not die down";
    EXPECT_EQ(G().Errors(m_errors), "");
}

class ExposedTurtle : public gametest::ThrowerRidePlay {};

// At the end of stage 12's first bonus room the duck throws the turtle (Z)
// at the damaging walker coming up; the walker turns the shell back, which
// slides back behind the duck and lies there open. The duck jumps as the
// walker comes back at it, lets it walk on under the jump, and the walker
// walks into the open turtle and hurts it. The hurt turtle drops out of
// play, neither the duck's companion nor shown, and the duck keeps its
// control and its look: the hit does not hand the play over to the turtle.
TEST_F(ExposedTurtle, AWalkerHurtingTheTurtleLyingOpenTakesItOutOfPlayAndTheDuckPlaysOn) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    const Val duck = P(), turtle = Partner();
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 900; }, kWalkFrames * 2);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came to the room's end" << Where();
    Val walker(-4);
    const bool near = Until([&] {
        walker = Find(a::kEnemyNoSplash, [&](const Val& e) { return V(e, dealsDamage) == 1; });
        return ToReal(walker) >= 0 && std::abs(V(walker, x) - Of(x)) < 200;
    }, 400);
    ASSERT_TRUE(near) << "the damaging walker never came up" << Where();
    ASSERT_TRUE(TakeUpThePartner()) << "the turtle was not taken up" << Where();
    Press(kAttack);
    ASSERT_TRUE(Until([&] { return V(turtle, isExposed) == 1; }, 400)) << "the turtle never lay open" << Where();
    ASSERT_LT(V(turtle, x), Of(x)) << "the turtle lies open ahead of the duck";
    ASSERT_TRUE(Until([&] { return V(walker, bbox_left) - Of(bbox_right) < kWalkerJumpGap; }, 400))
        << "the walker never came back";
    Down(kJump);
    G().Frames(10);
    Up(kJump);
    const bool hurt = Until([&] { return Exists(a::oPlayer_Damage) && V(turtle, isCompanion) == 0; }, 300);
    ASSERT_TRUE(hurt) << "the walker never hurt the turtle out of the duck's company; it is at " << V(turtle, x) << ", the walker at "
                      << V(walker, x) << Where();
    EXPECT_EQ(V(turtle, image_alpha), 0) << "the hurt turtle is still shown";
    EXPECT_EQ(V(duck, isPlayer), 1) << "the duck lost its control";
    EXPECT_EQ(V(turtle, isPlayer), 0) << "the hurt turtle took the control";
    EXPECT_EQ(V(duck, image_alpha), 1) << "the duck was hidden";
    EXPECT_FALSE(IsTrue(F().Of(duck)[isDead])) << "the duck died";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's horumoru stands on the floor just past a minchi. The player
// stops short of them and jumps over the minchi (Space, the right arrow let
// go over the minchi's far edge), and comes down on the horumoru's top. The
// horumoru can be neither jumped on nor pounded and turns jumps away: the
// stomp bounces the player off it, knocked away from it at 4 with a lift
// and the deflection sound, unhurt, and the horumoru is unhurt too.
TEST_F(EnemyKnock, AStompOnAHorumoruIsTurnedAwayAndLeavesBothUnhurt) {
    EnterAfreshOnFoot(a::s27);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool there = Until([&] { return Of(bbox_left) >= 940; }, 900);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came up to the minchi; the player is at " << Of(x) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 120));
    ASSERT_TRUE(Exists(a::oHorumoru_Ice)) << "no horumoru in play";
    const Val horumoru = First(a::oHorumoru_Ice);
    const double hp0 = V(horumoru, hp);
    Down(kJump);
    Down(kRight);
    Until([&] { return Of(bbox_left) >= 1005; }, 100);
    Up(kRight);
    double lastBottom = Of(bbox_bottom);
    bool heard = false;
    const bool bounced = Until([&] {
        heard = heard || gametest::Sounding(a::kSoundDeflect);
        if (Of(baseState) == kKnocked) return true;
        lastBottom = Of(bbox_bottom);
        return IsTrue(F().Of(P())[isDead]) || OnGround();
    }, 100);
    Up(kJump);
    ASSERT_TRUE(bounced && Of(baseState) == kKnocked)
        << "the jump never bounced off the horumoru; the player is at " << Of(x) << ", dead " << Of(isDead);
    heard = heard || gametest::Sounding(a::kSoundDeflect);
    EXPECT_LE(lastBottom, V(horumoru, bbox_top)) << "the player did not come down on the horumoru's top";
    EXPECT_GT(Of(bbox_right), V(horumoru, bbox_left));
    EXPECT_LT(Of(bbox_left), V(horumoru, bbox_right));
    const double away = (Of(bbox_left) + Of(bbox_right)) > (V(horumoru, bbox_left) + V(horumoru, bbox_right)) ? 1 : -1;
    EXPECT_EQ(Of(accel_Deflect), 4 * away) << "the bounce is not 4 away from the horumoru";
    EXPECT_EQ(Of(speed_V), -1.5) << "the bounce has no lift";
    EXPECT_TRUE(heard) << "the bounce made no deflection sound";
    EXPECT_EQ(Of(invincibility), 0) << "the player was hurt";
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the player died";
    EXPECT_TRUE(Exists(a::oHorumoru_Ice)) << "the horumoru was destroyed";
    EXPECT_EQ(V(horumoru, hp), hp0) << "the horumoru was hurt";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 27's first bonus room a bee carrying a shield patrols low over
// the floor ahead of the start. A player walking into it while it faces the
// player is turned away by the shield: knocked back, unhurt, by the bee's
// speed on top of the push of a touch, so above 4. A knock-back that strong dies down by
// a twentieth a step, not by the fixed 0.2 of a weaker one, and carries the
// player away from the bee.
TEST_F(EnemyKnock, WalkingIntoAShieldedBeeKnocksBackByItsSpeedAndTheStrongKnockDiesDownByAFraction) {
    EnterAfreshOnFoot(a::s27b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << PlayAt(m_errors);
    ASSERT_TRUE(Exists(a::oBeevy_Snow)) << "no bee in play";
    const Val bee = First(a::oBeevy_Snow);
    // Up to a run-up's length short of the bee's beat, and on once it has
    // turned back to the player at the beat's far end: the walk then meets
    // it while it comes on facing the player, wherever the player's box
    // sits about its x.
    constexpr double kRunUp = 70;
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(bee, x) - kRunUp; }, 600);
    Up(kRight);
    ASSERT_TRUE(near && Until([&] { return Of(speed_H) == 0; }, 120)) << "the walk never came up to the bee" << PlayAt(m_errors);
    double facing = V(bee, object_Direction);
    const bool turned = Until([&] {
        const bool back = facing > 0 && V(bee, object_Direction) < 0;
        facing = V(bee, object_Direction);
        return back;
    }, 240);
    ASSERT_TRUE(turned) << "the bee never turned back to the player" << PlayAt(m_errors);
    Down(kRight);
    double beeSpeed = 0;
    const bool knocked = Until([&] {
        beeSpeed = V(bee, speed_H);
        return Of(accel_Deflect) != 0 || IsTrue(F().Of(P())[isDead]);
    }, 600);
    Up(kRight);
    ASSERT_TRUE(knocked && !IsTrue(F().Of(P())[isDead]))
        << "the walk never met the bee; the player is at " << Of(x) << ", the bee at " << V(bee, x)
        << PlayAt(m_errors);
    EXPECT_NE(beeSpeed, 0) << "the bee was not on the move";
    EXPECT_EQ(Of(baseState), kKnocked) << "the player was not knocked";
    EXPECT_EQ(Of(invincibility), 0) << "the player was hurt";
    double knock = Of(accel_Deflect);
    ASSERT_LT(knock, -4) << "the knock-back is not above 4 and away from the bee";
    double x0 = Of(x);
    int strong = 0;
    for (int i = 0; i < 6 && std::abs(knock) > 4; ++i) {
        G().Frames(1);
        EXPECT_NEAR(Of(accel_Deflect), knock * 0.95, 1e-9) << "step " << i;
        knock = Of(accel_Deflect);
        ++strong;
    }
    EXPECT_GT(strong, 0);
    EXPECT_LT(Of(x), x0) << "the knock-back did not carry the player away from the bee";
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << "the player died";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
