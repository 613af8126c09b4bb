// Stage gadgets met in play by key presses alone: stage 26's decoys, which
// fade and spin when walked through and slow down once left; an anemometer
// target struck by an attack, switching on the trigger it stands on; and
// stage 28's bucket, which the current speeds up while a player rides it,
// which fades the whirlpool it drifts over and puts the splash it drifts
// through behind the water, whose ride its stop marker stops and which
// comes to rest in the zone that clears the stage's despawn zones; stage
// 35's bucket, which leans to its rider's push in still water, which the
// fountain lifts and whose ride a hop out onto the floor stops; the
// interactions test room's dandelion flower, gone at the end of its
// animation, and its belt, which its speed marker has doubled and which
// carries the helper statue standing on it to its end;
// stage 10's bridge wheel, which an attack sets laying out its bridge;
// stage 46's belts, which carry the rider each its own way; stage 36's
// timed bells and giant bell, rung by an attack; and stage 6's bonus-room
// bell, whose strike a step short of a kept marker gives no hit-stop.
// Each test starts its stage afresh, judging by what the player meets: the
// decoys' drawing values and spin, the trigger and its sound, the current's
// speed and the bucket's place over the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the right arrow walks, Space jumps, Z attacks.
constexpr int kLeft = 37, kRight = 39, kDown = 40, kJump = 32, kAttack = 90;
// Frames any one walk or move may take.
constexpr int kWalkFrames = 600, kMoveFrames = 90;
// The player's base state in a bucket.
constexpr double kInBucket = 5;
// The player's base states in a cannon: held in its seat, launched.
constexpr double kCannonHeld = 7, kCannonLaunched = 8;

class Gadgets : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(kDown, 0);
        StagePlay::TearDown();
    }
    // The base animation speed the game's speed scale gives.
    double BaseSpeed() { return ToReal(F().global[g::ImageGameSpeedMultiplier]); }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
    // The attack button held until the strike shows.
    bool AttackUntil(const std::function<bool()>& struck) {
        Down(kAttack);
        const bool hit = Until(struck, kMoveFrames);
        Up(kAttack);
        return hit;
    }
    // How many of the stage's bonus warps are open.
    int OpenWarps() {
        int open = 0;
        const int warps = int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp))));
        for (int k = 0; k < warps; ++k) {
            open += V(F().Call(fn::instance_find, Obj(a::oBonus_Warp), double(k)), isActive) != 0;
        }
        return open;
    }
    // From stage 28's start, a jump from the run let go of over the bucket
    // on the floor ahead, until the player rides it.
    bool JumpIntoTheBucket() {
        Down(kRight);
        const bool ran = Until([&] { return Of(x) >= 360; }, kWalkFrames);
        Down(kJumpKey);
        const bool over = ran && Until([&] { return Of(x) >= 392; }, kMoveFrames);
        Up(kJumpKey);
        Up(kRight);
        return over && Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames);
    }
    // Along the interactions room's run with the right arrow until done()
    // holds. A down-corker fires its cork at a player coming into its reach,
    // and the cork falls onto the floor under it before it comes back up; a
    // walker short of the cork's fall line while the cork is on its way down
    // or low waits there (the left arrow brakes a walker still moving), and
    // walks on once the cork has risen clear above its head, while the
    // corker catches it and reloads. A partner the tag-team trigger swaps
    // in or leads along changes when the walker comes under the corker, so
    // the walk goes by the cork, not by a time.
    bool WalkTheRunUntil(const std::function<bool()>& done, int frames) {
        const bool reached = Until([&] {
            if (done()) return true;
            bool wait = false;
            for (const Val& corker : All(a::oPCorkerDown)) {
                const Val shot = F().Of(corker)[cork];
                if (V(corker, pause_Action2) != 1 || !IsTrue(F().Call(fn::instance_exists, shot))) continue;
                const bool risen = IsTrue(F().Of(shot)[isActive]) && V(shot, bbox_bottom) < Of(bbox_top) - 16;
                const double gap = V(shot, bbox_left) - Of(bbox_right);
                wait = wait || (!risen && gap > 0 && gap < 64);
            }
            if (wait) {
                Up(kRight);
                Of(speed_H) > 0 ? Down(kLeft) : Up(kLeft);
            } else {
                Up(kLeft);
                Down(kRight);
            }
            return false;
        }, frames);
        Up(kLeft);
        Up(kRight);
        return reached;
    }
    // The anemometer target linked to this trigger, or -4.
    Val TargetOf(const Val& trigger) {
        const Val all = Obj(a::oAnemometer_Targets);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, all))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, all, k);
            if (V(each, target_Object) == V(trigger, id)) return each;
        }
        return Val(-4.0);
    }
};

