// Enemies in play, as a player meets them with the keyboard: stage 19's
// cawbie swooping in a dive at a player who walks up below and in front of
// it; stage 50's taptap, knocked away by a player, sliding into the enemies
// beyond it, and the pushed enemy there running into it, walking or
// stunned; two of stage 36's bonus room, one knocked into the other, which
// it beats walking and bounces apart from stunned; stage 12's stacking jumper settling onto another's head and
// riding it, and its
// walker turning at the pushed enemy running at the players; the looping walker of stage
// 22's bonus room knocking out the minchi in its way, and stage 52's
// pacing to and fro on its ledge behind the start; an accessory jumper
// striking down an ekkobra in stage 21's bonus room, and the ekkobra of
// stage 37's second bonus room striking down the other accessory jumper and
// copying a player's jump and attack; stage 32's bonus room, where an
// accessory jumper walks into a big saw;
// stage 37's bees, taptaps and balloon mice dressed by the markers laid over
// them; stage 40's second bonus room, where a beaten minchi falls into the
// tide's pool and a landing pushes the locodile down; stage 35's twister,
// which bursts the rope-bridge plank at its foot as the run comes up; the
// hazards that take enemies out of stage 25's enemy rush and beat stage 18's
// taptap with the screech; how a hopper of stage 12's first bonus room looks
// as it turns, and stage 28's lava jumper as it rises in its leap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kRight = 39, kJump = 32, kAttack = 90;
// Stage 52's ledge behind the start: its top and its ends.
constexpr double kLedgeTop = 560, kLedgeLeft = 40, kLedgeRight = 88;

class EnemyMeet : public gametest::StagePlay {
protected:
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The highest pitch at which a voice of the sound is heard; 0 for none.
    static double Pitch(int32_t sound) {
        double pitch = 0;
        gametest::ForEachHeard([&](const gametest::HeardVoice& voice) {
            if (int32_t(voice.assetId) == sound) pitch = std::max(pitch, double(voice.pitch));
        });
        return pitch;
    }
    // A jump onto the taptap walking up to the player stuns it; the player
    // lets go of the jump and steps back off it onto the floor, clear of it.
    // Whether both came about.
    bool StunAndStepBack(const Val& taptap) {
        constexpr int kLeft = 37;
        if (!Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 300)) return false;
        Down(kJump);
        const bool stunned = Until([&] { return V(taptap, isActive) > 0; }, 90);
        Up(kJump);
        if (!stunned) return false;
        Down(kLeft);
        const bool clear = Until([&] { return OnGround() && Of(bbox_right) < V(taptap, bbox_left) - 8; }, 60);
        Up(kLeft);
        return clear;
    }
    // A jump as the taptap sliding at the player comes near, and a landing
    // behind it; whether the player came through unhurt.
    bool JumpsTheTaptapComing(const Val& taptap) {
        if (!Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 30; }, 60)) return false;
        Down(kJump);
        for (int i = 0; i < 60; ++i) { if (i == 20) Up(kJump); fprintf(stderr, "DBG %d me %f-%f,%f-%f tap %f-%f,%f-%f dead %d sh %f\n", i, Of(bbox_left), Of(bbox_right), Of(bbox_top), Of(bbox_bottom), V(taptap,bbox_left), V(taptap,bbox_right), V(taptap,bbox_top), V(taptap,bbox_bottom), IsTrue(F().Of(P())[isDead]), V(taptap, speed_H)); G().Frames(1); }
        return !IsTrue(F().Of(P())[isDead]);
    }
    // Stage 50, up past the statues to where the taptap walks at the player,
    // over it with a standing jump and on until the pushed enemy beyond is in
    // play, running at the player; then back the way the player came, up
    // behind the taptap, running on: the taptap and the pushed enemy, found
    // once in reach. Empty when all came about, else what did not.
    std::string OverTheTaptapAndBack(Val& taptap, Val& pusher) {
        constexpr int kLeft = 37;
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= 780; }, 400);
        Up(kRight);
        if (!there) return "the walk never came past the start";
        if (All(a::oTaptap).size() != 1 || All(a::kPushedEnemy).size() != 1) return "no taptap or no pushed enemy";
        taptap = All(a::oTaptap)[0];
        pusher = All(a::kPushedEnemy)[0];
        if (!Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 40; }, 300)) return "the taptap never came";
        Down(kRight);
        Down(kJump);
        int held = 0;
        const bool over = Until([&] {
            if (++held == 25) Up(kJump);
            return OnGround() && Of(bbox_left) > V(taptap, bbox_right) + 2;
        }, 120);
        Up(kJump);
        if (!over || IsTrue(V(taptap, isActive))) {
            Up(kRight);
            return "the jump did not clear the taptap";
        }
        const bool inPlay = Until([&] { return IsTrue(F().Of(pusher)[isSpawned]); }, 300);
        Up(kRight);
        if (!inPlay) return "the pushed enemy never came into play";
        Down(kLeft);
        const bool behind = Until([&] { return Of(bbox_left) - V(taptap, bbox_right) < 60; }, 200);
        if (!behind) {
            Up(kLeft);
            return "the run back never came up behind the taptap";
        }
        if (IsTrue(F().Of(P())[isDead])) return "the player was hurt";
        return "";
    }
};

