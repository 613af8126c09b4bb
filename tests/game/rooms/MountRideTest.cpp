// The mounts ridden by keys alone, each mount room entered by the game's own
// room change and its mount put on by the room's entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <algorithm>
#include <string>
#include <thread>
#include <chrono>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;       // Space
constexpr int kAttack = 90;     // Z
constexpr int kPiggyback = 88;  // X
constexpr int kTagTeam = 67;    // C

class MountRide : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kPiggyback, kTagTeam}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", pose " +
               std::to_string(Of(object_Sprite)) + ", at " + std::to_string(Of(x)) + "," + std::to_string(Of(y));
    }
    // Enters the room afresh and lets the room's entry put the mount on.
    void EnterMounted(int32_t room, int32_t mount) {
        ASSERT_EQ(EnteredFromTheFirstMap(room), "") << Where();
        ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == mount && OnGround(); }, 60))
            << "the room's mount was not put on" << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, 60)) << Where();
    }
    // s16 from its start, on foot: the walk bumps its Hue statue, which lets
    // a Ziv out, and a jump lands on it. The Ziv is the rider's own, no
    // stage transformation, until the rider gets off.
    void RideTheHueStatuesZiv() {
        EnterAfreshOnFoot(a::s16);
        if (HasFatalFailure()) return;
        Down(kRight);
        const bool bumped = Until([&] {
            return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
        }, 600);
        Up(kRight);
        ASSERT_TRUE(bumped) << "the walk never bumped the Hue statue" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
            << "the statue let no Ziv out" << Where();
        Down(kJump);
        const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, 120);
        Up(kJump);
        ASSERT_TRUE(riding) << "the jump never landed on the Ziv" << Where();
        ASSERT_FALSE(IsTrue(F().Of(P())[mountTransformation]));
    }
    // A fresh press of the key, held for the frames, and a frame let go.
    // s46 entered afresh, swimming on its Vorido in the water the room is
    // filled with, the room taking input.
    void SwimOnS46sVorido() {
        ASSERT_EQ(EnteredFromTheFirstMap(a::s46), "") << Where();
        ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::oVorido && Of(baseState) == 34 && TakesInput(); }, 90))
            << "not swimming on the Vorido" << Where();
    }
    void Tap(int key, int frames = 1) {
        Down(key);
        G().Frames(frames);
        Up(key);
        G().Frames(1);
    }
    int Count(int32_t object) { return int(ToReal(F().Call(fn::instance_number, Obj(object)))); }
};

// s45's Zader flaps up on every fresh press of the jump button, with no
// floor needed, and only floats while the button stays held; Up and Down
// set the fall's cap (1.325 and 2.65 where calm air holds it at 2).
TEST_F(MountRide, TheZaderFlapsOnEachPressAndUpAndDownSetItsFallSpeed) {
    EnterMounted(a::s45, a::kZader);
    if (HasFatalFailure()) return;
    // A press: the flap's -1.75, less the frame's gravity (0.03375, 95 % of
    // it with the button held).
    const double floorY = Of(y);
    Down(kJump);
    G().Frames(1);
    EXPECT_NEAR(Of(speed_V), -1.75 + 0.03375 * 0.95, 1e-9) << "no flap" << Where();
    // Held: no second flap, the climb slows a held frame at a time.
    double last = Of(speed_V);
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        EXPECT_NEAR(Of(speed_V) - last, 0.03375 * 0.95, 1e-9) << "frame " << n;
        last = Of(speed_V);
    }
    Up(kJump);
    G().Frames(1);
    // Pressed again in the air, with Up held: the stronger flap, -2.25.
    Down(kUp);
    Tap(kJump);
    EXPECT_NEAR(Of(speed_V), -2.25 + 0.03375 * 0.75 * (0.95 + 1), 1e-9) << "no flap in the air" << Where();
    // Three more to climb, then the fall with Up held settles at 1.325.
    for (int n = 0; n < 3; ++n) {
        G().Frames(30);
        Tap(kJump);
    }
    EXPECT_LT(Of(y), floorY - 100) << "the flaps did not climb";
    EXPECT_TRUE(Until([&] { return Of(speed_V) > 1; }, 200)) << Where();
    G().Frames(40);
    EXPECT_EQ(Of(speed_V), 1.325) << "not the slowed fall" << Where();
    Up(kUp);
    // Calm air: 2; Down: 2.65, before the floor.
    G().Frames(40);
    EXPECT_EQ(Of(speed_V), 2) << "not the calm air's fall" << Where();
    Down(kDown);
    G().Frames(30);
    Up(kDown);
    EXPECT_EQ(Of(speed_V), 2.65) << "not the dive" << Where();
    ASSERT_FALSE(OnGround());
    // Up out of the dive: the fall faster than the slowed cap eases down by
    // 0.96 squared a frame, not cut to it.
    Down(kUp);
    G().Frames(1);
    EXPECT_NEAR(Of(speed_V), (2.65 + 0.03375 * 0.75) * 0.96 * 0.96, 1e-9) << "the fall was not eased" << Where();
    Up(kUp);
    EXPECT_TRUE(Until([&] { return OnGround(); }, 200)) << "it never landed" << Where();
    // The piggyback button would pet the mount: not in a mount stage.
    Tap(kPiggyback);
    EXPECT_EQ(Of(isPetting), 0) << "a petting in a mount stage";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZader);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Zader steers with momentum up to 2.65 a frame and turns only once