// The interactions test room's dandelion flower stands on the floor ahead of
// the run beside its stem. It plays its animation through once and goes;
// its stem stays.
TEST_F(Gadgets, TheDandelionFlowerGoesAtTheEndOfItsAnimationAndLeavesItsStem) {
    ASSERT_EQ(EnteredAfresh(a::xTest_Interactions), "");
    ASSERT_TRUE(Exists(a::oDandelion)) << "the room holds no dandelion flower";
    const Val flower = First(a::oDandelion);
    const double frames = ToReal(F().Call(fn::sprite_get_number, F().Of(flower)[sprite_index]));
    ASSERT_GT(frames, 1) << "the flower has no animation";
    double last = 0;
    const bool gone = WalkTheRunUntil([&] {
        if (!IsTrue(F().Call(fn::instance_exists, flower))) return true;
        last = V(flower, image_index);
        return false;
    }, kWalkFrames);
    ASSERT_TRUE(gone) << "the flower never went" << Where();
    EXPECT_GE(last, frames - 1) << "the flower went before its last frame";
    EXPECT_TRUE(Exists(a::oDandelion_Stem)) << "the stem went with the flower";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past the dandelion in the interactions test room a belt lies on the
// floor under a speed marker scaled to twice its size. The marker has
// doubled the belt's speed, its own animation speed kept, and gone. A
// walker let go of on the belt is carried at the doubled speed, and only to
// its end.
TEST_F(Gadgets, ASpeedMarkerDoublesTheBeltItLiesOn) {
    EnterStage(a::xTest_Interactions);
    ASSERT_TRUE(Exists(a::oConveyor)) << "the room holds no belt";
    const Val belt = First(a::oConveyor);
    EXPECT_FALSE(Exists(a::oMovement_SpeedMultiplier)) << "the marker stayed";
    EXPECT_EQ(V(belt, scrollSpeed), 3) << "the marker did not double the belt's speed";
    EXPECT_EQ(V(belt, baseSpeed), 1.5) << "the marker changed the belt's animation speed";
    const bool on = WalkTheRunUntil([&] { return Of(x) >= V(belt, bbox_left) + 8; }, kWalkFrames);
    ASSERT_TRUE(on) << "the walk never came onto the belt" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << "the walk did not die away" << Where();
    ASSERT_LT(Of(x), V(belt, bbox_right) - 12) << "the walk went past the belt" << Where();
    EXPECT_EQ(Of(isConveyor), 3) << "the belt's velocity is not the walker's";
    const double from = Of(x);
    G().Frames(2);
    EXPECT_NEAR(Of(x) - from, 6, 1e-6) << "the belt did not carry the walker at its speed" << Where();
    // The belt meets the walker's box in whole pixels: the centred box of a
    // walker at a fractional x is off the belt once its left edge rounds to
    // the belt's right edge or past it.
    ASSERT_TRUE(Until([&] { return std::round(Of(bbox_left)) >= V(belt, bbox_right); }, kMoveFrames))
        << "the belt never carried the walker off" << Where();
    const double off = Of(x);
    G().Frames(10);
    EXPECT_LT(Of(x) - off, 6) << "the walker was carried on past the belt" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// An empty helper statue stands on the left end of the interactions test
// room's belt. From the room's start the belt carries it to the right at
// the belt's doubled speed, to just past its end, where the statue rests on
// the floor; a walker coming along the run meets it there.
TEST_F(Gadgets, TheBeltCarriesTheStatueOnItToItsEnd) {
    ASSERT_EQ(EnteredAfresh(a::xTest_Interactions), "");
    ASSERT_TRUE(Exists(a::oConveyor)) << "the room holds no belt";
    const Val belt = First(a::oConveyor);
    Val statue(-4.0);
    const Val all = Obj(a::pHelperStatue);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, all))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, all, double(k));
        if (V(each, x) >= V(belt, bbox_left) && V(each, x) <= V(belt, bbox_right) &&
            V(each, bbox_bottom) >= V(belt, bbox_top) - 1) {
            statue = each;
        }
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, statue))) << "no statue stands on the belt";

    // Once down on the belt, the statue moves with it a frame at a time.
    const double start = V(statue, x);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(statue)[onGround]) && V(statue, x) != start; }, 60))
        << "the belt never took the statue";
    for (int n = 0; n < 10; ++n) {
        const double from = V(statue, x);
        G().Frames(1);
        ASSERT_NEAR(V(statue, x) - from, V(belt, scrollSpeed), 1e-6) << "frame " << n << " at " << V(statue, x);
    }

    // Carried off the belt's end, it stays where the belt left it.
    ASSERT_TRUE(Until([&] { return V(statue, bbox_left) > V(belt, bbox_right); }, 120))
        << "the belt never carried the statue off, at " << V(statue, x);
    const double rest = V(statue, x);
    G().Frames(20);
    EXPECT_EQ(V(statue, x), rest) << "the statue went on past the belt";
    EXPECT_LE(V(statue, bbox_right), V(statue, room_width)) << "the statue left the room";

    // A walker along the run comes to the statue where it rests.
    const bool met = WalkTheRunUntil([&] { return Of(bbox_right) >= V(statue, bbox_left); }, 3 * kWalkFrames);
    EXPECT_TRUE(met) << "the walk never came to the statue" << Where();
    EXPECT_EQ(V(statue, x), rest) << "the walker moved the statue";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The two decoys stand on the floor ahead of the run. Walked through, each