// Stage 29's grabber hovers at the floor ahead of the start. A walker
// walking right into it is caught and let go there with a short hop; landing
// still inside the grabber, it walks on and passes it, caught that once:
// the let-go's guard against a catch lasts while the lander is in the
// grabber, not only until its feet touch the floor.
TEST_F(EnemyMeet, AWalkerLetGoByStage29sGrabberAtTheFloorWalksOnPastIt) {
    constexpr double kFloorBand = 8;
    constexpr int kPassFrames = 400;
    EnterAfresh(a::s29);
    if (HasFatalFailure()) return;
    Val grabba = Val(-4.0);
    for (const Val& g : All(a::oGrabba)) {
        if (V(g, bbox_left) > Of(bbox_right) && std::abs(V(g, bbox_bottom) - Of(bbox_bottom)) < kFloorBand) grabba = g;
    }
    ASSERT_TRUE(Alive(grabba)) << "stage 29 holds no grabber at the floor ahead of the start";
    // A grabber at the floor catches and lets go in one frame: each let-go
    // sets the walker's guard against a catch afresh, up from where it ran
    // down to.
    int catches = 0;
    double guard = Of(wasHook);
    Down(kRight);
    const bool passed = Until([&] {
        if (Of(wasHook) > guard) ++catches;
        guard = Of(wasHook);
        return OnGround() && Of(bbox_left) > V(grabba, bbox_right);
    }, kPassFrames);
    Up(kRight);
    EXPECT_TRUE(passed) << "the walker never passed the grabber, caught " << catches << " times"
                        << PlayAt(m_errors);
    EXPECT_EQ(catches, 1) << "the grabber did not catch the walker just once";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 19's cawbie hangs in the air ahead of the start, facing the
// players. A player who walks up below and in front of it sets it off: it
// winds up where it is for 36 frames with its wind-up sound, then dives at
// the player with its dive sound, 3.6 px a frame down and gaining speed
// forward, pulls up and flies on, climbing, low along the floor into the
// standing player's feet, where it is beaten: gone, a death actor of its
// kind in its place.
TEST_F(EnemyMeet, TheCawbieSwoopsAtAPlayerBelowAndInFrontOfIt) {
    EnterAfresh(a::s19);
    if (HasFatalFailure()) return;
    const std::vector<Val> found = All(a::oCawbie);
    ASSERT_EQ(found.size(), 1u) << "stage 19 holds no cawbie";
    const Val cawbie = found[0];
    ASSERT_EQ(V(cawbie, object_Direction), -1) << "the cawbie does not face the players";
    const double x0 = V(cawbie, x), y0 = V(cawbie, y);

    // The walk up to it, until it sees the player below and ahead of it.
    Down(kRight);
    const bool seen = Until([&] { return V(cawbie, InProximity) >= 1; }, 200);
    Up(kRight);
    ASSERT_TRUE(seen) << "the cawbie never saw the player; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_LT(Of(x), x0 - 30);
    EXPECT_GT(Of(y), y0);

    // The wind-up, where it is.
    int wound = 0;
    bool windUpSound = false;
    while (V(cawbie, InProximity) == 1 && wound < 40) {
        EXPECT_EQ(V(cawbie, x), x0);
        EXPECT_EQ(V(cawbie, y), y0);
        G().Frames(1);
        if (++wound == 1) windUpSound = gametest::Sounding(a::kSoundSwoopWindUp);
    }
    EXPECT_NEAR(wound, 36, 1) << "wound up for " << wound << " frames";
    EXPECT_TRUE(windUpSound) << "no wind-up sound";
    ASSERT_EQ(V(cawbie, InProximity), 2) << "it never dived";
    EXPECT_TRUE(gametest::Sounding(a::kSoundSwoopDive)) << "no dive sound";
    EXPECT_EQ(V(cawbie, speed_V), 3.6);

    // The dive, down and towards the player, then the pull-up.
    double lastY = V(cawbie, y), lastX = V(cawbie, x);
    int diving = 0;
    while (V(cawbie, InProximity) == 2 && diving < 30) {
        G().Frames(1);
        ++diving;
        EXPECT_GT(V(cawbie, y), lastY) << "frame " << diving;
        EXPECT_LT(V(cawbie, x), lastX) << "frame " << diving;
        lastY = V(cawbie, y);
        lastX = V(cawbie, x);
    }
    ASSERT_EQ(V(cawbie, InProximity), 3) << "it never pulled out of the dive";
    EXPECT_LT(V(cawbie, speed_V), 3.6) << "no pull-up";
    EXPECT_GT(V(cawbie, y), y0 + 50);

    // It flies on, low, and climbs at the most 0.3 px a frame, until it meets
    // the player's feet and is beaten.
    double climbing = 0;
    ASSERT_TRUE(Until([&] {
        if (!Alive(cawbie)) return true;
        climbing = std::min(climbing, V(cawbie, speed_V));
        EXPECT_EQ(V(cawbie, pause_Action), 9999);
        EXPECT_EQ(V(cawbie, canBeAttacked_Front), 0);
        return false;
    }, 60)) << "the cawbie flew on past the player; it is at " << V(cawbie, x) << "," << V(cawbie, y);
    EXPECT_EQ(climbing, -0.3) << "it did not climb at its limit";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oCawbie ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the cawbie left no death actor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 50's taptap walks towards a player waiting past the start. A jump
// onto it makes it hop up, harmless, and the bounce coming down on it again
// knocks it away ahead along the floor; the player runs after it. On its way
// it strikes the anemometer target standing there, which turns the way it
// flies and spins faster, with the strike sound, while the taptap flies on.
// It slides into the two thrill-necks standing beyond, knocking each out in turn with
// a rising sound (pitch 1, then 1.125), each leaving a death actor of its
// kind; then it runs into the pushed enemy running at the player, which hops, and
// rebounds, turned round, back the way it came with the sound of the knock.
TEST_F(EnemyMeet, AKnockedTaptapKnocksOutTheThrillNecksAndReboundsOffThePushedEnemy) {
    EnterAfresh(a::s50);
    if (HasFatalFailure()) return;

    // Up past the statues, where the taptap comes into play, and a wait for
    // it coming on.
    Down(kRight);
    const bool there = Until([&] { return Of(x) >= 780; }, 400);
    Up(kRight);
    ASSERT_TRUE(there) << "the walk never came past the start" << PlayAt(m_errors);
    const std::vector<Val> taptaps = All(a::oTaptap);
    ASSERT_EQ(taptaps.size(), 1u) << "stage 50 holds no taptap";
    const Val taptap = taptaps[0];
    // The enemies beyond it, in play as the player comes by.
    const std::vector<Val> necks = All(a::oThrillNeck);
    const std::vector<Val> pushed = All(a::kPushedEnemy);
    ASSERT_EQ(necks.size(), 2u) << "no thrill-necks beyond the taptap";
    ASSERT_EQ(pushed.size(), 1u) << "no pushed enemy beyond the thrill-necks";
    ASSERT_LT(V(necks[0], x), V(necks[1], x));
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 200))
        << "the taptap never came; it is at " << V(taptap, x) << PlayAt(m_errors);

    // The jump lands on it and the bounce knocks it away ahead.
    Down(kJump);
    const bool stomped = Until([&] { return V(taptap, isActive) > 0; }, 90);
    Up(kJump);
    ASSERT_TRUE(stomped) << "the jump never landed on the taptap at " << V(taptap, x) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) == 9999; }, 90))
        << "the bounce never knocked the taptap away; it is at " << V(taptap, x) << PlayAt(m_errors);
    EXPECT_GT(V(taptap, speed_H), 2) << "it was not knocked ahead";
    EXPECT_EQ(V(taptap, bowlCount), -1);

    // After it, through the target and into the thrill-necks: each is
    // knocked out in turn.
    ASSERT_EQ(All(a::oAnemometer_Targets).size(), 1u) << "no anemometer target on the taptap's way";
    const Val target = All(a::oAnemometer_Targets)[0];
    const double spin = std::abs(V(target, image_speed));
    Down(kRight);
    bool struck = false;
    ASSERT_TRUE(Until([&] {
        struck = struck || gametest::Sounding(a::kSoundThrowStrike);
        return V(target, collisionPause) > 0;
    }, 150)) << "the taptap never struck the target; it is at " << V(taptap, x) << PlayAt(m_errors);
    struck = struck || gametest::Sounding(a::kSoundThrowStrike);
    EXPECT_TRUE(struck) << "no strike sound";
    EXPECT_GT(std::abs(V(target, image_speed)), spin) << "the target did not spin faster";
    EXPECT_EQ(V(target, object_Direction), 1) << "the target did not turn the way the taptap flies";
    EXPECT_EQ(V(taptap, isActive), 9999) << "the taptap stopped at the target";
    EXPECT_GT(V(taptap, speed_H), 2) << "the taptap stopped at the target";
    for (int k = 0; k < 2; ++k) {
        const Val neck = necks[size_t(k)];
        ASSERT_TRUE(Until([&] { return !Alive(neck); }, 150))
            << "the taptap did not knock thrill-neck " << k << " out; it is at " << V(taptap, x) << PlayAt(m_errors);
        EXPECT_EQ(V(taptap, bowlCount), k) << "knock-out " << k;
        EXPECT_EQ(V(taptap, isActive), 9999) << "the taptap stopped at thrill-neck " << k;
        EXPECT_GT(V(taptap, speed_H), 2) << "the taptap stopped at thrill-neck " << k;
        EXPECT_NEAR(Pitch(a::kSoundDeathKnockable), 1 + 0.125 * k, 1e-6) << "knock-out " << k;
    }
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oThrillNeck ? 1 : 0;
    EXPECT_EQ(deaths, 2) << "the thrill-necks left no death actors";

    // Into the pushed enemy: it hops, and the taptap rebounds.
    const Val block = pushed[0];
    ASSERT_TRUE(Until([&] { return V(taptap, speed_H) < 0; }, 90))
        << "the taptap never rebounded; it is at " << V(taptap, x) << PlayAt(m_errors);
    Up(kRight);
    EXPECT_LT(V(taptap, x), V(block, x));
    EXPECT_EQ(V(taptap, object_Direction), -1) << "it did not turn round";
    EXPECT_EQ(V(taptap, isActive), 9999);
    EXPECT_LT(V(taptap, speed_V), 0) << "it did not bounce up off the pushed enemy";
    EXPECT_TRUE(gametest::Sounding(a::kSoundKnocked)) << "no knock sound";
    EXPECT_TRUE(Alive(block)) << "the pushed enemy was hurt";
    // Pushed up at 2.4, less the gravity of the frame it was pushed in.
    EXPECT_LT(V(block, speed_V), -2) << "the pushed enemy did not hop";
    EXPECT_GT(V(block, collisionPause2), 0);
    const double back = V(taptap, x);
    G().Frames(10);
    EXPECT_LT(V(taptap, x), back - 20) << "it does not slide back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12, behind the start: a stacking jumper dropped onto another's head