// braked below 1.813; the attack button winds up the screech, which throws
// its shot ahead with half the rider's speed, and another may start only
// 30 frames after the last.
TEST_F(MountRide, TheZaderSteersWithMomentumAndItsScreechThrowsAShotAhead) {
    EnterMounted(a::s45, a::kZader);
    if (HasFatalFailure()) return;
    // Left, away from the bonus warp ahead of the start.
    Tap(kJump);
    Down(kLeft);
    G().Frames(32);
    EXPECT_NEAR(Of(speed_H), -2.65, 1e-9) << "not the steering's cap" << Where();
    EXPECT_EQ(Of(object_Direction), -1);
    // Against the motion: no turn until braked below 1.813.
    Up(kLeft);
    Down(kRight);
    bool turnedFast = false;
    const bool turned = Until([&] {
        turnedFast = turnedFast || (Of(isTurning) > 0 && std::abs(Of(speed_H)) >= 1.813 + 0.1);
        return Of(object_Direction) == 1;
    }, 40);
    Up(kRight);
    EXPECT_TRUE(turned) << "it never turned" << Where();
    EXPECT_FALSE(turnedFast) << "it turned at speed";
    // The screech: the wind-up, then the shot and the recovery.
    Tap(kJump);
    G().Frames(10);
    ASSERT_EQ(Count(a::kBouncingShot), 0);
    Down(kAttack);
    G().Frames(1);
    EXPECT_EQ(Of(state), 14) << "no wind-up" << Where();
    EXPECT_EQ(Of(object_Sprite), 1);
    double riderSpeed = 0;
    ASSERT_TRUE(Until([&] {
        riderSpeed = Of(speed_H);
        return Count(a::kBouncingShot) > 0;
    }, 30)) << "no shot" << Where();
    Up(kAttack);
    EXPECT_EQ(Of(state), 38) << "no recovery" << Where();
    const Val shot = First(a::kBouncingShot);
    EXPECT_GT(V(shot, x), Of(x) + 20) << "the shot is not ahead";
    EXPECT_NEAR(V(shot, speed_H), 2.65 + riderSpeed * 0.5, 0.2) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Zader's echo scans every 150 frames for the nearest uncollected item
// in view: s45's first coin, a short flight ahead of the start, shows the
// near band's indicator, full on the scan frame and for 15 frames after it,
// then fading out by the 75th; flown away from it, the next scan shows a
// farther band.
TEST_F(MountRide, TheZadersEchoSensesTheCoinAheadAndFadesBetweenScans) {
    EnterMounted(a::s45, a::kZader);
    if (HasFatalFailure()) return;
    auto echo = [&](double slot) { return ToReal(F().Of(P())[drawEcho][slot]); };
    ASSERT_TRUE(Until([&] { return Of(check_OFFGROUND) == 150; }, 160)) << "no scan" << Where();
    EXPECT_EQ(echo(1), a::kSpriteEchoBandNear) << "the coin ahead was not sensed" << Where();
    EXPECT_EQ(Of(check_ONGROUND), 1);
    EXPECT_EQ(echo(5), 1);
    G().Frames(15);
    EXPECT_EQ(echo(5), 1) << "faded too early";
    G().Frames(30);
    EXPECT_NEAR(echo(5), 0.5, 1e-9);
    G().Frames(30);
    EXPECT_EQ(echo(5), 0) << "not faded out";
    // Away to the left along the floor, and the next scan.
    Down(kLeft);
    G().Frames(40);
    Up(kLeft);
    ASSERT_TRUE(Until([&] { return Of(check_OFFGROUND) == 150; }, 160)) << "no second scan" << Where();
    EXPECT_TRUE(echo(1) == a::kSpriteEchoBandMiddle || echo(1) == a::kEchoSprite)
        << "not a farther band: " << echo(1) << Where();
    EXPECT_EQ(Of(check_ONGROUND), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s20's Rivaza, got on from the start: a press of Down before it is up to
// speed pets it. The mount stops, the rider shows the petting pose squashed
// wide and low, and the hearts rise 10 pixels over the rider; a second press
// while petting changes nothing, and the run goes on after it.
TEST_F(MountRide, PettingStageTwentysRivazaStopsItAndShowsTheHearts) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    const bool riding = Until([&] { return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)); }, 120);
    Up(kRight);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) > 0.2; }, 60)) << "it never ran" << Where();
    ASSERT_LT(Of(speed_H), 2);
    auto hearts = [&] {
        for (int k = 0; k < Count(a::oEffect); ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, sprite_index) == a::kSpritePettingHearts) return e;
        }
        return Val(-4.0);
    };
    ASSERT_EQ(ToReal(hearts()), -4);
    Down(kDown);
    G().Frames(1);
    EXPECT_EQ(Of(isPetting), 1) << "no petting" << Where();
    EXPECT_EQ(Of(speed_H), 0) << "the petted mount ran on";
    EXPECT_EQ(Of(object_Sprite), 49) << "not the petting pose";
    EXPECT_NEAR(Of(squish_XScale), 1.4, 0.05);
    EXPECT_NEAR(Of(squish_YScale), 0.7, 0.05);
    const Val made = hearts();
    ASSERT_NE(ToReal(made), -4) << "no hearts";
    EXPECT_EQ(V(made, x), Of(x));
    EXPECT_NEAR(V(made, y), Of(y) - 10, 0.5) << "the hearts were not raised";
    EXPECT_EQ(V(made, image_speed), 1.5);
    Up(kDown);
    // Petted again while the petting lasts: no second heart.
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    int heartsMade = 0;
    for (int k = 0; k < Count(a::oEffect); ++k) {
        heartsMade += V(F().Call(fn::instance_find, Obj(a::oEffect), k), sprite_index) == a::kSpritePettingHearts;
    }
    EXPECT_LE(heartsMade, 1);
    EXPECT_TRUE(Until([&] { return Of(speed_H) > 0.2; }, 60)) << "the run never went on" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRivaza);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s20's ride: past the Rivaza, an anemometer and then an anemometer target