// turns into the faded collected look, drawn at the touched transparency,
// and spins fast while the walker crosses it; once the walker has gone its
// spin slows back down to the base speed.
TEST_F(Gadgets, ADecoyWalkedThroughIsDrawnFadedAndSlowsItsSpinOnceLeft) {
    EnterStage(a::s26);
    const int32_t decoys[] = {a::oCloudCoin_Fake, a::oCometshard_Fake};
    for (int32_t decoy : decoys) ASSERT_TRUE(Exists(decoy)) << "the stage lacks a decoy";
    const Val cloud = First(a::oCloudCoin_Fake), shard = First(a::oCometshard_Fake);
    const double base = BaseSpeed();
    for (const Val& decoy : {cloud, shard}) {
        EXPECT_EQ(V(decoy, soundPlayed), 0);
        EXPECT_NEAR(V(decoy, drawAlpha), 1, 1e-6) << "a decoy no one touched is drawn faded";
    }

    // Through both, and on until the walker is clear of the second.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(cloud, soundPlayed) == 1; }, kWalkFrames)) << "the walk never met the cloud decoy"
                                                                              << Where();
    ASSERT_TRUE(Until([&] { return V(shard, soundPlayed) == 1; }, kMoveFrames)) << "the walk never met the shard decoy"
                                                                              << Where();
    double spin = 0;
    ASSERT_TRUE(Until([&] {
        spin = std::max(spin, V(shard, image_speed));
        return Of(bbox_left) > V(shard, bbox_right) + 8;
    }, kMoveFrames)) << Where();
    Up(kRight);
    EXPECT_GT(spin, 2 * base) << "the walker did not spin the decoy";
    for (const Val& decoy : {cloud, shard}) {
        EXPECT_EQ(V(decoy, collected), 1);
        EXPECT_NEAR(V(decoy, image_alpha), 0.3, 1e-6);
        EXPECT_NEAR(V(decoy, drawAlpha), 0.3, 1e-6) << "the touched decoy is not drawn faded";
    }

    // Left alone once the walker is clear of them, both slow down by a
    // twentieth a frame to the base speed.
    ASSERT_TRUE(Until([&] { return V(shard, image_speed) < spin - 0.01; }, kMoveFrames))
        << "the decoy never slowed down: " << V(shard, image_speed) << Where();
    const double leftAt = V(shard, image_speed);
    ASSERT_GT(leftAt, base + 0.5) << "the decoy stopped spinning at once";
    G().Frames(10);
    EXPECT_NEAR(V(shard, image_speed), leftAt - 0.5, 0.051) << "the left decoy does not slow down";
    ASSERT_TRUE(Until([&] { return V(cloud, image_speed) <= base && V(shard, image_speed) <= base; }, 120))
        << "the decoys never slowed to the base speed: " << V(cloud, image_speed) << ", " << V(shard, image_speed);
    G().Frames(20);
    for (const Val& decoy : {cloud, shard}) {
        EXPECT_NEAR(V(decoy, image_speed), base, 0.05);
        EXPECT_NEAR(V(decoy, drawAlpha), 0.3, 1e-6);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's anemometer target stands on the floor ahead of the run, on the
// grabby-hand event it links to. A walker's attack on it sets it spinning,
// and in the batcher's next pass its trigger is switched on, with its sound:
// the hand over it sets off down its path. The spin eases back to the base
// speed and settles on the first frame.
TEST_F(Gadgets, AnAttackOnTheAnemometerTargetSwitchesOnItsTrigger) {
    EnterStage(a::s7);
    ASSERT_TRUE(Exists(a::oAnemometer_Targets)) << "the stage holds no anemometer target";
    const Val target = First(a::oAnemometer_Targets);
    const Val trigger = First(a::oEvent_s7_GrabbyHand_CloudCoin_0);
    const Val hand = First(a::oGrabbyHand);
    ASSERT_TRUE(Exists(a::oEvent_s7_GrabbyHand_CloudCoin_0) && Exists(a::oGrabbyHand));
    ASSERT_EQ(V(target, target_Object), V(trigger, id)) << "the target did not link to the trigger it stands on";
    EXPECT_EQ(V(target, coinType), a::oCloudCoin) << "the target did not take the trigger's coin";
    EXPECT_EQ(V(trigger, isActive), 0);
    const double base = BaseSpeed(), handFrom = V(hand, y);

    // Up to the target and an attack on it.
    ASSERT_TRUE(WalkUpTo(target)) << Where();
    ASSERT_TRUE(AttackUntil([&] { return V(target, collisionPause) > 0; }))
        << "the attack never struck the target" << Where();
    EXPECT_EQ(V(trigger, isActive), 0) << "the trigger came on before the batcher saw the strike";
    EXPECT_EQ(V(target, collisionPause), 36);
    EXPECT_GT(V(target, image_speed), base) << "the strike did not spin the target";
    // The strike's hit pause holds the batcher; its first pass after it
    // finds the target's pause still full and switches the trigger on.
    ASSERT_TRUE(Until([&] { return V(trigger, isActive) == 1; }, 30)) << "the strike did not switch the trigger on";
    EXPECT_EQ(V(target, collisionPause), 35) << "the trigger came on later than the first pass after the strike";
    EXPECT_TRUE(gametest::Sounding(a::kSoundTargetSwitch)) << "the trigger came on without its sound";
    ASSERT_TRUE(Until([&] { return V(hand, y) > handFrom + 20; }, kMoveFrames)) << "the hand did not set off";

    // The spin eases back and settles on the first frame.
    ASSERT_TRUE(Until([&] { return V(target, image_speed) == base; }, kMoveFrames))
        << "the spin never came back to the base speed: " << V(target, image_speed);
    ASSERT_TRUE(Until([&] { return V(target, image_index) == 0; }, 10)) << "the target did not settle";
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's current marker stands by the start. The current holds at its
// first speed while no bucket is ridden; a jump into the bucket that has
// dropped onto the floor ahead starts the ride, and from then the current
// speeds up a fortieth a frame to its top speed, one step past it, and
// stays there, the bucket drifting on it with its rider ever faster.
TEST_F(Gadgets, ARiddenBucketSpeedsTheCurrentUpToItsTop) {
    constexpr double kFirstSpeed = 0.01, kStep = 0.025, kTop = 2.25;
    EnterStage(a::s28);
    ASSERT_TRUE(Exists(a::oBucketSpeed)) << "the stage holds no current marker";
    auto current = [&] { return ToReal(F().global[g::water_Speed_H]); };
    EXPECT_NEAR(current(), kFirstSpeed, 1e-9) << "the current moved with no bucket ridden";

    // A jump from the run, let go of over the bucket, drops into it.
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    const Val bucket = F().Of(P())[state_BUCKET_ID];
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1);
    const double boardedAt = V(bucket, x);

    // The rise, a step a frame, up to one step past the top.
    double last = current();
    int frames = 0;
    while (current() < kTop && frames < 120) {
        G().Frames(1);
        ++frames;
        ASSERT_NEAR(current() - last, kStep, 1e-6) << "the current does not rise a step a frame, at " << current();
        last = current();
    }
    EXPECT_LE(frames, int((kTop - kFirstSpeed) / kStep) + 1) << "the current rose too slowly";
    EXPECT_LT(current(), kTop + kStep);
    G().Frames(10);
    EXPECT_EQ(current(), last) << "the current did not stop at its top";
    EXPECT_GT(V(bucket, x), boardedAt + 80) << "the bucket did not drift on the current";
    EXPECT_NEAR(Of(x), V(bucket, x), 4) << "the rider did not drift with the bucket" << Where();
    EXPECT_EQ(V(P(), isDead), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's bucket, ridden on the current and hopped out of by a jump:
// the rising rider leaves the bucket's states while the ride goes on; on
// the way up it is drawn behind the bucket, falling back towards it in
// front of it, and it lands back in the drifting bucket, behind it again.
TEST_F(Gadgets, AJumpOutOfTheRiddenBucketLandsBackInIt) {
    EnterStage(a::s28);
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    const Val bucket = F().Of(P())[state_BUCKET_ID];
    G().Frames(20);
    EXPECT_GT(Of(depth), V(bucket, depth)) << "the rider is not drawn behind its bucket";

    // Up and out: the ride goes on without a rider.
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(speed_V) < -2.6; }, 10)) << "the jump did not rise" << Where();
    EXPECT_NE(Of(baseState), kInBucket) << "the rising rider stayed in the bucket" << Where();
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1) << "leaving the bucket ended the ride";
    G().Frames(1);
    EXPECT_GT(Of(depth), V(bucket, depth)) << "the player rising out of the bucket is drawn in front of it";
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > 0; }, kMoveFrames)) << Where();
    G().Frames(1);
    EXPECT_LT(Of(depth), V(bucket, depth)) << "the player falling back is drawn behind the bucket" << Where();

    // Back down into the bucket, which has drifted on with the player.
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the player did not land back in the bucket" << Where();
    EXPECT_EQ(V(F().Of(P())[state_BUCKET_ID], id), V(bucket, id));
    G().Frames(2);
    EXPECT_GT(Of(depth), V(bucket, depth)) << "the rider back in is not drawn behind its bucket";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's ride drifts over a whirlpool on the floor short of the stop