// rides it. While the carrier hops up the rider keeps to its head, drawn
// behind it; once the carrier falls back the rider leaves it, at the
// enemies' depth, with a jump of its own, and comes down on its head again.
TEST_F(EnemyMeet, AStackingJumperRidesItsCarrierAndJumpsOffAsItFalls) {
    EnterAfresh(a::s12);
    if (HasFatalFailure()) return;
    const std::vector<Val> jumpers = All(a::kStackingJumper);
    ASSERT_EQ(jumpers.size(), 2u) << "stage 12 holds no two stacking jumpers";
    const Val carrier = V(jumpers[0], y) > V(jumpers[1], y) ? jumpers[0] : jumpers[1];
    const Val rider = V(jumpers[0], y) > V(jumpers[1], y) ? jumpers[1] : jumpers[0];
    const double enemiesDepth = ToReal(F().global[g::layer_Enemies]);

    // On its head, riding up with it.
    ASSERT_TRUE(Until([&] { return V(carrier, speed_V) < -1; }, 120)) << "the carrier never hopped" << PlayAt(m_errors);
    ASSERT_GT(V(rider, isTethered), 0) << "the rider is not on the carrier's head";
    const double start = V(rider, y), above = V(carrier, y) - start;
    int rode = 0;
    while (V(carrier, speed_V) <= 0 && rode < 60) {
        EXPECT_EQ(V(rider, onGround), 1);
        EXPECT_EQ(V(rider, depth), V(carrier, depth) + 1);
        EXPECT_NEAR(V(carrier, y) - V(rider, y), above, 10) << "frame " << rode;
        EXPECT_LT(V(rider, bbox_top), V(carrier, bbox_top));
        G().Frames(1);
        ++rode;
    }
    EXPECT_GT(rode, 10) << "it rode for " << rode << " frames";
    EXPECT_LT(V(rider, y), start - 30) << "it did not ride up";

    // The carrier falls: the rider leaves it with a jump.
    ASSERT_TRUE(Until([&] { return V(rider, isJumping) == 1; }, 10)) << "the rider never jumped off";
    EXPECT_EQ(V(rider, depth), enemiesDepth);
    EXPECT_LT(V(rider, speed_V), -3) << "no jump of its own";
    const double off = V(rider, y);
    ASSERT_TRUE(Until([&] { return V(rider, y) < off - 20; }, 30)) << "the rider did not rise off it";
    EXPECT_GT(V(carrier, speed_V), 0);

    // And back down onto the carrier's head.
    ASSERT_TRUE(Until([&] { return V(rider, isTethered) == 0; }, 10)) << "the rider kept its hold";
    ASSERT_TRUE(Until([&] { return V(rider, isTethered) > 0; }, 120)) << "the rider never came back onto the carrier";
    EXPECT_EQ(V(rider, depth), V(carrier, depth) + 1);
    EXPECT_LT(V(rider, y), V(carrier, y));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12, as the room starts: the stacking jumper dropped onto the other's
// head comes down a little off its middle. Each frame on the head, from the
// one it lands in, it moves half the way left to its place there, until
// within two pixels, when it takes the place; it stays there, tethered, on
// the ground.
TEST_F(EnemyMeet, AStackingJumperLandingOffItsCarriersMiddleSettlesOntoItByHalves) {
    // From the room's first frames, as StagePlay's EnterAfresh enters a
    // room from the map, without its first second.
    ASSERT_EQ(EnteredFromTheFirstMap(a::s12), "") << PlayAt(m_errors);
    std::vector<Val> jumpers;
    ASSERT_TRUE(Until([&] {
        jumpers = All(a::kStackingJumper);
        return jumpers.size() == 2;
    }, 30)) << "stage 12 holds no two stacking jumpers";
    const Val carrier = V(jumpers[0], y) > V(jumpers[1], y) ? jumpers[0] : jumpers[1];
    const Val rider = V(jumpers[0], y) > V(jumpers[1], y) ? jumpers[1] : jumpers[0];
    double falling = V(rider, x);  // its x before the frame it lands in
    ASSERT_TRUE(Until([&] {
        if (V(rider, isTethered) > 0) return true;
        falling = V(rider, x);
        return false;
    }, 90)) << "the rider never came down on the carrier";
    // Its place on the head: the carrier's x, one pixel back against its
    // facing (the carrier stands, not hopping).
    const double place = V(carrier, x) - V(rider, object_Direction);
    std::vector<double> steps = {falling, V(rider, x)};
    while (steps.back() != place && steps.size() < 12) {
        G().Frames(1);
        steps.push_back(V(rider, x));
    }
    ASSERT_EQ(steps.back(), place) << "the rider never took its place on the head";
    ASSERT_GE(steps.size(), 4u) << "the rider took its place at once";
    for (size_t k = 1; k + 1 < steps.size(); ++k) {
        EXPECT_DOUBLE_EQ(steps[k] - place, (steps[k - 1] - place) * 0.5) << "step " << k << " is not half the way";
    }
    EXPECT_LE(std::abs(steps[steps.size() - 2] - place), 2) << "it took its place from more than two pixels off";
    G().Frames(5);
    EXPECT_EQ(V(rider, x), place) << "the rider left its place";
    EXPECT_GT(V(rider, isTethered), 0);
    EXPECT_EQ(V(rider, onGround), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12, further on: once a player walks up, the walker that deals no
// damage walks on away from the players and the pushed enemy beyond it runs
// at them; they meet head on. The walker turns round and walks back; the
// pushed enemy is pushed back and up with its sound, hops off the floor,
// lands further back and runs at the players again. Neither is hurt.
TEST_F(EnemyMeet, TheWalkerTurnsAtThePushedEnemyWhichIsPushedBackAndUp) {
    EnterAfresh(a::s12);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool inPlay = Until([&] {
        if (Of(x) > 440) Up(kRight);
        return Of(x) > 440 && All(a::kEnemyNoSplash).size() == 1 && All(a::kPushedEnemy).size() == 1;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(inPlay) << "the walker and the pushed enemy never came into play" << PlayAt(m_errors);
    const Val walker = All(a::kEnemyNoSplash)[0], block = All(a::kPushedEnemy)[0];
    ASSERT_LT(V(walker, x), V(block, x));
    ASSERT_EQ(V(block, collisionPause2), 0) << "they met before the player saw them";
    const double floorY = V(block, y);

    ASSERT_TRUE(Until([&] { return V(walker, speed_H) > 0; }, 60)) << "the walker never walked" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(block, speed_H) < 0; }, 60))
        << "the pushed enemy never ran at the players" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(block, collisionPause2) > 0; }, 120))
        << "the walker never met the pushed enemy; it is at " << V(walker, x) << PlayAt(m_errors);
    const double metX = V(block, x);
    EXPECT_EQ(V(block, collisionPause2), 2 * V(block, collisionPause_Window));
    // Pushed up at 2.4, less the gravity of the frame it was pushed in.
    EXPECT_LT(V(block, speed_V), -2) << "the pushed enemy was not pushed up";
    EXPECT_GT(V(block, speed_H), 0) << "the pushed enemy was not pushed back";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeathStillEnemy)) << "no push sound";
    EXPECT_GT(V(walker, isTurning), 0) << "the walker did not turn";
    EXPECT_GT(V(walker, collisionPause2), 0);

    // The push moves it: up off the floor, back down further on, and then
    // it runs at the players again.
    ASSERT_TRUE(Until([&] { return V(block, y) < floorY - 8; }, 20)) << "the pushed enemy did not hop";
    ASSERT_TRUE(Until([&] { return V(block, onGround) == 1; }, 60)) << "the pushed enemy never landed";
    EXPECT_NEAR(V(block, y), floorY, 1) << "it did not land on the floor";
    EXPECT_GT(V(block, x), metX + 10) << "the push did not carry it back";
    ASSERT_TRUE(Until([&] { return V(block, speed_H) < 0; }, 90)) << "it never ran at the players again";

    ASSERT_EQ(V(walker, object_Direction), -1) << "the walker never turned round";
    const double from = V(walker, x);
    G().Frames(20);
    EXPECT_LT(V(walker, x), from - 10) << "the walker does not walk back";
    EXPECT_TRUE(Alive(walker) && Alive(block));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 22's bonus room, ahead of the start: the looping walker walks left