// stand on the floor. The running mount's head, a shot of its rider, spins
// each as it runs into it, the vane turning to face the way it runs.
TEST_F(MountRide, TheRivazasHeadSpinsTheAnemometerAndTheTargetItRunsInto) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Count(a::oAnemometer), 1);
    ASSERT_EQ(Count(a::oAnemometer_Targets), 1);
    const Val vane = First(a::oAnemometer), target = First(a::oAnemometer_Targets);
    const double base = ToReal(F().global[g::ImageGameSpeedMultiplier]);
    Down(kJump);
    G().Frames(12);
    Up(kJump);
    Down(kRight);
    const bool riding = Until([&] { return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)); }, 120);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    const bool vaneMet = Until([&] { return V(vane, collisionPause) > 0; }, 600);
    ASSERT_TRUE(vaneMet) << "the head never met the vane" << Where();
    EXPECT_EQ(V(vane, collisionSuccess), V(F().Of(P())[tracker_NuggetHead], id)) << "something else spun the vane";
    EXPECT_GT(std::abs(V(vane, image_speed)), base) << "the head did not spin the vane";
    EXPECT_EQ(V(vane, object_Direction), 1) << "the vane does not face the way the head runs";
    const bool targetMet = Until([&] { return V(target, collisionPause) > 0; }, 600);
    Up(kRight);
    ASSERT_TRUE(targetMet) << "the head never met the target" << Where();
    EXPECT_EQ(V(target, collisionSuccess), V(F().Of(P())[tracker_NuggetHead], id));
    EXPECT_GT(V(target, image_speed), base) << "the head did not spin the target";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s47's Ziv: from a stand, Left turns it round at once (a four-frame