// marker. While the ridden bucket is over it the whirlpool fades, never
// below a fifth; once the bucket has drifted past, it comes back.
TEST_F(Gadgets, TheRiddenBucketFadesTheWhirlpoolItDriftsOver) {
    EnterStage(a::s28);
    ASSERT_TRUE(Exists(a::oWhirlpool)) << "the stage holds no whirlpool";
    const Val pool = First(a::oWhirlpool);
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    const Val bucket = F().Of(P())[state_BUCKET_ID];
    ASSERT_LT(V(bucket, bbox_right), V(pool, bbox_left)) << "the ride starts at the whirlpool";
    EXPECT_EQ(V(pool, drawAlpha), 1) << "the whirlpool faded before the ride came";
    double faintest = 1;
    const bool past = Until([&] {
        faintest = std::min(faintest, V(pool, drawAlpha));
        return V(bucket, bbox_left) > V(pool, bbox_right);
    }, 400);
    ASSERT_TRUE(past) << "the ride never drifted past the whirlpool; bucket at " << V(bucket, x) << Where();
    EXPECT_LT(faintest, 0.9) << "the whirlpool did not fade under the bucket";
    EXPECT_GE(faintest, 0.2 - 1e-9) << "the whirlpool faded below its floor";
    EXPECT_TRUE(Until([&] { return V(pool, drawAlpha) >= 1; }, 40)) << "the whirlpool did not come back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's stop marker stands on the floor the ride drifts over. The rider
// who reaches it stops the ride: once, with a push on in its facing, and the
// ride stays stopped while the rider stays in the bucket over the marker.
// The current eases down to its floor, no longer carrying the rider, and the
// bucket coasts on with its rider to rest a little past the marker.
TEST_F(Gadgets, TheStopMarkerStopsTheRideOnceAndTheBucketCoastsToRest) {
    constexpr double kStopped = 2, kPush = 1.45, kCurrentFloor = 1.9575, kStep = 0.025;
    EnterStage(a::s28);
    ASSERT_TRUE(Exists(a::oStopActiveBucket)) << "the stage holds no stop marker";
    const Val stop = First(a::oStopActiveBucket);
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    const Val bucket = F().Of(P())[state_BUCKET_ID];
    ASSERT_LT(V(bucket, bbox_right), V(stop, bbox_left)) << "the ride starts at the marker";
    auto ride = [&] { return ToReal(F().global[g::activeBucket]); };
    auto current = [&] { return ToReal(F().global[g::water_Speed_H]); };

    // Carried on the current up to the marker, where the ride stops.
    ASSERT_TRUE(Until([&] { return ride() != 1 || Of(isDead) != 0; }, 400))
        << "the ride never stopped; bucket at " << V(bucket, x) << Where();
    ASSERT_EQ(ride(), kStopped) << Where();
    EXPECT_TRUE(Overlaps(stop)) << "the ride stopped away from the marker" << Where();
    EXPECT_EQ(Of(isDead), 0) << Where();
    const double stoppedAt = V(bucket, x), top = current();
    double push = Of(accel_Move);
    EXPECT_NEAR(push, kPush * Of(object_Direction), 0.1) << "the stop gave no push on";

    // Coasting to rest: the ride stays stopped, the push is not given again,
    // the current eases down a step a frame, the rider stays aboard.
    double was = V(bucket, x);
    bool rest = false, overMarker = false;
    for (int k = 0; k < 90 && !rest; ++k) {
        G().Frames(1);
        ASSERT_EQ(Of(isDead), 0) << "frame " << k << Where();
        ASSERT_EQ(ride(), kStopped) << "the stopped ride came back on at frame " << k << Where();
        ASSERT_EQ(Of(baseState), kInBucket) << "the rider left the stopped bucket" << Where();
        ASSERT_LE(Of(accel_Move), push + 1e-9) << "the marker pushed the rider again at frame " << k;
        push = Of(accel_Move);
        overMarker = overMarker || Overlaps(stop);
        rest = std::abs(V(bucket, x) - was) < 1e-6 && Of(speed_H) == 0;
        was = V(bucket, x);
    }
    EXPECT_TRUE(rest) << "the stopped bucket never came to rest; at " << V(bucket, x) << Where();
    EXPECT_TRUE(overMarker) << "the rider left the marker at once";
    EXPECT_GT(V(bucket, x), stoppedAt) << "the bucket did not coast on";
    EXPECT_LT(V(bucket, x), stoppedAt + 40) << "the stopped bucket drifted on with the current";
    EXPECT_NEAR(Of(x), V(bucket, x), 2) << "the rider did not come to rest in the bucket" << Where();
    EXPECT_LT(current(), top) << "the current did not ease down";
    EXPECT_GT(current(), kCurrentFloor - kStep - 1e-9) << "the current fell below its floor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 31's cannon lies in its grabby hand's grip under the floor, short
// of the hand's target: dimmed, drawn behind the objects and closed to
// players, so a walker passes over it. An attack on the target sends the
// hand up 50 px; the cannon rides with it, brightening with the trip, and
// when all but there it is drawn in front, white, and takes a player in.
// Walked into, it holds the player, and the hand waits at the top while a
// player is held; jump fires it, and the hand goes back down with the
// cannon dimmed again.
TEST_F(Gadgets, TheGrabbyHandLiftsItsCannonOutOfTheFloorForAWalkerToRide) {
    EnterStage(a::s31);
    ASSERT_TRUE(Exists(a::pCannon) && Exists(a::oEvent_s31_GrabbyHand_Cannon_1));
    const Val cannon = First(a::pCannon), trigger = First(a::oEvent_s31_GrabbyHand_Cannon_1);
    const Val hand = F().Of(trigger)[target_Object];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, hand))) << "the event holds no hand";
    ASSERT_EQ(V(hand, target_Object), V(cannon, id)) << "the hand did not take hold of the cannon";
    EXPECT_EQ(V(hand, target_BaseObject), a::pCannon);
    const Val target = TargetOf(trigger);
    ASSERT_NE(ToReal(target), -4) << "no target is linked to the cannon's event";
    // The grey brightens with the hand's progress, from 80 at its start.
    auto grey = [&] { return ToReal(F().Call(fn::make_colour_hsv, 0, 0, 80 + 200 * V(trigger, progressPercent))); };
    const double white = ToReal(F().Call(fn::make_colour_hsv, 0, 0, 255));
    const double rest = V(cannon, y), dim = V(cannon, image_blend);
    EXPECT_EQ(V(cannon, ignorePlayer), 1);
    EXPECT_LT(std::abs(V(trigger, progressPercent)), 0.05) << "the hand at rest is not at its start";
    EXPECT_EQ(dim, grey()) << "the cannon at rest is not drawn dimmed";
    EXPECT_EQ(V(cannon, depth), ToReal(F().global[g::layer_Objects]) - 50);

    // Over the cannon to the target, and an attack on it.
    ASSERT_TRUE(WalkUpTo(target)) << Where();
    EXPECT_NE(Of(baseState), kCannonHeld) << "the cannon at rest took the walker in";
    ASSERT_TRUE(AttackUntil([&] { return V(trigger, isActive) == 1; }))
        << "the attack did not send the hand" << Where();
    // Back to stand by the cannon while it rises, brightening.
    // The cannon is seen on the first frame it has risen 10 px, whether
    // the walk back is still under way or not.
    bool risen = false;
    double risenBlend = 0, risenGrey = 0, risenIgnores = 0;
    const auto watch = [&] {
        if (risen || V(cannon, y) >= rest - 10) return;
        risen = true;
        risenBlend = V(cannon, image_blend);
        risenGrey = grey();
        risenIgnores = V(cannon, ignorePlayer);
    };
    Down(kLeft);
    ASSERT_TRUE(Until([&] {
        watch();
        return Of(bbox_left) <= V(cannon, bbox_right) + 16;
    }, kMoveFrames)) << Where();
    Up(kLeft);
    ASSERT_TRUE(Until([&] {
        watch();
        return risen;
    }, kMoveFrames)) << "the cannon did not rise";
    EXPECT_GT(risenBlend, dim) << "the rising cannon did not brighten";
    EXPECT_EQ(risenBlend, risenGrey);
    EXPECT_EQ(risenIgnores, 1) << "the cannon opened on its way up";
    ASSERT_TRUE(Until([&] { return V(cannon, ignorePlayer) == 0; }, kMoveFrames)) << "the cannon never opened";
    EXPECT_NEAR(V(cannon, y), rest - 50, 3) << "the cannon opened short of the top";
    EXPECT_EQ(V(cannon, image_blend), white);
    EXPECT_EQ(V(cannon, depth), ToReal(F().global[g::layer_Objects_Front]));
    EXPECT_EQ(V(cannon, x), V(hand, x)) << "the cannon left the hand's grip";

    // Walked into: held, and the hand waits while it holds a player.
    Down(kLeft);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kCannonHeld; }, kMoveFrames))
        << "the open cannon took no player in" << Where();
    Up(kLeft);
    ASSERT_EQ(V(F().Of(P())[state_CANNON_ID], id), V(cannon, id));
    const double top = V(hand, y);
    G().Frames(40);
    EXPECT_EQ(V(hand, y), top) << "the hand moved while the cannon held a player";
    EXPECT_EQ(V(cannon, ignorePlayer), 0);

    // Fired up and to the left, back the way the player came, landing clear
    // of it: the hand goes back down, the cannon closing and dimming.
    Down(kJump);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kCannonLaunched; }, 30)) << "jump did not fire" << Where();
    Up(kJump);
    EXPECT_EQ(V(cannon, fire_Direction_H), -1);
    EXPECT_EQ(V(cannon, fire_Direction_V), -1) << "the cannon is not aimed up and to the left";
    Down(kLeft);
    const bool clear = Until([&] { return OnGround() && Of(bbox_right) < V(cannon, bbox_left) - 16; }, kMoveFrames);
    Up(kLeft);
    ASSERT_TRUE(clear) << "the shot player did not land clear of the cannon" << Where();
    ASSERT_TRUE(Until([&] { return V(cannon, ignorePlayer) == 1; }, kMoveFrames)) << "the cannon stayed open";
    ASSERT_TRUE(Until([&] { return V(hand, y) > top + 20; }, kWalkFrames)) << "the hand did not go back down";
    EXPECT_LT(V(cannon, image_blend), white);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 31b2's targets events: each hand holds a target of its own in its