// towards the players and runs into the minchi standing in its way, which it
// knocks out (gone, a death actor of its kind in its place) without
// stopping. A jump as it comes takes the player over it unhurt.
TEST_F(EnemyMeet, TheLoopingWalkerKnocksOutTheMinchiInItsWay) {
    EnterAfresh(a::s22b2);
    if (HasFatalFailure()) return;
    const std::vector<Val> minchis = All(a::oMinchi);
    const std::vector<Val> walkers = All(a::kLoopingWalker);
    ASSERT_EQ(minchis.size(), 1u) << "the bonus room holds no minchi";
    ASSERT_EQ(walkers.size(), 1u) << "the bonus room holds no looping walker";
    const Val minchi = minchis[0], walker = walkers[0];
    ASSERT_GT(V(walker, x), V(minchi, x));
    EXPECT_LT(V(walker, speed_H), 0) << "the looping walker does not walk towards the players";
    const double floorY = V(walker, y);

    ASSERT_TRUE(Until([&] { return !Alive(minchi); }, 150))
        << "the looping walker never knocked the minchi out; it is at " << V(walker, x) << PlayAt(m_errors);
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oMinchi ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the minchi left no death actor";
    ASSERT_TRUE(Alive(walker));
    EXPECT_EQ(V(walker, hp), 1) << "the looping walker was hurt";
    EXPECT_NEAR(V(walker, y), floorY, 1) << "the looping walker left the floor";
    const double at = V(walker, x);
    G().Frames(10);
    EXPECT_LT(V(walker, x), at - 10) << "the looping walker stopped";

    // Over it, as it comes.
    ASSERT_TRUE(Until([&] { return V(walker, bbox_left) - Of(bbox_right) < 20; }, 150))
        << "the looping walker never came to the player" << PlayAt(m_errors);
    Down(kJump);
    bool hurt = false;
    const bool passed = Until([&] {
        hurt = hurt || Of(invincibility) > 0;
        return V(walker, bbox_right) < Of(bbox_left);
    }, 60);
    Up(kJump);
    EXPECT_TRUE(passed) << "the looping walker never passed under the player";
    EXPECT_FALSE(hurt) << "the jump did not clear it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21's bonus room, ahead of the start: an accessory jumper walks left
// towards the players and comes to the ekkobra standing in its way. It
// strikes, with its screech, and the ekkobra is beaten: gone, a death actor
// of its kind in its place; the jumper walks on unhurt.
TEST_F(EnemyMeet, AnAccessoryJumperStrikesDownTheEkkobraInItsWay) {
    EnterAfresh(a::s21b1);
    if (HasFatalFailure()) return;
    const std::vector<Val> ekkobras = All(a::oEkkobra);
    const std::vector<Val> jumpers = All(a::kAccessoryJumperA);
    ASSERT_EQ(ekkobras.size(), 1u) << "the bonus room holds no ekkobra";
    ASSERT_EQ(jumpers.size(), 1u) << "the bonus room holds no accessory jumper";
    const Val ekkobra = ekkobras[0], jumper = jumpers[0];
    ASSERT_GT(V(jumper, x), V(ekkobra, x));
    EXPECT_EQ(V(jumper, isAttacking), 0);
    EXPECT_LT(V(jumper, speed_H), 0) << "the jumper does not walk towards the players";

    ASSERT_TRUE(Until([&] { return !Alive(ekkobra); }, 90))
        << "the jumper never struck the ekkobra; it is at " << V(jumper, x) << PlayAt(m_errors);
    EXPECT_EQ(V(jumper, isAttacking), 60) << "the jumper did not strike";
    EXPECT_TRUE(gametest::Sounding(a::kSoundScreech)) << "no screech";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oEkkobra ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the ekkobra left no death actor";
    ASSERT_TRUE(Alive(jumper));
    EXPECT_EQ(V(jumper, hp), 1) << "the jumper was hurt";
    const double at = V(jumper, x);
    G().Frames(10);
    EXPECT_LT(V(jumper, x), at - 10) << "the jumper stopped";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same room: under the ekkobra a short floor piece lies in the floor,
// its top flush with the floor's, so that the ekkobra stands on two floors
// at once. Its fall each frame meets both; it lands on the first, is
// stopped there and the pass ends, so it stands on the floor top as on one
// floor, until the jumper comes and beats it.
TEST_F(EnemyMeet, TheEkkobraOnTwoFloorsAtOnceStandsOnTheFirstAtRest) {
    EnterAfresh(a::s21b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oEkkobra)) << "the bonus room holds no ekkobra";
    const Val ekkobra = First(a::oEkkobra);
    const auto under = [&] {
        int floors = 0;
        for (const Val& each : All(a::pSolid)) {
            const double top = V(each, bbox_top);
            if (V(each, bbox_left) <= V(ekkobra, x) && V(each, bbox_right) >= V(ekkobra, x) &&
                top >= V(ekkobra, bbox_bottom) - 1 && top <= V(ekkobra, bbox_bottom) + 2)
                ++floors;
        }
        return floors;
    };
    G().Frames(5);
    ASSERT_EQ(under(), 2) << "the ekkobra does not stand on two floors; its foot is at " << V(ekkobra, bbox_bottom);
    const double y0 = V(ekkobra, y);
    int stood = 0;
    for (; stood < 30; ++stood) {
        SCOPED_TRACE("frame " + std::to_string(stood));
        G().Frames(1);
        if (!Alive(ekkobra)) break;  // the jumper has come
        ASSERT_TRUE(IsTrue(F().Of(ekkobra)[onGround])) << "the ekkobra left the ground" << PlayAt(m_errors);
        EXPECT_LT(V(ekkobra, speed_V), 1) << "the ekkobra is falling on the floors";
        EXPECT_NEAR(V(ekkobra, y), y0, 1) << "the ekkobra sank or rose";
        EXPECT_EQ(under(), 2) << "the ekkobra left the two floors' top";
        if (HasFailure()) break;
    }
    EXPECT_GE(stood, 5) << "the ekkobra stood too briefly to be judged";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's bees hang over the run, each under a movement marker but the
// last; a player walks in below them and stops. The bee under the
// horizontal path marker (4 wide) patrols back and forth along x, the one
// under the vertical path (3 high) bobs up and down along y, the one under
// the orbit marker circles close round where it stood; the unmarked bee
// keeps its place. Further on, the taptap under the size marker (2 by 2)
// walks at twice the pace of the plain taptap behind it.
TEST_F(EnemyMeet, TheMarkersOverTheEnemiesSetHowEachMoves) {
    EnterAfresh(a::s37);
    if (HasFatalFailure()) return;
    std::vector<Val> bees = All(a::oBeevy);
    ASSERT_GE(bees.size(), 4u) << "stage 37 holds no four bees";
    bees.resize(4);
    struct Range {
        double lo = 1e9, hi = -1e9;
        void Add(double v) { lo = std::min(lo, v), hi = std::max(hi, v); }
        double Span() const { return hi - lo; }
        double Mid() const { return (lo + hi) / 2; }
    };
    Range bx[4], by[4];
    auto watch = [&] {
        for (int k = 0; k < 4; ++k) bx[k].Add(V(bees[k], x)), by[k].Add(V(bees[k], y));
    };

    // In below them, and a stop there.
    Down(kRight);
    const bool below = Until([&] { return watch(), Of(x) >= 200; }, 120);
    Up(kRight);
    ASSERT_TRUE(below) << "the player never came below the bees; it is at " << Of(x) << PlayAt(m_errors);
    for (int f = 0; f < 150; ++f) G().Frames(1), watch();

    // The patrol: about 2 x 30 px along x round its place, at one height.
    EXPECT_GT(bx[0].Span(), 50) << "the path-marked bee did not patrol";
    EXPECT_NEAR(bx[0].Mid(), 160, 8);
    EXPECT_EQ(by[0].Span(), 0);
    // The bob: along y only.
    EXPECT_GT(by[1].Span(), 40) << "the vertically marked bee did not bob";
    EXPECT_EQ(bx[1].Span(), 0);
    // The circle: both ways, a few px round its place.
    EXPECT_NEAR(bx[2].Span(), 8, 0.5) << "the orbit-marked bee did not circle";
    EXPECT_NEAR(by[2].Span(), 8, 0.5);
    EXPECT_NEAR(bx[2].Mid(), 304, 0.5);
    EXPECT_NEAR(by[2].Mid(), 448, 0.5);
    // The unmarked bee, still.
    EXPECT_EQ(bx[3].Span(), 0);
    EXPECT_EQ(by[3].Span(), 0);
    for (int32_t marker : {a::kMarkerPathH, a::kMarkerPathV, a::kMarkerOrbitA, a::kMarkerSizeScale}) {
        EXPECT_FALSE(Exists(marker)) << "marker " << marker << " was not taken up";
    }

    // On to the taptaps, until both walk in play.
    std::vector<Val> taptaps;
    double sStart = 0, pStart = 0;
    Down(kRight);
    const bool met = Until([&] {
        if (taptaps.size() < 2) {
            taptaps = All(a::oTaptap);
            if (taptaps.size() == 2 && V(taptaps[0], x) > V(taptaps[1], x)) std::swap(taptaps[0], taptaps[1]);
            if (taptaps.size() == 2) sStart = V(taptaps[0], x), pStart = V(taptaps[1], x);
            return false;
        }
        return V(taptaps[0], x) < sStart && V(taptaps[1], x) < pStart;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(met) << "the taptaps never walked in play (" << taptaps.size() << " met); the player is at " << Of(x)
                     << PlayAt(m_errors);
    const Val scaled = taptaps[0], plain = taptaps[1];
    G().Frames(2);
    const double s0 = V(scaled, x), p0 = V(plain, x);
    G().Frames(20);
    const double sWalked = s0 - V(scaled, x), pWalked = p0 - V(plain, x);
    EXPECT_GT(pWalked, 5) << "the plain taptap did not walk towards the player";
    EXPECT_NEAR(sWalked, 2 * pWalked, 1) << "the scaled taptap walked " << sWalked << ", the plain one " << pWalked;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's bee low over the floor just ahead of the start, under the
// regrowth marker: a jump from the start lands on it and beats it, which
// leaves a death actor of its kind, but the bee itself stays in the stage,
// grown back to one hit point, where a bee without the marker goes.
TEST_F(EnemyMeet, TheBeeUnderTheRegrowthMarkerBeatenByAJumpStaysWithOneHitPoint) {
    // Stage 3 first, whose particle holder stays for the stages after it.
    ASSERT_TRUE(G().Enter(a::s3));
    EnterAfresh(a::s37);
    if (HasFatalFailure()) return;
    Val bee;
    for (const Val& b : All(a::oBeevy)) {
        if (IsTrue(F().Of(b)[regenerates])) bee = b;
    }
    ASSERT_TRUE(Alive(bee)) << "stage 37 holds no bee under the regrowth marker";
    const auto deaths = [&] {
        int n = 0;
        for (const Val& d : All(a::pEnemyDeath)) n += V(d, inheritedObject) == a::oBeevy ? 1 : 0;
        return n;
    };
    ASSERT_EQ(deaths(), 0);
    ASSERT_TRUE(JumpSteeredAt(bee, [&] { return deaths() > 0; }, 300)) << "the jump never beat the bee" << PlayAt(m_errors);
    EXPECT_TRUE(Alive(bee)) << "the beaten bee went";
    EXPECT_EQ(V(bee, hp), 1) << "the beaten bee did not grow back";
    EXPECT_NE(V(bee, destroy), 9999) << "the beaten bee is set to go";
    G().Frames(10);
    EXPECT_TRUE(Alive(bee)) << "the beaten bee went";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Further along stage 37, the markers laid over two more bees and the
// balloon mice. Before the pools, the fifth bee takes every marker over it
// (the buff, regrowth, landing-turn and damage ones, and a short horizontal
// path it patrols); the sixth bobs on its vertical path. Over the first
// pool, each balloon mouse hangs under the balloon its colour marker gave
// it. The first, with the warning sign, patrols; a player walking up to it
// below sees its balloon popped, and the mouse, let go, drops as a walker.
// The patrolling bee beyond pops the second mouse's balloon as it passes,
// away from the player, and that mouse drops too.
TEST_F(EnemyMeet, TheMarkersOverTheBeesAndBalloonMiceDressThemAndTheBalloonsPop) {
    EnterAfresh(a::s37);
    if (HasFatalFailure()) return;
    G().Frames(20);
    // The seventh bee, far on, comes into play as the player comes by.
    std::vector<Val> bees = All(a::oBeevy);
    ASSERT_EQ(bees.size(), 6u) << "stage 37 holds no six bees in play at its start";
    const Val patrol = bees[4], bob = bees[5];
    EXPECT_EQ(V(patrol, multiplayerBuff), 1) << "no buff";
    EXPECT_EQ(V(patrol, regenerates), 1) << "no regrowth";
    EXPECT_EQ(V(patrol, dealsDamage), 1);
    EXPECT_EQ(V(patrol, move_Direction), 1) << "the patrolling bee does not move along x";
    EXPECT_EQ(V(bob, move_Direction), 2) << "the bobbing bee does not move along y";
    for (int32_t marker : {a::kMarkerMultiplayerBuff, a::kMarkerRegenerate, a::kMarkerInvertOnLanding,
                           a::kMarkerDamage, a::kMarkerPattern, a::kMarkerBeware, a::kMarkerTrackB, a::kMarkerTrackD}) {
        EXPECT_FALSE(Exists(marker)) << "marker " << marker << " was not taken up";
    }

    // Past the bees, where both are watched moving, and on to the mice.
    double ax0 = V(patrol, x), ax1 = ax0, by0 = V(bob, y), by1 = by0;
    const double ay = V(patrol, y), bx = V(bob, x);
    std::vector<Val> mice;
    Down(kRight);
    const bool met = Until([&] {
        ax0 = std::min(ax0, V(patrol, x)), ax1 = std::max(ax1, V(patrol, x));
        by0 = std::min(by0, V(bob, y)), by1 = std::max(by1, V(bob, y));
        mice = All(a::kRegionEnemyB);
        return mice.size() == 2 && All(a::oBeevy).size() == 7;
    }, 600);
    ASSERT_TRUE(met) << "the walk never came to the two balloon mice (" << mice.size() << " met); the player is at "
                     << Of(x) << PlayAt(m_errors);
    EXPECT_GT(ax1 - ax0, 10) << "the patrolling bee did not patrol";
    EXPECT_EQ(V(patrol, y), ay);
    EXPECT_GT(by1 - by0, 10) << "the bobbing bee did not bob";
    EXPECT_EQ(V(bob, x), bx);

    const Val warner = V(mice[0], x) < V(mice[1], x) ? mice[0] : mice[1];
    const Val still = V(mice[0], x) < V(mice[1], x) ? mice[1] : mice[0];
    EXPECT_EQ(V(warner, beware), 1);
    EXPECT_NE(V(warner, move_Speed), 0) << "the warning mouse does not patrol";
    EXPECT_EQ(V(still, move_Pattern), 5) << "the pattern marker did not dress the still mouse";
    const Val redBalloon = F().Of(warner)[trackTarget], greenBalloon = F().Of(still)[trackTarget];
    ASSERT_TRUE(Alive(redBalloon)) << "the warning mouse carries no balloon";
    ASSERT_TRUE(Alive(greenBalloon)) << "the still mouse carries no balloon";
    EXPECT_EQ(V(redBalloon, object_index), a::oBalloon);
    EXPECT_EQ(V(redBalloon, regionVariant), 3);
    EXPECT_EQ(V(greenBalloon, regionVariant), 1);
    EXPECT_NEAR(V(redBalloon, y), V(warner, y) - 20, 0.01) << "the red balloon does not hang over its mouse";

    // On below the warning mouse, until its balloon pops; and the bee's pass
    // over the green one.
    double redGap = -1, beeGap = -1, greenGap = -1, warnerX = 0, stillX = 0;
    bees = All(a::oBeevy);
    const Val bee = bees[6];
    const bool popped = Until([&] {
        if (greenGap < 0 && !Alive(greenBalloon)) {
            beeGap = std::abs(V(bee, x) - stillX);
            greenGap = stillX - Of(x);
        } else if (greenGap < 0) {
            stillX = V(still, x);
        }
        if (redGap < 0 && !Alive(redBalloon)) {
            redGap = warnerX - Of(x);
        } else if (redGap < 0) {
            warnerX = V(warner, x);
        }
        return redGap >= 0 && greenGap >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(popped) << "the balloons did not pop (red " << redGap << ", green " << greenGap
                        << "); the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_GT(redGap, 20) << "the red balloon popped over the player";
    EXPECT_LT(redGap, 120) << "the red balloon popped far from the player";
    EXPECT_LT(beeGap, 50) << "the green balloon popped with the bee away";
    EXPECT_GT(greenGap, 60) << "the player came to the green balloon";
    int balloonDeaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) balloonDeaths += V(d, inheritedObject) == a::oBalloon ? 1 : 0;
    EXPECT_GE(balloonDeaths, 1) << "the balloons left no death actors";

    // Each mouse, let go, is a walker where it hung, dropping.
    EXPECT_FALSE(Alive(warner));
    EXPECT_FALSE(Alive(still));
    const std::vector<Val> dropped = All(a::kTrackReplacement);
    ASSERT_EQ(dropped.size(), 2u) << "the mice did not drop";
    G().Frames(20);
    for (const Val& walker : dropped) {
        const double at = V(walker, x);
        EXPECT_TRUE(std::abs(at - warnerX) < 60 || std::abs(at - stillX) < 60)
            << "a walker dropped at " << at << ", the mice hung at " << warnerX << " and " << stillX;
        EXPECT_GT(V(walker, y), 460) << "the walker at " << at << " does not drop";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Behind stage 52's start the looping walker walks on a ledge over the
// floor, clear above the players' heads. It turns at each of the ledge's
// ends, short of walking off, and never leaves the ledge's top: to and fro,
// while the players stand at the start.
TEST_F(EnemyMeet, TheLoopingWalkerTurnsAtTheEndsOfItsLedge) {
    EnterAfresh(a::s52);
    if (HasFatalFailure()) return;
    const std::vector<Val> walkers = All(a::kLoopingWalker);
    ASSERT_EQ(walkers.size(), 1u) << "the stage holds no looping walker";
    const Val walker = walkers[0];
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(walker)[onGround]) && V(walker, speed_H) != 0; }, 120))
        << "the walker never walked on its ledge" << PlayAt(m_errors);
    const double top = V(walker, bbox_bottom);
    EXPECT_NEAR(top, kLedgeTop, 1) << "the walker does not stand on the ledge";
    EXPECT_LT(top, Of(bbox_top)) << "the ledge is not above the players' heads";
    int turns = 0;
    double last = V(walker, speed_H);
    for (int k = 0; k < 400 && turns < 3; ++k) {
        G().Frames(1);
        ASSERT_TRUE(Alive(walker));
        ASSERT_NEAR(V(walker, bbox_bottom), top, 1) << "the walker left the ledge's top at " << V(walker, x);
        const double middle = (V(walker, bbox_left) + V(walker, bbox_right)) / 2;
        EXPECT_GE(middle, kLedgeLeft) << "the walker walked off the ledge's left end";
        EXPECT_LE(middle, kLedgeRight) << "the walker walked off the ledge's right end";
        const double now = V(walker, speed_H);
        if (now != 0 && last != 0 && (now > 0) != (last > 0)) {
            ++turns;
            // Turned by its look ahead for ground, which then rests a while.
            EXPECT_GT(V(walker, cooldown_LedgeChecks), 0) << "the walker turned, but not at a ledge, at " << middle;
        }
        if (now != 0) last = now;
    }
    EXPECT_GE(turns, 3) << "the walker did not pace to and fro on its ledge";
    EXPECT_FALSE(Of(invincibility) > 0) << "the walker reached the players";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's fifth bonus room, the enemy rush: its first hazard lies on the
// floor just ahead of the first kind brought in, the ice walker. The player
// waits at the start; brought in, the walker walks on into the hazard, which
// takes it out of the room: it is gone without a death actor, and the
// room's count of its enemies drops by one on that frame.
TEST_F(EnemyMeet, TheRushsHazardTakesTheIceWalkerOutOfTheRoom) {
    EnterAfresh(a::s25b5);
    if (HasFatalFailure()) return;
    const Val walker = First(a::kIceWalkerB);
    ASSERT_TRUE(Alive(walker)) << "the rush holds no ice walker";
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "the rush holds no hazard with a body";
    const Val hazard = First(a::oHazard_BigSaw);
    ASSERT_EQ(V(hazard, damageEnemies), 2) << "the rush's first hazard does not take enemies out";
    ASSERT_LT(V(walker, bbox_right), V(hazard, bbox_left)) << "the walker does not stand short of the hazard";
    const double start = Of(x);
    double before = 0, after = 0;
    const bool gone = Until([&] {
        before = ToReal(F().global[g::Bonus_Enemies]);
        G().Frames(1);
        after = ToReal(F().global[g::Bonus_Enemies]);
        return !Alive(walker);
    }, 600);
    ASSERT_TRUE(gone) << "the ice walker never came into the hazard" << PlayAt(m_errors);
    EXPECT_EQ(after, before - 1) << "the count of the room's enemies did not drop with the walker";
    for (const Val& d : All(a::pEnemyDeath)) EXPECT_NE(V(d, inheritedObject), a::kIceWalkerB) << "the walker left a death actor";
    EXPECT_TRUE(Alive(hazard)) << "the hazard went with the walker";
    EXPECT_EQ(Of(x), start) << "the player moved";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 18's hazard that hurts enemies with the screech lies on the floor
// behind the players' start, a taptap beyond it against the left wall. As
// the stage starts, the taptap walks toward the players into the hazard,
// which beats it with the screech, heard on the death actor it leaves; the
// player, who stays at the start, is not touched.
TEST_F(EnemyMeet, Stage18sHazardBeatsTheTaptapWithTheScreech) {
    // Entered afresh, and watched from the room's first frame: the taptap
    // comes to the hazard within the first second.
    ASSERT_EQ(EnteredFromTheFirstMap(a::s18), "") << PlayAt(m_errors);
    ASSERT_TRUE(Exists(a::oTaptap) && Exists(a::oHazard_BigSaw)) << "stage 18 holds no taptap or no hazard";
    const Val taptap = First(a::oTaptap), hazard = First(a::oHazard_BigSaw);
    ASSERT_EQ(V(hazard, damageEnemies), 1) << "the hazard does not hurt enemies";
    ASSERT_LT(V(taptap, bbox_right), V(hazard, bbox_left)) << "the taptap does not stand beyond the hazard";
    ASSERT_LT(V(hazard, bbox_right), Of(bbox_left)) << "the hazard is not behind the start";
    bool screech = false;
    const bool beaten = Until([&] {
        screech = gametest::Sounding(a::kSoundScreech);
        return !Alive(taptap);
    }, 600);
    ASSERT_TRUE(beaten) << "the taptap never came into the hazard; it is at " << V(taptap, x) << PlayAt(m_errors);
    Val death;
    for (const Val& d : All(a::pEnemyDeath)) {
        if (V(d, inheritedObject) == a::oTaptap) death = d;
    }
    ASSERT_TRUE(Alive(death)) << "the beaten taptap left no death actor";
    EXPECT_TRUE(screech || gametest::Sounding(a::kSoundScreech)) << "the hazard beat the taptap without the screech";
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][0])) << "the player was hurt at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 40's second bonus room: its harmful pool lies under the whole room,
// hidden in the ground under the dry floor and open between the floor's two
// parts, and the tide carries the locodile on it. The minchi walking up to
// the players on the dry floor is beaten by a jump onto it; its body flies
// up and falls through the floor into the pool, splashing with the body's splash and the
// splash sound, and sinks on in the water's state at the water's slow pace
// until it leaves the view. Past it, a player jumping onto the locodile
// while the tide holds it up lands on it: the locodile, a floating
// platform, is then the player's platform.
TEST_F(EnemyMeet, TheBeatenMinchiFallsIntoTheTidesPoolAndAJumpLandsOnTheLocodile) {
    EnterAfreshOnFoot(a::s40b2);
    if (HasFatalFailure()) return;
    const std::vector<Val> minchis = All(a::oMinchi);
    const std::vector<Val> locodiles = All(a::oLocodile);
    ASSERT_EQ(minchis.size(), 1u) << "the room holds no minchi";
    ASSERT_EQ(locodiles.size(), 1u) << "the room holds no locodile";
    const Val minchi = minchis[0], locodile = locodiles[0];
    const Val pool = First(a::oWater);

    // Up to the minchi, hopping, until a landing on it beats it.
    const bool beaten = HopUntilBeaten(minchi, 600);
    ASSERT_TRUE(beaten) << "the jump never beat the minchi at " << V(minchi, x) << PlayAt(m_errors);
    Val body;
    for (const Val& d : All(a::pEnemyDeath)) {
        if (V(d, inheritedObject) == a::oMinchi) body = d;
    }
    ASSERT_TRUE(Alive(body)) << "the minchi left no body";
    EXPECT_NE(V(body, baseState), 34) << "the body was born in the water";

    // It falls into the pool: the splash, then the water's state.
    bool splashed = false, sounded = false;
    ASSERT_TRUE(Until([&] {
        if (!Alive(body)) return true;
        for (const Val& e : All(a::oEffect)) {
            const Val sprite = F().Of(e)[sprite_index];
            splashed = splashed || Eq(sprite, kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteBodySplashMoving)) ||
                       Eq(sprite, kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteSplashSlow));
        }
        sounded = sounded || gametest::Sounding(a::kSoundSplash);
        return V(body, baseState) == 34;
    }, 120)) << "the body never fell into the pool; it is at " << V(body, y) << ", the pool's top at "
             << V(pool, bbox_top);
    ASSERT_TRUE(Alive(body)) << "the body left the view before it reached the pool";
    EXPECT_GE(V(body, bbox_bottom), V(pool, bbox_top));
    EXPECT_TRUE(splashed) << "the body splashed no splash";
    EXPECT_TRUE(sounded) << "the splash was not heard";
    // In the water it sinks slower than it fell, and goes out of view.
    const double y0 = V(body, y);
    G().Frames(2);
    if (Alive(body)) EXPECT_LT(V(body, y) - y0, 2 * 5) << "it does not sink at the water's pace";
    EXPECT_TRUE(Until([&] { return !Alive(body); }, 300)) << "the body never went";

    // On to the locodile, hopping until a landing puts the player on it.
    Down(kRight);
    bool landed = false;
    Until([&] {
        const bool over = Of(x) > V(locodile, bbox_left) - 24;
        over ? Up(kRight) : Down(kRight);
        if (over && OnGround()) {
            Up(kJump);
            G().Frames(1);
            Down(kJump);
        }
        landed = Eq(F().Of(P())[onMovingPlatform], locodile);
        return landed;
    }, 900);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(landed) << "no landing put the player on the locodile; it is at " << V(locodile, x) << ","
                        << V(locodile, y) << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's second bonus room, ahead of the start: the other accessory
// jumper walks away from the players and comes to the ekkobra, which faces
// the players and so the jumper coming from their side. With the players
// near, the ekkobra strikes, with its attack sound, and the jumper on the
// floor is beaten: gone, a death actor of its kind in its place; the
// ekkobra is unhurt.
TEST_F(EnemyMeet, TheEkkobraStrikesDownTheAccessoryJumperComingAtItsFace) {
    EnterAfresh(a::s37b2);
    if (HasFatalFailure()) return;
    const std::vector<Val> ekkobras = All(a::oEkkobra);
    const std::vector<Val> jumpers = All(a::kAccessoryJumperB);
    ASSERT_EQ(ekkobras.size(), 1u) << "the bonus room holds no ekkobra";
    ASSERT_EQ(jumpers.size(), 1u) << "the bonus room holds no accessory jumper";
    const Val ekkobra = ekkobras[0], jumper = jumpers[0];
    ASSERT_LT(V(jumper, x), V(ekkobra, x));
    EXPECT_EQ(V(ekkobra, object_Direction), -1) << "the ekkobra does not face the players";
    EXPECT_GT(V(jumper, speed_H), 0) << "the jumper does not walk away from the players";

    ASSERT_TRUE(Until([&] { return !Alive(jumper); }, 600))
        << "the ekkobra never struck the jumper; it is at " << V(jumper, x) << ", the ekkobra at " << V(ekkobra, x)
        << PlayAt(m_errors);
    EXPECT_NEAR(V(ekkobra, isAttacking), 60, 2) << "the ekkobra did not strike";
    EXPECT_TRUE(gametest::Sounding(a::kSoundAttackerAttack)) << "no attack sound";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::kAccessoryJumperB ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the jumper left no death actor";
    ASSERT_TRUE(Alive(ekkobra)) << "the ekkobra was beaten";

    // Its strike over, it copies the player near it: a jump sets it jumping,
    // with its jump sound, off the ground on its pose's fifth frame, and an
    // attack sets it striking again.
    ASSERT_TRUE(Until([&] { return V(ekkobra, isAttacking) == 0; }, 90)) << "the strike never ended";
    EXPECT_EQ(V(ekkobra, canBeAttacked_Front), 1) << "it stays closed at the front after its strike";
    Down(kJump);
    const bool copied = Until([&] { return V(ekkobra, isJumping) == 1; }, 60);
    Up(kJump);
    ASSERT_TRUE(copied) << "the ekkobra did not copy the jump" << PlayAt(m_errors);
    EXPECT_TRUE(gametest::Sounding(a::kSoundAttackerJump)) << "no jump sound";
    ASSERT_TRUE(Until([&] { return V(ekkobra, speed_V) < 0; }, 30)) << "the ekkobra never left the ground";
    EXPECT_EQ(V(ekkobra, isJumping), 0);
    ASSERT_TRUE(Until([&] { return OnGround() && IsTrue(F().Of(ekkobra)[onGround]) && V(ekkobra, speed_V) >= 0; }, 150))
        << "the ekkobra never came down";
    Down(kAttack);
    const bool struck = Until([&] { return V(ekkobra, isAttacking) > 0; }, 60);
    Up(kAttack);
    ASSERT_TRUE(struck) << "the ekkobra did not copy the attack" << PlayAt(m_errors);
    EXPECT_TRUE(gametest::Sounding(a::kSoundAttackerAttack)) << "no attack sound";
    EXPECT_EQ(V(ekkobra, canBeAttacked_Front), 0) << "it is open at the front while it strikes";
    EXPECT_EQ(V(ekkobra, canBeAttacked_Back), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's second bonus room: its ekkobra stands on a low slope piece,
// which presses it down (it stands with a speed of 3 and more, on the
// ground) under a platform whose underside lies a pixel over its head.
// Asleep until a player comes near, it wakes, turns to the player and then
// stands there in its pose 3, the look of an ekkobra pressed against a
// ceiling, for as long as it stands so.
TEST_F(EnemyMeet, TheEkkobraPressedDownUnderALowCeilingShowsItsThirdPose) {
    EnterAfresh(a::s12b2);
    if (HasFatalFailure()) return;
    const std::vector<Val> ekkobras = All(a::oEkkobra);
    ASSERT_EQ(ekkobras.size(), 1u) << "the bonus room holds no ekkobra";
    const Val ekkobra = ekkobras[0];
    ASSERT_TRUE(Exists(a::oOneWay_B)) << "no platform hangs over the ekkobra";
    const Val ceiling = First(a::oOneWay_B);
    Down(kRight);
    const bool awake = Until([&] {
        if (Of(x) > V(ekkobra, x) - 80) Up(kRight);
        return V(ekkobra, isSleeping) == 0 && V(ekkobra, object_Direction) == -1 && V(ekkobra, isTurning) == 0 &&
               IsTrue(F().Of(ekkobra)[onGround]);
    }, 400);
    Up(kRight);
    ASSERT_TRUE(awake) << "the ekkobra never woke up and turned to the player" << PlayAt(m_errors);
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        G().Frames(1);
        ASSERT_TRUE(IsTrue(F().Of(ekkobra)[onGround])) << "the ekkobra left the ground" << PlayAt(m_errors);
        EXPECT_GT(V(ekkobra, speed_V), 3) << "the slope piece does not press the ekkobra down";
        EXPECT_NEAR(V(ekkobra, bbox_top), V(ceiling, bbox_bottom) + 1, 1) << "the platform is not just over its head";
        EXPECT_EQ(V(ekkobra, poseVariant), 3);
        EXPECT_EQ(V(ekkobra, sprite_index), a::kSpriteFigure22Pose3) << "the ekkobra is not drawn in its third pose";
        if (HasFailure()) break;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's first bonus room: the hopper on the free path hops along the
// floor away from the player walking in, 3 px a frame, up to the room's
// right end, where it turns round in mid-hop. While it turns and is not yet
// sinking it is drawn in its turning pose, the fifth of its table; its
// facing flips half way through the turn.
TEST_F(EnemyMeet, TheHopperTurningAtTheRoomsEndShowsItsTurningPose) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    constexpr double kTurningPose = 4;
    const double turningSprite = a::kSpriteHopperFirst + kTurningPose;
    Val hopper(-4);
    bool turned = false, shown = false;
    double facingBefore = 0, facingAfter = 0;
    Down(kRight);
    const bool done = Until([&] {
        if (ToReal(hopper) < 0) {
            for (const Val& each : All(a::kHopper)) {
                if (V(each, move_Speed) == 3 && IsTrue(F().Of(each)[isSpawned])) hopper = each;
            }
            if (ToReal(hopper) >= 0) facingBefore = V(hopper, object_Direction);
            return false;
        }
        if (V(hopper, isTurning) > 0) {
            turned = true;
            shown = shown || (V(hopper, poseVariant) == kTurningPose && V(hopper, sprite_index) == turningSprite);
        } else if (turned) {
            facingAfter = V(hopper, object_Direction);
            return true;
        }
        return false;
    }, 600);
    Up(kRight);
    ASSERT_GE(ToReal(hopper), 0) << "the hopper on the free path never came into play" << PlayAt(m_errors);
    ASSERT_TRUE(done) << "the hopper never turned; it is at " << V(hopper, x) << PlayAt(m_errors);
    EXPECT_TRUE(shown) << "the turning hopper was never drawn in its turning pose";
    EXPECT_EQ(facingBefore, 1) << "the hopper did not hop away from the player";
    EXPECT_EQ(facingAfter, -1) << "the turn did not face the hopper round";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's second bonus room: the lava's jumper, in view from the start,
// leaps out of its pool. It counts as falling once it rises slower than
// 2 px a frame, yet a jumper that meets the ground keeps its jumping pose
// all the way up while it rises; only from the top of the leap is it drawn
// falling.
TEST_F(EnemyMeet, TheLavaJumperRisesInItsJumpingPoseUpToTheTopOfItsLeap) {
    EnterAfresh(a::s28b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kChosenJumperA).size(), 1u) << "the room holds no lava jumper";
    const Val jumper = All(a::kChosenJumperA)[0];
    ASSERT_TRUE(IsTrue(F().Of(jumper)[canCollide])) << "the jumper does not meet the ground";
    constexpr double kJumpingPose = 3, kFallingPose = 2, kPoses = 5;
    const double first = a::kSpriteChosenJumperAFirst + V(jumper, regionVariant) * kPoses;
    ASSERT_TRUE(Until([&] { return V(jumper, speed_V) < -2 && !IsTrue(F().Of(jumper)[onGround]); }, 300))
        << "the jumper never leaps" << PlayAt(m_errors);
    int slow = 0;
    for (int n = 0; n < 120 && V(jumper, speed_V) < 0; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n) + " of the rise, speed " + std::to_string(V(jumper, speed_V)));
        if (V(jumper, speed_V) > -2) ++slow;
        EXPECT_EQ(V(jumper, poseVariant), kJumpingPose);
        EXPECT_EQ(V(jumper, sprite_index), first + kJumpingPose) << "the rising jumper is not drawn jumping";
        if (HasFailure()) return;
        G().Frames(1);
    }
    EXPECT_GE(slow, 2) << "the rise never slowed below 2 px a frame";
    ASSERT_GE(V(jumper, speed_V), 0) << "the jumper never came to the top of its leap" << PlayAt(m_errors);
    // The sprite is chosen every second frame.
    G().Frames(2);
    EXPECT_EQ(V(jumper, poseVariant), kFallingPose) << "past the top the jumper is not drawn falling";
    EXPECT_EQ(V(jumper, sprite_index), first + kFallingPose);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 32's second bonus room, ahead of the start: an accessory jumper
// walks left towards the players and comes to the big saw standing in its
// way, which hurts enemies as it hurts the players: the jumper is beaten,
// gone, a death actor of its kind in its place; the saw stays.
TEST_F(EnemyMeet, AnAccessoryJumperWalkingIntoTheBigSawIsBeatenByIt) {
    EnterAfresh(a::s32b2);
    if (HasFatalFailure()) return;
    const std::vector<Val> saws = All(a::oHazard_BigSaw);
    const std::vector<Val> jumpers = All(a::kAccessoryJumperA);
    ASSERT_EQ(saws.size(), 1u) << "the bonus room holds no big saw";
    ASSERT_EQ(jumpers.size(), 1u) << "the bonus room holds no accessory jumper";
    const Val saw = saws[0], jumper = jumpers[0];
    ASSERT_GT(V(jumper, x), V(saw, x) + 20) << "the jumper is at the saw already";
    EXPECT_LT(V(jumper, speed_H), 0) << "the jumper does not walk towards the players";

    ASSERT_TRUE(Until([&] { return !Alive(jumper); }, 300))
        << "the saw never beat the jumper; it is at " << V(jumper, x) << ", the saw at " << V(saw, x)
        << PlayAt(m_errors);
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::kAccessoryJumperA ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the jumper left no death actor";
    EXPECT_TRUE(Alive(saw)) << "the saw went";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's second bonus room: two taptaps walk up to the players, one
// behind the other. A jump onto the first and the bounce after knock it
// away, back the way it came, into the taptap still walking behind it: the
// sliding taptap beats the one that was not knocked, which leaves a death
// actor of its kind, and slides on.
TEST_F(EnemyMeet, AKnockedTaptapBeatsTheTaptapWalkingBehindIt) {
    EnterAfresh(a::s36b2);
    if (HasFatalFailure()) return;
    std::vector<Val> taptaps;
    const bool met = Until([&] {
        taptaps = All(a::oTaptap);
        if (taptaps.size() != 2) return false;
        if (V(taptaps[0], x) > V(taptaps[1], x)) std::swap(taptaps[0], taptaps[1]);
        return true;
    }, 60);
    ASSERT_TRUE(met) << "the taptaps never came in play (" << taptaps.size() << " met); the player is at " << Of(x)
                     << PlayAt(m_errors);
    const Val front = taptaps[0], back = taptaps[1];
    ASSERT_TRUE(Until([&] { return V(front, bbox_left) - Of(bbox_right) < 20; }, 200))
        << "the taptap never came; it is at " << V(front, x) << PlayAt(m_errors);

    Down(kJump);
    const bool stomped = Until([&] { return V(front, isActive) > 0; }, 90);
    Up(kJump);
    ASSERT_TRUE(stomped) << "the jump never landed on the taptap at " << V(front, x) << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(front, isActive) == 9999; }, 90))
        << "the bounce never knocked the taptap away; it is at " << V(front, x) << PlayAt(m_errors);
    EXPECT_EQ(V(back, isActive), 0) << "the taptap behind was knocked too";

    ASSERT_TRUE(Until([&] { return !Alive(back); }, 200))
        << "the knocked taptap never beat the one behind; they are at " << V(front, x) << " and " << V(back, x)
        << PlayAt(m_errors);
    ASSERT_TRUE(Alive(front)) << "the knocked taptap was beaten too";
    EXPECT_EQ(V(front, isActive), 9999) << "the knocked taptap stopped";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oTaptap ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the beaten taptap left no death actor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's second bonus room: a jump onto the front taptap stuns it and
// the player steps back; the one behind walks on past it, harmless to it,
// up to the player, whose jump onto it stuns it too, and the bounce knocks
// it away ahead into the stunned one. The two bounce apart, unhurt, with
// the sound of the knock: the stunned one launched on ahead at the knocked
// one's speed, the knocked one turned back, both hopping; the player jumps
// the one coming back.
TEST_F(EnemyMeet, AKnockedTaptapAndAStunnedOneBounceApart) {
    EnterAfresh(a::s36b2);
    if (HasFatalFailure()) return;
    std::vector<Val> taptaps = All(a::oTaptap);
    ASSERT_EQ(taptaps.size(), 2u) << "the room holds no two taptaps";
    if (V(taptaps[0], x) > V(taptaps[1], x)) std::swap(taptaps[0], taptaps[1]);
    const Val front = taptaps[0], back = taptaps[1];
    ASSERT_TRUE(StunAndStepBack(front)) << "the front taptap was not stunned, or the player not clear of it"
                                        << PlayAt(m_errors);
    // On back to the room's left wall, so that the knock comes there and the
    // one knocked has a stretch to run up to the stunned one and back.
    constexpr int kLeft = 37;
    constexpr double kWallRight = 16;
    Down(kLeft);
    const bool atWall = Until([&] { return Of(bbox_left) < kWallRight + 1; }, 120);
    Up(kLeft);
    ASSERT_TRUE(atWall) << "the walk back never came to the wall" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(back, x) < V(front, x) - 20; }, 200))
        << "the taptap behind never came past the stunned one" << PlayAt(m_errors);
    EXPECT_EQ(V(back, isActive), 0) << "the walk past the stunned taptap stirred the one behind";
    ASSERT_TRUE(Until([&] { return V(back, bbox_left) - Of(bbox_right) < 20; }, 300))
        << "the taptap behind never came up to the player" << PlayAt(m_errors);
    Down(kJump);
    const bool knocked = Until([&] { return V(back, isActive) == 9999; }, 90);
    Up(kJump);
    ASSERT_TRUE(knocked) << "the jumps never knocked the second taptap away" << PlayAt(m_errors);
    ASSERT_GT(V(back, speed_H), 0) << "it was not knocked ahead";
    const double speed = V(back, move_Speed);
    ASSERT_TRUE(Until([&] { return V(front, isActive) == 9999 || !Alive(front); }, 120))
        << "the knocked taptap never met the stunned one" << PlayAt(m_errors);
    ASSERT_TRUE(Alive(front) && Alive(back)) << "a taptap was beaten";
    EXPECT_GT(V(front, speed_H), 0) << "the stunned one was not launched on ahead";
    EXPECT_DOUBLE_EQ(V(front, move_Speed), speed) << "the stunned one was not launched at the knocked one's speed";
    EXPECT_LT(V(back, speed_H), 0) << "the knocked one did not turn back";
    EXPECT_EQ(V(back, object_Direction), -1);
    EXPECT_EQ(V(back, isActive), 9999);
    EXPECT_LT(V(front, speed_V), 0) << "the launched one does not hop";
    EXPECT_LT(V(back, speed_V), 0) << "the one turned back does not hop";
    EXPECT_TRUE(gametest::Sounding(a::kSoundKnocked)) << "no knock sound";
    // The one turned back comes at the player, who jumps it.
    EXPECT_TRUE(JumpsTheTaptapComing(back)) << "the taptap coming back hurt the player" << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 50: the player jumps over the taptap walking up, walks on until
// the pushed enemy beyond comes into play and runs at the player, and runs
// back, jumping the taptap again from behind. The pushed enemy, faster,
// runs into the walking taptap from behind and beats it: gone, a death
// actor of its kind in its place; the pushed enemy is unhurt.
TEST_F(EnemyMeet, ThePushedEnemyBeatsAWalkingTaptapItRunsInto) {
    constexpr int kLeft = 37;
    EnterAfresh(a::s50);
    if (HasFatalFailure()) return;
    Val taptap(-4), pusher(-4);
    ASSERT_EQ(OverTheTaptapAndBack(taptap, pusher), "") << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return Of(bbox_left) - V(taptap, bbox_right) < 20; }, 60)) << PlayAt(m_errors);
    Down(kJump);
    int held = 0;
    const bool over = Until([&] {
        if (++held == 25) Up(kJump);
        return OnGround() && Of(bbox_right) < V(taptap, bbox_left) - 2;
    }, 120);
    Up(kJump);
    ASSERT_TRUE(over && V(taptap, isActive) == 0) << "the jump back did not clear the taptap" << PlayAt(m_errors);
    // Keeping ahead of the taptap, which walks on after the player.
    const bool beaten = Until([&] {
        if (!Alive(taptap)) return true;
        V(taptap, bbox_left) - Of(bbox_right) < 40 ? Down(kLeft) : Up(kLeft);
        return false;
    }, 300);
    Up(kLeft);
    ASSERT_TRUE(beaten) << "the pushed enemy never beat the taptap; they are at " << V(taptap, x) << " and "
                        << V(pusher, x) << PlayAt(m_errors);
    EXPECT_TRUE(Alive(pusher)) << "the pushed enemy was hurt";
    int deaths = 0;
    for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == a::oTaptap ? 1 : 0;
    EXPECT_EQ(deaths, 1) << "the beaten taptap left no death actor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same way back, but the jump comes down on the taptap from behind and