// turn); the jump button jumps; the
// tag-team button curls it up, invincible, until let go, when it uncurls;
// and Down pets nothing while the stage keeps the rider on its mount. The
// frames are drawn: the ridden mount's layers, the rider's among them, go
// through the player's draw on every one.
TEST_F(MountRide, TheZivTurnsJumpsAndCurlsUpOnItsButtons) {
    EnterMounted(a::s47, a::kZiv);
    if (HasFatalFailure()) return;
    const gametest::Drawing drawing;
    ASSERT_EQ(Of(object_Direction), 1);
    Down(kLeft);
    G().Frames(1);
    // Four frames, the first counted off by the frame's own pose step.
    EXPECT_EQ(Of(isTurning), 3) << "no turn" << Where();
    EXPECT_TRUE(Until([&] { return Of(object_Direction) == -1; }, 8)) << "it never turned round" << Where();
    Up(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, 60)) << Where();

    // The jump: up and back onto the floor.
    const double floorY = Of(y);
    Tap(kJump, 6);
    EXPECT_FALSE(OnGround()) << "no jump" << Where();
    double top = floorY;
    EXPECT_TRUE(Until([&] {
        top = std::min(top, Of(y));
        return OnGround();
    }, 120)) << "it never landed" << Where();
    EXPECT_LT(top, floorY - 20) << "the jump was low";

    // The curl: in, held curled and invincible, out once let go.
    std::vector<double> phases;
    auto watch = [&] {
        const double phase = Of(substate_GROUNDPOUND_LANDING);
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    };
    Down(kTagTeam);
    bool invincible = false;
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        watch();
        invincible = invincible || Of(invincibility) > 0;
    }
    EXPECT_EQ(Of(substate_GROUNDPOUND_LANDING), 2) << "not held curled" << Where();
    EXPECT_EQ(Of(object_Sprite), 34);
    EXPECT_TRUE(invincible) << "the curl did not guard the rider";
    Up(kTagTeam);
    EXPECT_TRUE(Until([&] {
        watch();
        return Of(substate_GROUNDPOUND_LANDING) == 0;
    }, 60)) << "it never uncurled" << Where();
    ASSERT_GE(phases.size(), 4u);
    EXPECT_EQ(phases[0], 1);
    EXPECT_EQ(phases[1], 2);
    EXPECT_EQ(phases[2], 3);
    EXPECT_EQ(phases.back(), 0);

    // No petting in a mount stage.
    G().Frames(40);
    Tap(kDown);
    EXPECT_EQ(Of(isPetting), 0) << "a petting in a mount stage";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s46's Vorido, in the water the room is filled with: a full charge let go