// grip from the room's start; an attack on the first event's target on the
// floor sends its hand down, and the held target rides with it.
TEST_F(Gadgets, ATargetsHandCarriesTheTargetInItsGrip) {
    EnterStage(a::s31b2);
    const Val trigger = First(a::oEvent_s31b2_GrabbyHand_Targets_1);
    const Val hand = F().Of(trigger)[target_Object];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, hand))) << "the event holds no hand";
    ASSERT_EQ(V(hand, target_BaseObject), a::oAnemometer_Targets) << "the hand holds no target";
    const Val held = F().Of(hand)[target_Object];
    EXPECT_EQ(V(held, object_index), a::oAnemometer_Targets);
    const Val floorTarget = TargetOf(trigger);
    ASSERT_NE(ToReal(floorTarget), -4) << "no target is linked to the event";
    const double from = V(held, y);

    ASSERT_TRUE(WalkUpTo(floorTarget)) << Where();
    ASSERT_TRUE(AttackUntil([&] { return V(trigger, isActive) == 1; }))
        << "the attack did not send the hand" << Where();
    ASSERT_TRUE(Until([&] { return V(held, y) > from + 40; }, kMoveFrames))
        << "the held target did not go with the hand";
    EXPECT_EQ(V(held, y) - V(hand, y), 0) << "the held target left the grip";
    EXPECT_EQ(V(held, x), V(hand, x));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 10's first bridge wheel stands on the floor ahead of the start. A
// walker's attack on it lays out its bridge with the bridge sound: its units
// slide out of the wheel to the right, each ten pixels further than the
// last, and take their arrival pose: the two ends draw their edge piece
// outward, the middle two of the even bridge show the middle plank, and the
// halves face each other. Once all have arrived the wheel is done, and a
// player jumping onto the bridge stands on it.
TEST_F(Gadgets, AnAttackOnTheBridgeWheelLaysOutItsBridge) {
    EnterStage(a::s10);
    ASSERT_TRUE(Exists(a::oBridgeWheel)) << "the stage holds no bridge wheel";
    const Val wheel = First(a::oBridgeWheel);
    const int length = int(V(wheel, bridge_Length));
    ASSERT_EQ(length, 32) << "the wheel did not take its bridge's length";
    EXPECT_EQ(V(wheel, isActive), 0);
    EXPECT_FALSE(Exists(a::oOneWay_T_BridgeWheel)) << "a bridge stood before the wheel was struck";

    ASSERT_TRUE(WalkUpTo(wheel)) << Where();
    ASSERT_TRUE(AttackUntil([&] { return V(wheel, isActive) == 1; }))
        << "the attack never set the wheel off" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kBridgeSound)) << "the bridge came without its sound";
    EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oOneWay_T_BridgeWheel))), length);
    auto unit = [&](int i) { return F().Of(wheel)[bridge_Unit][double(i)]; };
    const double wx = V(wheel, x), far = wx + 10 * length + 5;
    EXPECT_LT(V(unit(length), x), far - 100) << "the far unit did not start at the wheel";

    ASSERT_TRUE(Until([&] { return V(wheel, isActive) == 2; }, 120)) << "the bridge never finished";
    G().Frames(1);
    for (int i = 1; i <= length; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        const Val u = unit(i);
        EXPECT_EQ(V(u, x), wx + 10 * i + 5);
        EXPECT_EQ(V(u, y), V(wheel, bbox_bottom) - 5);
        EXPECT_EQ(V(u, image_index), i == length / 2 || i == length / 2 + 1 ? 2 : 1);
        EXPECT_EQ(V(u, image_xscale), i <= length / 2 ? 1 : -1);
        EXPECT_EQ(V(u, isEdge), i == 1 ? 1 : i == length ? -1 : 0);
        EXPECT_EQ(V(u, drawEdge), i == 1 || i == length ? 1 : 0);
        EXPECT_EQ(V(u, drawOffset_X), V(u, x) - 10 * V(u, isEdge));
        EXPECT_GT(V(u, bbox_right), V(u, bbox_left)) << "the unit has no box to stand on";
    }

    // A jump to the right lands on the bridge, above the floor under it.
    const double top = V(unit(8), bbox_top);
    Down(kRight);
    Down(kJump);
    G().Frames(6);
    Up(kJump);
    ASSERT_TRUE(Until([&] { return Of(x) > V(unit(8), x) && OnGround(); }, kMoveFrames)) << Where();
    Up(kRight);
    G().Frames(10);
    EXPECT_TRUE(OnGround()) << Where();
    EXPECT_NEAR(Of(bbox_bottom), top, 1) << "the player does not stand on the bridge" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46 is played on the Vorido, under water. Its two belts lie on the