// stuns it, and the player steps on off it. The pushed enemy runs into the
// stunned taptap, which it does not beat but launches away from itself, at
// the player: sliding at 2.35 px a frame, hopping, with the sound of the
// knock. The player jumps it.
TEST_F(EnemyMeet, ThePushedEnemyLaunchesAStunnedTaptapItRunsInto) {
    constexpr int kLeft = 37;
    constexpr double kLaunch = 2.35;
    EnterAfresh(a::s50);
    if (HasFatalFailure()) return;
    Val taptap(-4), pusher(-4);
    ASSERT_EQ(OverTheTaptapAndBack(taptap, pusher), "") << PlayAt(m_errors);
    Down(kJump);
    const bool stunned = Until([&] { return V(taptap, isActive) > 0; }, 90);
    Up(kJump);
    ASSERT_TRUE(stunned) << "the jump never came down on the taptap" << " act " << V(taptap, isActive) << " at " << V(taptap, x) << " alive " << Alive(taptap) << " pusher " << V(pusher, x)<< PlayAt(m_errors);
    Down(kLeft);
    const bool clear = Until([&] { return OnGround() && Of(bbox_right) < V(taptap, bbox_left) - 8; }, 60);
    Up(kLeft);
    ASSERT_TRUE(clear && V(taptap, isActive) < 9999) << "the player did not step off the stunned taptap"
                                                     << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(taptap, isActive) == 9999 || !Alive(taptap); }, 200))
        << "the pushed enemy never ran into the stunned taptap; they are at " << V(taptap, x) << " and "
        << V(pusher, x) << PlayAt(m_errors);
    ASSERT_TRUE(Alive(taptap)) << "the pushed enemy beat the stunned taptap";
    EXPECT_DOUBLE_EQ(V(taptap, move_Speed), kLaunch);
    EXPECT_EQ(V(taptap, object_Direction), -1) << "the taptap was not launched away from the pushed enemy";
    EXPECT_LT(V(taptap, speed_V), 0) << "the launched taptap does not hop";
    EXPECT_TRUE(gametest::Sounding(a::kSoundKnocked)) << "no knock sound";
    EXPECT_TRUE(Alive(pusher)) << "the pushed enemy was hurt";
    const double from = V(taptap, x);
    G().Frames(5);
    EXPECT_LT(V(taptap, x), from - 5) << "the launched taptap does not slide at the player";
    EXPECT_TRUE(JumpsTheTaptapComing(taptap)) << "the launched taptap hurt the player" << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's twister stands over the floor ahead of the start, a rope-bridge