// dashes; an attack press (or a fresh tag-team press) turns the dash into a
// lunge that keeps the dash's speed until the stroke slows, and the lunge
// ends by itself. A second dash
// steered against stops at once; a partial charge let go is dropped. The
// jump button pets nothing in a mount stage.
TEST_F(MountRide, TheVoridosDashTurnsIntoALungeOnAnAttackPressAndStopsWhenSteeredAgainst) {
    SwimOnS46sVorido();
    if (HasFatalFailure()) return;
    // A charge let go short of full is dropped, with no dash.
    Down(kTagTeam);
    G().Frames(20);
    EXPECT_EQ(Of(substate_COYOTETIME), 20) << "not charging" << Where();
    Up(kTagTeam);
    G().Frames(1);
    EXPECT_EQ(Of(substate_COYOTETIME), 0) << "a partial charge let go was kept";
    EXPECT_EQ(Of(substate_ATTACK), 0) << "a partial charge dashed";
    auto dash = [&] {
        Down(kTagTeam);
        const bool full = Until([&] { return Of(object_Sprite) == 2; }, 60);
        Up(kTagTeam);
        G().Frames(2);
        return full && Of(substate_ATTACK) == 36;
    };
    ASSERT_TRUE(dash()) << "no dash" << Where();
    G().Frames(4);
    const double dashSpeed = Of(speed_H);
    ASSERT_GT(dashSpeed, 3);
    Down(kAttack);
    G().Frames(1);
    Up(kAttack);
    EXPECT_EQ(Of(substate_ATTACK), 35) << "the attack press did not make a lunge" << Where();
    EXPECT_GT(Of(speed_H), dashSpeed * 0.9) << "the lunge lost the dash's speed";
    EXPECT_EQ(Of(object_Sprite), 1) << "not the stroke pose";
    EXPECT_TRUE(Until([&] { return Of(substate_ATTACK) == 0; }, 200)) << "the lunge never ended" << Where();
    EXPECT_LT(Of(speed_H), dashSpeed * 0.5);

    // Turned round, away from the bonus warp: a fresh tag-team press turns
    // a dash into a lunge as well.
    Down(kLeft);
    EXPECT_TRUE(Until([&] { return Of(object_Direction) == -1; }, 20)) << "it never turned" << Where();
    Up(kLeft);
    ASSERT_TRUE(Until([&] { return Of(wasAttacking) == 0 && Of(isTurning) == 0; }, 60)) << Where();
    ASSERT_TRUE(dash()) << "no second dash" << Where();
    G().Frames(4);
    EXPECT_LT(Of(speed_H), -3) << "the dash did not go left";
    Tap(kTagTeam);
    EXPECT_EQ(Of(substate_ATTACK), 35) << "the tag-team press did not make a lunge" << Where();
    EXPECT_TRUE(Until([&] { return Of(substate_ATTACK) == 0; }, 200)) << "the lunge never ended" << Where();

    // A dash steered against ends where it is.
    ASSERT_TRUE(Until([&] { return Of(wasAttacking) == 0 && Of(isTurning) == 0; }, 60)) << Where();
    ASSERT_TRUE(dash()) << "no third dash" << Where();
    G().Frames(4);
    Down(kRight);
    G().Frames(1);
    Up(kRight);
    EXPECT_EQ(Of(substate_ATTACK), 0) << "the dash went on against the steering" << Where();

    Tap(kJump);
    EXPECT_EQ(Of(isPetting), 0) << "a petting in a mount stage";
    EXPECT_TRUE(IsTrue(F().Of(P())[mountTransformation]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s46's Vorido: the attack button held down since the charge is latched by
// the dash and does not end it; only a fresh press would. The tag-team
// press that ends a dash, held on, charges nothing until it is let go.
TEST_F(MountRide, TheVoridosDashIgnoresAHeldAttackAndATagTeamHeldOnAfterItChargesNothing) {
    SwimOnS46sVorido();
    if (HasFatalFailure()) return;
    Down(kTagTeam);
    G().Frames(5);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return Of(object_Sprite) == 2; }, 60)) << "the charge never filled" << Where();
    Up(kTagTeam);
    G().Frames(2);
    ASSERT_EQ(Of(substate_ATTACK), 36) << "no dash" << Where();
    for (int n = 0; n < 6; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(substate_ATTACK), 36) << "the held attack ended the dash" << Where();
    }
    Up(kAttack);
    G().Frames(1);
    Down(kTagTeam);
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == 35; }, 10)) << "the tag-team press did not end the dash" << Where();
    for (int n = 0; n < 40; ++n) {
        G().Frames(1);
        ASSERT_EQ(Of(substate_COYOTETIME), 0) << "the tag-team held on charged" << Where();
    }
    Up(kTagTeam);
    G().Frames(1);
    ASSERT_TRUE(Until([&] { return Of(wasAttacking) == 0 && Of(isTurning) == 0; }, 60)) << Where();
    Down(kTagTeam);
    EXPECT_TRUE(Until([&] { return Of(substate_COYOTETIME) > 0; }, 5)) << "a fresh press did not charge" << Where();
    Up(kTagTeam);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s46's Vorido: an attack press lunges once; the button held on after the