// floor ahead of the start: the first carries to the right at 3 a frame, the
// second, mirrored, to the left at 4.25. A rider let go of onto the first
// moves on at its own speed plus the belt's, and stops only past the belt's
// end; held to the right against the second, it is pushed back off it.
TEST_F(Gadgets, TheBeltsCarryTheRiderEachItsOwnWay) {
    EnterStage(a::s46);
    ASSERT_EQ(Of(state_MOUNT_ID), a::oVorido) << "the stage is not ridden on the Vorido";
    const Val right = First(a::oConveyor), left = F().Call(fn::instance_find, Obj(a::oConveyor), 1.0);
    ASSERT_TRUE(Exists(a::oConveyor));
    ASSERT_LT(V(right, x), V(left, bbox_left)) << "the belts are not in the order they are placed";
    ASSERT_LT(V(right, bbox_top), Of(bbox_bottom)) << "the first belt is not where a rider meets it" << Where();

    // Onto the first belt, let go of: carried on at the belt's speed.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(right, bbox_left) - 4; }, kWalkFrames)) << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(isConveyor) != 0; }, 20)) << "the first belt never took the rider" << Where();
    EXPECT_EQ(Of(isConveyor), 3) << "the belt's velocity is not the rider's";
    for (int n = 0; n < 10; ++n) {
        const double from = Of(x);
        G().Frames(1);
        ASSERT_NEAR(Of(x) - from - Of(speed_H), 3, 0.1) << "frame " << n << Where();
    }
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    G().Frames(5);
    EXPECT_GT(Of(bbox_left), V(right, bbox_right) - 8) << "the belt left the rider short of its end" << Where();
    const double stopped = Of(x);
    G().Frames(5);
    EXPECT_EQ(Of(x), stopped) << "the rider goes on past the belt";

    // Held to the right against the second belt: pushed back off it.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(isConveyor) < 0; }, kMoveFrames)) << "the second belt never took the rider"
                                                                         << Where();
    EXPECT_EQ(Of(isConveyor), -4.25);
    double furthest = Of(bbox_right);
    for (int n = 0; n < 40; ++n) {
        G().Frames(1);
        furthest = std::max(furthest, Of(bbox_right));
    }
    Up(kRight);
    EXPECT_LT(furthest, V(left, bbox_left) + 12) << "the rider made headway against the belt";
    EXPECT_LT(Of(bbox_right), V(left, bbox_left) + 6) << "the belt did not push the rider back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's timed bells hang side by side on the floor ahead of the start.
// An attack on the first rings it, lit for 18 frames; walked on, the attack
// rings the second while the first is lit, and the pair chimes and stays
// lit for good. The next step opens one of the stage's bonus warps, which
// the ring left shut.
TEST_F(Gadgets, AnAttackRingsTheTimedBellsAsAPairThatOpensABonusWarp) {
    EnterStage(a::s36);
    Val bells[2];
    int found = 0;
    const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBell))));
    for (int k = 0; k < n && found < 2; ++k) {
        const Val bell = F().Call(fn::instance_find, Obj(a::oBell), double(k));
        if (V(bell, isTimed) == 18) bells[found++] = bell;
    }
    ASSERT_EQ(found, 2) << "the stage holds no timed pair";
    const Val first = bells[0], second = bells[1];
    ASSERT_LT(V(first, bbox_top), Of(bbox_bottom)) << "the timed bells are out of a walker's reach";
    ASSERT_EQ(OpenWarps(), 0) << "a bonus warp was open before the bells";

    ASSERT_TRUE(WalkUpTo(first)) << Where();
    ASSERT_TRUE(AttackUntil([&] { return V(first, isActive) == 1; })) << "the attack never rang the bell" << Where();
    EXPECT_EQ(V(first, activeTimer), 18);
    EXPECT_EQ(V(first, coinCount), 0) << "a timed bell paid out";
    EXPECT_EQ(V(second, isActive), 0) << "the attack rang both at once";
    EXPECT_EQ(V(first, stayActive), 0) << "a lone timed bell stays lit";

    // On into the second while the first is lit.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return V(second, isActive) == 1; }, 17)) << "the second bell was not rung in time"
                                                                     << Where();
    Up(kRight);
    EXPECT_GT(V(first, activeTimer), 0);
    EXPECT_EQ(V(first, stayActive), 1);
    EXPECT_EQ(V(second, stayActive), 1);
    EXPECT_TRUE(gametest::Sounding(a::kSoundLockedDefeat)) << "the pair did not chime";
    EXPECT_TRUE(Until([&] { return OpenWarps() == 1; }, 10)) << "the pair did not open a bonus warp";
    // Past the first bell's time both stay lit.
    G().Frames(30);
    for (const Val& bell : {first, second}) {
        EXPECT_EQ(V(bell, isActive), 1);
        EXPECT_EQ(V(bell, stayActive), 2);
        EXPECT_EQ(V(bell, sprite_index), a::kSpriteBellLit);
    }
    EXPECT_EQ(OpenWarps(), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's four sequence bells hang in a row on the floor between the
// start and the timed pair. Struck out of order (the second first), a bell
// rings but stays unlit; struck in order, each lights while the one before
// it is lit, with a chime that rises along the row, and the last locks the
// whole row lit with the locked chime, which opens a bonus warp. None pays.
TEST_F(Gadgets, TheSequenceBellsStruckInOrderLockLitAndOpenABonusWarp) {
    EnterStage(a::s36);
    std::vector<Val> row(4, Val(-4.0));
    const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBell))));
    for (int k = 0; k < n; ++k) {
        const Val bell = F().Call(fn::instance_find, Obj(a::oBell), double(k));
        const int place = int(V(bell, sequenceValue));
        if (V(bell, sequenceMax) == 4 && place >= 1 && place <= 4) row[size_t(place - 1)] = bell;
    }
    for (const Val& bell : row) {
        ASSERT_NE(ToReal(bell), -4) << "the stage lacks a bell of the four-bell sequence";
        ASSERT_LT(V(bell, bbox_top), Of(bbox_bottom)) << "a sequence bell is out of a walker's reach";
    }
    ASSERT_EQ(OpenWarps(), 0);
    // Up to the bell from whichever side, and an attack that rings it.
    auto strike = [&](const Val& bell) {
        return WalkUpTo(bell) && AttackUntil([&] { return V(bell, image_index) >= 1; });
    };

    ASSERT_TRUE(strike(row[1])) << "the attack never rang the second bell" << Where();
    EXPECT_EQ(V(row[1], isActive), 0) << "a bell struck out of order lit";
    G().Frames(20);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(strike(row[size_t(i)])) << "the attack never rang the bell" << Where();
        EXPECT_EQ(V(row[size_t(i)], isActive), 1) << "the bell struck in order did not light";
        EXPECT_EQ(V(row[size_t(i)], coinCount), 0) << "a sequence bell paid out";
        // The first lights silently, the middle ones chime, the last locks
        // (the chime before it may still sound).
        if (i < 3) EXPECT_EQ(gametest::Sounding(a::kSoundLockedHp3), i > 0) << "the chime along the row";
        EXPECT_EQ(gametest::Sounding(a::kSoundLockedDefeat), i == 3) << "the locked chime";
        if (i < 3) EXPECT_EQ(V(row[size_t(i)], stayActive), 0) << "the row locked before its last bell";
        G().Frames(20);
    }
    for (const Val& bell : row) {
        EXPECT_EQ(V(bell, isActive), 1);
        EXPECT_EQ(V(bell, stayActive), 2) << "the row did not stay locked";
        EXPECT_EQ(V(bell, sprite_index), a::kSpriteBellLit);
    }
    EXPECT_EQ(OpenWarps(), 1) << "the locked row did not open a bonus warp";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's giant bell stands on the floor past its timed bells. An attack