// plank hanging across its foot. The twister bursts the plank as the stage
// starts: the plank and its rope piece are gone and the twister stays. The
// run then walks on up to the twister and through it, where no plank is
// left to stand on.
TEST_F(EnemyMeet, TheTwisterBurstsTheRopeBridgePlankAtItsFoot) {
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oTwister).size(), 1u) << "stage 35 holds no twister";
    const Val twister = First(a::oTwister);
    EXPECT_TRUE(All(a::oOneWay_T_RopeBridge).empty()) << "the plank at the twister's foot stayed";
    EXPECT_TRUE(All(a::kPlankChild).empty()) << "the plank's rope piece stayed";

    Down(kRight);
    const bool past = Until([&] { return Of(bbox_left) > V(twister, bbox_right) + 16; }, 600);
    Up(kRight);
    ASSERT_TRUE(past) << "the walk never came past the twister; the player is at " << Of(x) << PlayAt(m_errors);
    EXPECT_TRUE(Alive(twister)) << "the twister went with the plank";
    EXPECT_TRUE(All(a::oOneWay_T_RopeBridge).empty()) << "a plank came back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's down shooter hangs over the twister, on a one-way block clear
// above the players' heads. A player walking in below it sets it firing:
// its shot falls through the block into the twister, which it meets there
// and where it is beaten by its own hit, gone; the twister stays.
TEST_F(EnemyMeet, TheDownShootersShotFallsIntoTheTwisterAndIsBeatenThere) {
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    const Val twister = First(a::oTwister);
    ASSERT_TRUE(Alive(twister)) << "stage 35 holds no twister";
    // On towards it, until the shooter comes into play.
    Down(kRight);
    const bool inPlay = Until([&] { return All(a::oPShooterDown).size() == 1; }, 400);
    ASSERT_TRUE(inPlay) << "the down shooter never came into play; the player is at " << Of(x) << PlayAt(m_errors);
    const Val shooter = All(a::oPShooterDown)[0];
    EXPECT_LT(V(shooter, bbox_bottom), Of(bbox_top)) << "the shooter hangs in the players' way";
    EXPECT_TRUE(V(shooter, bbox_left) < V(twister, bbox_right) && V(shooter, bbox_right) > V(twister, bbox_left))
        << "the shooter does not hang over the twister";

    // In below it, until it fires.
    // The shots in play: the instances of the shot family.
    auto shots = [&] {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pProjectile)))); k < n; ++k) {
            found.push_back(F().Call(fn::instance_find, Obj(a::pProjectile), k));
        }
        return found;
    };
    const std::vector<Val> before = shots();
    Val shot;
    const bool fired = Until([&] {
        if (Of(x) > V(shooter, x) - 8) Up(kRight);
        for (const Val& s : shots()) {
            bool old = false;
            for (const Val& b : before) old = old || Eq(b, s);
            if (!old) shot = s;
        }
        return Alive(shot);
    }, 600);
    Up(kRight);
    ASSERT_TRUE(fired) << "the shooter never fired; the player is at " << Of(x) << PlayAt(m_errors);
    // It falls into the twister and goes there.
    double lastX = V(shot, x), lastBottom = V(shot, bbox_bottom);
    bool inside = false;
    const bool gone = Until([&] {
        if (!Alive(shot)) return true;
        lastX = V(shot, x), lastBottom = V(shot, bbox_bottom);
        inside = inside || (lastX >= V(twister, bbox_left) && lastX <= V(twister, bbox_right) &&
                            lastBottom >= V(twister, bbox_top));
        return false;
    }, 120);
    ASSERT_TRUE(gone) << "the shot never went; it is at " << lastX << "," << lastBottom << PlayAt(m_errors);
    EXPECT_TRUE(inside) << "the shot went at " << lastX << "," << lastBottom << ", out of the twister ("
                        << V(twister, bbox_left) << ".." << V(twister, bbox_right) << ", top " << V(twister, bbox_top)
                        << ")";
    EXPECT_LT(lastBottom, V(twister, bbox_bottom)) << "the shot reached the twister's foot";
    EXPECT_TRUE(Alive(twister)) << "the twister went with the shot";
    EXPECT_EQ(G().Errors(m_errors), "");
}