// lunge has ended starts no other, and only a fresh press lunges again.
TEST_F(MountRide, TheVoridosAttackHeldOnLungesOnceAndAFreshPressLungesAgain) {
    SwimOnS46sVorido();
    if (HasFatalFailure()) return;
    int lunges = 0;
    double was = Of(substate_ATTACK);
    auto Follow = [&](int frames) {
        for (int n = 0; n < frames; ++n) {
            G().Frames(1);
            const double now = Of(substate_ATTACK);
            if (now == 35 && was != 35) ++lunges;
            was = now;
        }
    };
    Down(kAttack);
    Follow(1);
    ASSERT_EQ(lunges, 1) << "the attack press did not lunge" << Where();
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == 0; }, 200)) << "the lunge never ended" << Where();
    was = 0;
    Follow(120);
    EXPECT_EQ(lunges, 1) << "the attack held on lunged again" << Where();
    Up(kAttack);
    Follow(1);
    Down(kAttack);
    Follow(2);
    EXPECT_EQ(lunges, 2) << "a fresh press after it did not lunge" << Where();
    Up(kAttack);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s48's Rivaza runs by itself. The jump button, pressed at the start
// (short of the bonus warp hanging over the floor further on), jumps it off
// the floor with its sound and a puff of dust, in the rising pose and then
// the falling one. Held backward it never turns but brakes to its lower top
// speed, in the braking pose. In its pool the jump button gives only a weak
// stroke and raises no dust.
TEST_F(MountRide, TheRivazaJumpsHighOnLandBrakesHeldBackAndOnlyStrokesInItsPool) {
    EnterMounted(a::s48, a::kRivaza);
    if (HasFatalFailure()) return;
    auto puffs = [&] {
        int n = 0;
        for (int k = 0; k < Count(a::oEffect); ++k) {
            const double sprite = V(F().Call(fn::instance_find, Obj(a::oEffect), k), sprite_index);
            n += sprite == a::kSpriteJumpPuffSlow || sprite == a::kSpriteJumpPuffFast;
        }
        return n;
    };
    // The jump on land.
    const double floorY = Of(y);
    const int puffsBefore = puffs();
    Down(kJump);
    G().Frames(1);
    const double landJump = Of(speed_V);
    EXPECT_LT(landJump, -2) << "no jump" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundMountJump)) << "the jump made no sound";
    EXPECT_GT(puffs(), puffsBefore) << "the jump raised no dust";
    G().Frames(1);
    EXPECT_EQ(Of(object_Sprite), 42) << "not the rising pose" << Where();
    Up(kJump);
    double top = floorY;
    ASSERT_TRUE(Until([&] {
        top = std::min(top, Of(y));
        return Of(speed_V) > -0.5;
    }, 120)) << Where();
    G().Frames(1);
    EXPECT_EQ(Of(object_Sprite), 23) << "not the falling pose" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, 120)) << "it never landed" << Where();
    EXPECT_LT(top, floorY - 20) << "the jump was low";

    // Held backward.
    ASSERT_TRUE(Until([&] { return Of(speed_H) >= 3.29 - 1e-9; }, 120)) << "it never ran" << Where();
    Down(kLeft);
    G().Frames(1);
    EXPECT_NEAR(Of(speed_H), 1.813 + 1.125, 1e-9) << "not cut to the backward cap at once" << Where();
    G().Frames(10);
    EXPECT_EQ(Of(object_Direction), 1) << "held backward, it turned";
    EXPECT_EQ(Of(object_Sprite), 73) << "not the braking pose" << Where();
    EXPECT_NEAR(Of(speed_H), 2.938, 1e-9);
    Up(kLeft);

    // The stroke in the pool.
    ASSERT_TRUE(Until([&] { return Of(baseState) == 34 && Of(speed_V) == 0; }, 400)) << "it never swam" << Where();
    G().Frames(5);
    const int puffsInWater = puffs();
    Down(kJump);
    G().Frames(1);
    Up(kJump);
    EXPECT_LT(Of(speed_V), 0) << "no stroke" << Where();
    EXPECT_GT(Of(speed_V), landJump * 0.5) << "the stroke was as strong as a jump";
    EXPECT_EQ(puffs(), puffsInWater) << "the stroke raised dust";
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRivaza);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s48's Rivaza, left to run, reaches the room's right wall and bumps off
// it: a hop back at 2 a frame with its bump sound, facing the wall still,
// in the knocked-back pose; the knock-back dies away by 5 % a frame, and
// the mount charges the wall again.
TEST_F(MountRide, TheRivazaBumpsOffTheWallWithAHopBackAndChargesAgain) {
    EnterMounted(a::s48, a::kRivaza);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Of(state) == 16; }, 1200)) << "it never bumped" << Where();
    EXPECT_EQ(Of(speed_H), -2) << Where();
    EXPECT_NEAR(Of(speed_V), -1.5, 1e-9);
    EXPECT_EQ(Of(object_Direction), 1) << "the bump turned it";
    EXPECT_EQ(Of(object_Sprite), 21) << "not the knocked-back pose";
    EXPECT_TRUE(gametest::Sounding(a::kBumpSound)) << "the bump made no sound";
    G().Frames(1);
    EXPECT_NEAR(Of(speed_H), -1.9, 1e-9) << "the knock-back did not die away" << Where();
    EXPECT_EQ(Of(state), 16);
    EXPECT_TRUE(Until([&] { return Of(state) == 0; }, 60)) << "the knock-back never ended" << Where();
    EXPECT_TRUE(Until([&] { return Of(speed_H) > 0.5; }, 60)) << "it did not charge again" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRivaza);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s46's Vorido swims up from the floor of its water; the tag-team button