// on it switches it to its struck look with its sound and marks the room to
// be warped into; it shakes for 29 frames, then its overlay fades in over
// 100, and at full opacity the screen transition takes the player back to
// the stage's start.
TEST_F(Gadgets, AnAttackOnTheGiantBellFadesTheStageOutAndStartsItAgain) {
    EnterStage(a::s36);
    ASSERT_TRUE(Exists(a::oGiantBell)) << "the stage holds no giant bell";
    const Val bell = First(a::oGiantBell);
    ASSERT_LT(V(bell, bbox_top), Of(bbox_bottom)) << "the giant bell is out of a walker's reach";
    EXPECT_EQ(V(bell, drawAlpha), 0);
    const double startX = Of(x);

    ASSERT_TRUE(WalkUpTo(bell)) << Where();
    ASSERT_TRUE(AttackUntil([&] { return V(bell, isActive) == 1; })) << "the attack never struck the bell" << Where();
    EXPECT_EQ(V(bell, sprite_index), a::kSpriteGiantBellStruck);
    EXPECT_TRUE(gametest::Sounding(a::kSoundGiantBell)) << "the bell was struck without its sound";
    EXPECT_EQ(ToReal(F().global[g::roomWarp]), 1);
    EXPECT_LE(ToReal(F().global[g::player_Checkpoint]), 0) << "the checkpoint was kept";

    // The shake, then the fade from the first hundredth up to full.
    ASSERT_TRUE(Until([&] { return V(bell, drawAlpha) > 0; }, 45)) << "the fade did not start after the shake";
    EXPECT_NEAR(V(bell, drawAlpha), 0.01, 1e-9);
    EXPECT_EQ(V(bell, isActive), 1);
    G().Frames(50);
    EXPECT_NEAR(V(bell, drawAlpha), 0.51, 1e-6) << "the overlay does not fade in a hundredth a frame";
    ASSERT_TRUE(Until([&] { return V(bell, isActive) == 2; }, 51)) << "the fade never started the transition";
    EXPECT_EQ(V(bell, drawAlpha), 1);

    // The transition warps back into the stage: the player at its start,
    // the bell waiting again.
    // The warp passes through the empty room, which holds no player.
    ASSERT_TRUE(Until([&] { return G().Room() == a::s36 && Exists(a::kPlayerOne) && Of(x) == startX; }, 60))
        << "the transition did not start the stage again";
    EXPECT_EQ(V(First(a::oGiantBell), isActive), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's ride drifts through a waterfall's splash on the floor short of
// the whirlpool. The splash stands in front of the water until the ridden
// bucket comes into it, and from then behind the water.
TEST_F(Gadgets, TheRiddenBucketPutsTheSplashItDriftsThroughBehindTheWater) {
    constexpr double kBehindTheWater = 10;
    EnterStage(a::s28);
    ASSERT_TRUE(Exists(a::oWaterfall_Splash)) << "the stage holds no splash";
    // The placed splash, in front; the copy it makes of itself behind
    // the water draws it.
    Val splash = First(a::oWaterfall_Splash);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWaterfall_Splash)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oWaterfall_Splash), k);
        if (IsTrue(F().Of(each)[isFront])) splash = each;
    }
    const double front = ToReal(F().global[g::layer_Water_Front]);
    const double behind = ToReal(F().global[g::layer_Water]) + kBehindTheWater;
    EXPECT_EQ(V(splash, depth), front) << "the splash does not stand in front of the water";
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    const Val bucket = F().Of(P())[state_BUCKET_ID];
    ASSERT_LT(V(bucket, bbox_right), V(splash, bbox_left)) << "the ride starts in the splash";
    const bool near = Until([&] { return V(bucket, bbox_right) >= V(splash, bbox_left) - 3; }, 400);
    ASSERT_TRUE(near) << "the ride never came to the splash; bucket at " << V(bucket, x) << Where();
    EXPECT_EQ(V(splash, depth), front) << "the splash went behind the water before the bucket came";
    bool went = false;
    const bool past = Until([&] {
        went = went || (V(splash, depth) == behind && V(bucket, bbox_right) >= V(splash, bbox_left));
        return V(bucket, bbox_left) > V(splash, bbox_right);
    }, 200);
    ASSERT_TRUE(past) << "the ride never drifted past the splash" << Where();
    EXPECT_TRUE(went) << "the bucket in the splash left it in front of the water";
    G().Frames(5);
    EXPECT_EQ(V(splash, depth), behind) << "the splash came back in front of the water";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bucket stands on the floor short of the waterfall, in the
// stage's still water: its sail is furled away. The rider who pushes it
// right leans it over to its full lean that way (frame 2) and holds it
// there; let go, it rocks back upright; pushed left it leans the other way
// (frames 4 to 6). Ridden on to the right, it comes onto the fountain,
// which takes it and lifts it with its rider.
TEST_F(Gadgets, InStillWaterTheRiddenBucketLeansToItsPushAndTheFountainLiftsIt) {
    // As from the map, where the current of an earlier ride is forgotten.
    ASSERT_TRUE(G().Enter(a::w1)) << Where();
    G().Frames(5);
    EnterAfresh(a::s35);
    ASSERT_EQ(ToReal(F().global[g::water_Speed_H]), 0) << "the stage's water is not still";
    ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
    ASSERT_TRUE(Exists(a::oWaterFountain)) << "the stage holds no fountain";
    const Val bucket = First(a::oBucket), fountain = First(a::oWaterFountain);
    auto frame = [&] { return V(bucket, image_index); };
    auto back = [&] { return V(F().Of(bucket)[backImage], image_index); };

    Down(kRight);
    const bool ran = Until([&] { return Of(x) >= V(bucket, x) - 40; }, kWalkFrames);
    Down(kJumpKey);
    const bool over = ran && Until([&] { return Of(x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kJumpKey);
    Up(kRight);
    ASSERT_TRUE(over && Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the jump did not drop into the bucket" << Where();
    G().Frames(20);
    EXPECT_EQ(V(F().Of(bucket)[sailImage], image_alpha), 0) << "the sail shows on still water";
    EXPECT_EQ(frame(), 0) << "the bucket at rest leans";

    // Pushed right: up to the full lean, held there while the push goes on.
    Down(kRight);
    double most = 0;
    bool steady = true;
    for (int k = 0; k < 30; ++k) {
        G().Frames(1);
        steady = steady && frame() >= most - 1e-9 && frame() <= 2 + 1e-9;
        most = std::max(most, frame());
        ASSERT_EQ(back(), frame()) << "the back does not lean with the bucket";
    }
    EXPECT_TRUE(steady) << "the lean did not climb steadily to its full lean";
    EXPECT_GE(frame(), 2 - 1e-9) << "the push right did not lean the bucket fully" << Where();
    Up(kRight);
    EXPECT_TRUE(Until([&] { return frame() == 0; }, 30)) << "let go, the bucket did not rock back upright";

    // Pushed left: the other lean.
    Down(kLeft);
    bool otherWay = false;
    for (int k = 0; k < 30; ++k) {
        G().Frames(1);
        otherWay = otherWay || (frame() >= 4 && frame() <= 6 + 1e-9 && frame() > 4);
        ASSERT_TRUE(frame() == 0 || frame() >= 4) << "the push left leaned the bucket right, frame " << frame();
    }
    Up(kLeft);
    EXPECT_TRUE(otherWay) << "the push left did not lean the bucket the other way" << Where();
    ASSERT_EQ(Of(baseState), kInBucket) << "the rider left the bucket" << Where();

    // On to the fountain.
    Down(kRight);
    const bool onto = Until([&] { return V(bucket, inFountain) == V(fountain, id); }, kWalkFrames);
    const double floor = V(bucket, y);
    const bool lifted = onto && Until([&] { return V(bucket, y) < floor - 4; }, kMoveFrames);
    Up(kRight);
    ASSERT_TRUE(onto) << "the fountain never took the bucket; bucket at " << V(bucket, x) << Where();
    EXPECT_TRUE(lifted) << "the fountain did not lift the bucket" << Where();
    EXPECT_EQ(V(P(), isDead), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's stopped ride coasts on past the stop marker into the zone on
// the floor beside it, which clears every despawn zone of the stage at once,
// itself among them, the rider staying aboard.
TEST_F(Gadgets, TheStoppedRideComingToRestClearsTheStagesDespawnZones) {
    EnterStage(a::s28);
    ASSERT_TRUE(Exists(a::oStopActiveBucket)) << "the stage holds no stop marker";
    const Val stop = First(a::oStopActiveBucket);
    auto zones = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::oForcedDespawn)))); };
    Val clearing(-4.0);
    for (int k = 0; k < zones(); ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oForcedDespawn), k);
        if (V(each, bbox_left) >= V(stop, bbox_right) && V(each, bbox_bottom) >= V(stop, bbox_bottom)) clearing = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, clearing))) << "no despawn zone stands beside the stop marker";
    const int placed = zones();
    ASSERT_GT(placed, 1) << "the stage holds no other despawn zone";
    ASSERT_TRUE(JumpIntoTheBucket()) << "the jump did not drop into a bucket" << Where();
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::activeBucket]) == 2 || Of(isDead) != 0; }, 400))
        << "the ride never stopped" << Where();
    EXPECT_EQ(zones(), placed) << "the zones went before the ride came to them";
    const bool cleared = Until([&] { return zones() == 0 || Of(isDead) != 0; }, 120);
    EXPECT_TRUE(cleared) << "the ride at rest left " << zones() << " zones; player at " << Of(x) << Where();
    EXPECT_EQ(Of(isDead), 0) << Where();
    EXPECT_EQ(Of(baseState), kInBucket) << "the rider left the bucket" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bucket boarded in still water, and hopped out of by a jump