// pressed on the way up, near the surface, starts a charge that takes the
// swim over: the rise is braked and stopped at the surface, with no leap
// out of the water. Held on past the charge's starting sound, the
// charge's loop sounds on.
TEST_F(MountRide, TheVoridosChargeBrakesItsRiseAtTheSurfaceAndLoopsItsSound) {
    SwimOnS46sVorido();
    if (HasFatalFailure()) return;
    const Val body = F().Of(P())[state_SWIM_ID];
    const double surface = V(body, bbox_top);
    ASSERT_GT(Of(bbox_top), surface + 60) << "not deep in the water" << Where();
    // Up, until its feet are within the 20 pixels below the surface where a
    // rise is braked.
    Down(kUp);
    const bool near = Until([&] { return Of(bbox_bottom) < surface + 19; }, 300);
    ASSERT_TRUE(near) << "it never swam up" << Where();
    ASSERT_LT(Of(speed_V), -1) << "not rising" << Where();
    Down(kTagTeam);
    G().Frames(1);
    Up(kUp);
    EXPECT_GT(Of(substate_COYOTETIME), 0) << "no charge" << Where();
    // Braked by a fifth on top of the water's damping.
    const double rise = Of(speed_V);
    G().Frames(1);
    EXPECT_LT(Of(speed_V) / rise, 0.96 * 0.96 * 0.8 + 1e-9) << "the rise was not braked" << Where();
    bool looped = false;
    double highest = Of(bbox_bottom);
    for (int n = 0; n < 90; ++n) {
        G().Frames(1);
        highest = std::min(highest, Of(bbox_bottom));
        looped = looped || gametest::Sounding(a::kSoundChargeLoop);
    }
    EXPECT_NEAR(Of(speed_V), 0, 1e-3) << "the rise was not stopped" << Where();
    EXPECT_GT(highest, surface) << "the charge carried it out of the water";
    EXPECT_LT(highest, surface + 19);
    EXPECT_EQ(Of(baseState), 34) << "no longer swimming" << Where();
    // The starting sound plays out in wall time, which the frames may
    // outrun: held on a little longer, a frame every few milliseconds.
    for (int n = 0; n < 300 && !looped; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        G().Frames(1);
        looped = gametest::Sounding(a::kSoundChargeLoop);
    }
    EXPECT_TRUE(looped) << "the held charge did not loop its sound";
    EXPECT_EQ(Of(object_Sprite), 2) << "not the full charge's pose" << Where();
    Up(kTagTeam);
    G().Frames(2);
    EXPECT_EQ(Of(substate_ATTACK), 36) << "the full charge let go did not dash" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s16's Hue statue, bumped on the walk, lets out a Ziv, ridden with a jump
// onto it: no stage transformation, so the piggyback button gets off. Run
// right and turned round with Left, the mount faces left while it still
// slides right; got off at that moment, the rider hops off with its sound,
// and the Ziv left standing is turned back the way it slides, still
// turning, takes over the slide plus one and cannot be got on again at once.
TEST_F(MountRide, AZivGotOffWhileStillSlidingTheOtherWayIsLeftTurnedToItsSlide) {
    RideTheHueStatuesZiv();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, 120)) << Where();
    Down(kRight);
    G().Frames(40);
    Up(kRight);
    Down(kLeft);
    const bool turned = Until([&] { return Of(object_Direction) == -1; }, 20);
    Up(kLeft);
    ASSERT_TRUE(turned) << "it never turned round" << Where();
    const double slide = Of(speed_H);
    ASSERT_GT(slide, 0.2) << "no longer sliding right" << Where();
    ASSERT_EQ(Count(a::kZiv), 0);
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "the rider did not get off" << Where();
    EXPECT_LT(Of(speed_V), 0) << "the rider did not hop off";
    EXPECT_EQ(Of(object_Sprite), 42) << "not the hop-off pose";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDuckHopOff)) << "the hop off made no sound";
    ASSERT_EQ(Count(a::kZiv), 1) << "no Ziv was left standing";
    const Val left = First(a::kZiv);
    EXPECT_EQ(V(left, object_Direction), 1) << "the Ziv was not turned to its slide";
    EXPECT_GE(V(left, isTurning), 5) << "the Ziv is not turning";
    EXPECT_NEAR(V(left, inherit_Speed_H), slide + 1, 0.2) << "the Ziv did not take the slide over";
    EXPECT_GT(V(left, dismounting), 25) << "the Ziv can be got on again at once";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Ziv ridden out of s16's statue is the rider's own from room to room:
// in s40b1 the rider walks back into the harmful pool behind the start,
// shoots the tongue as the Ziv swims in, and the Ziv, its shield, takes the
// water's hit: the tongue goes with the ride. The rider is
// knocked off in its knocked-off pose, kept from the waterline's pull for a
// while; the Ziv left behind shows its hurt look with its hurt sound and
// runs off; past the knock-off's pause the rider swims on in the pool.
TEST_F(MountRide, AZivHurtInTheStage40BonusPoolLeavesItsRiderSwimmingThere) {
    RideTheHueStatuesZiv();
    if (HasFatalFailure()) return;
    ASSERT_EQ(EnteredAfresh(a::s40b1), "");
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    Down(kLeft);
    // Swimming in, the Ziv shoots its tongue.
    bool swam = false;
    Val tongue(-4.0);
    const bool off = Until([&] {
        if (swam) Up(kAttack);
        if (!swam && Of(baseState) == 34) {
            swam = true;
            Down(kAttack);
        }
        if (Of(state_MOUNT_ID) != -4) tongue = F().Of(P())[tracker_HueTongue];
        return Of(state_MOUNT_ID) == -4;
    }, 400);
    Up(kLeft);
    Up(kAttack);
    ASSERT_TRUE(off) << "the pool never knocked the rider off" << Where();
    ASSERT_TRUE(swam) << "the Ziv never swam in the pool";
    ASSERT_NE(ToReal(tongue), -4) << "the tongue was not out when the hit came";
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, tongue))) << "the tongue outlived the ride";
    EXPECT_EQ(Of(tracker_HueTongue), -4);
    EXPECT_EQ(Of(object_Sprite), 14) << "not the knocked-off pose" << Where();
    EXPECT_EQ(Of(cooldown_Waterline), 30) << "the waterline was not held off";
    ASSERT_EQ(Count(a::kZiv), 1) << "no Ziv was left behind";
    const Val left = First(a::kZiv);
    EXPECT_EQ(V(left, sprite_index), a::kSpriteMountHitZiv) << "the Ziv does not look hurt";
    EXPECT_EQ(V(left, isRunning), 2) << "the Ziv does not run off";
    EXPECT_TRUE(gametest::Sounding(a::kSoundMountHitZiv)) << "the Ziv's hurt sound was not heard";
    // Past the knock-off's pause the rider swims on in the pool.
    const bool swims = Until([&] {
        const Val body = F().Of(P())[state_SWIM_ID];
        return Of(baseState) == 34 && IsTrue(F().Call(fn::instance_exists, body)) && V(body, object_index) == a::oWater;
    }, 60);
    EXPECT_TRUE(swims) << "the rider does not swim in the pool" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