// back onto the floor beside it: the landing on the floor stops the ride,
// the player keeps the bucket it left named, and it is drawn on the
// players' layer again.
TEST_F(Gadgets, APlayerHoppedOutOfTheBucketOntoTheFloorStopsTheRide) {
    constexpr double kStopped = 2;
    ASSERT_TRUE(G().Enter(a::w1)) << Where();
    G().Frames(5);
    EnterAfresh(a::s35);
    ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
    const Val bucket = First(a::oBucket);
    Down(kRight);
    const bool ran = Until([&] { return Of(x) >= V(bucket, x) - 40; }, kWalkFrames);
    Down(kJumpKey);
    const bool over = ran && Until([&] { return Of(x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kJumpKey);
    Up(kRight);
    ASSERT_TRUE(over && Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the jump did not drop into the bucket" << Where();
    G().Frames(20);

    Down(kLeft);
    Down(kJumpKey);
    const bool out = Until([&] { return Of(baseState) != kInBucket && Of(speed_V) < 0; }, 10);
    Up(kJumpKey);
    const bool down = out && Until([&] { return OnGround() && Of(bbox_right) < V(bucket, bbox_left); }, kMoveFrames * 2);
    Up(kLeft);
    ASSERT_TRUE(down) << "the hop never came down on the floor beside the bucket" << Where();
    G().Frames(10);
    EXPECT_NE(Of(baseState), kInBucket) << Where();
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), kStopped) << "the landing on the floor did not stop the ride";
    EXPECT_EQ(Of(state_BUCKET_ID), V(bucket, id)) << "the player forgot the bucket it left";
    EXPECT_EQ(Of(depth), ToReal(F().global[g::layer_Player])) << "the player on the floor is not drawn on its layer";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace


// Stage 6's first bonus room: a bell on the floor ahead of the start, with a
// size marker laid over its far side. No enemy is there to take the marker,
// and the player has not met it yet: it is kept. An attack run into the bell
// rings it a step short of the marker: the strike's next step lies over the
// kept marker, and the strike gives no hit-stop.
TEST_F(Gadgets, ABellStruckAStepShortOfAKeptMarkerGivesNoHitStop) {
    EnterStage(a::s6b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBell)) << "the room holds no bell";
    ASSERT_TRUE(Exists(a::kMarkerSizeScale)) << "no marker lies over the bell";
    const Val bell = First(a::oBell), marker = First(a::kMarkerSizeScale);
    const double markerLeft = V(marker, bbox_left);
    ASSERT_GT(markerLeft, V(bell, bbox_left)) << "the marker does not lie on the bell's far side";

    // From the room's left edge, so that the run meets the bell at the same
    // place every time: either character's run strikes it within a step of
    // the marker. The attack starts with the box's front 16 px short of the
    // bell: there both the duck's and the turtle's strikes land more than a
    // pixel short of the marker with their next step well over it (at 20 px
    // the turtle's next step reached past it by a fraction of a pixel only,
    // too little for the game's meeting test to see it).
    Down(kLeft);
    double last = Of(x);
    int still = 0;
    const bool edge = Until([&] {
        still = Of(x) == last ? still + 1 : 0;
        last = Of(x);
        return still >= 5;
    }, kWalkFrames);
    Up(kLeft);
    ASSERT_TRUE(edge) << "the walk left never came to a stop" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && OnGround(); }, kMoveFrames)) << Where();
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(bell, bbox_left) - 16; }, kWalkFrames);
    ASSERT_TRUE(near) << "the walk never came up to the bell" << Where();
    Down(kAttack);
    double step = 0;
    const bool struck = Until([&] {
        if (V(bell, collisionPause) > 0) return true;
        step = Of(speed_H);
        return false;
    }, kMoveFrames);
    const double pause = Of(pause_Impact), front = Of(bbox_right);
    const bool kept = IsTrue(F().Call(fn::instance_exists, marker));
    Up(kAttack);
    Up(kRight);
    ASSERT_TRUE(struck) << "the attack never struck the bell" << Where();
    EXPECT_EQ(Of(baseState), 1) << "the bell was met without an attack";
    // The marker still lies there, short of the attack's front and a step
    // from it at the attack's speed.
    EXPECT_TRUE(kept) << "the marker was taken before the strike";
    EXPECT_LT(front, markerLeft) << "the attack ran into the marker before the bell" << Where();
    EXPECT_GE(front + step, markerLeft) << "the strike's next step falls short of the marker" << Where();
    EXPECT_EQ(pause, 0) << "the strike over the marker gave a hit-stop";
    G().Frames(10);
    EXPECT_EQ(G().Errors(m_errors), "");
}
