// Stage gadgets met in play by key presses alone: stage 26's decoys, which
// fade and spin when walked through and slow down once left; an anemometer
// target struck by an attack, switching on the trigger it stands on; and
// stage 28's bucket, which the current speeds up while a player rides it;
// stage 10's bridge wheel, which an attack sets laying out its bridge.
// Each test starts its stage afresh, judging by what the player meets: the
// decoys' drawing values and spin, the trigger and its sound, the current's
// speed and the bucket's place over the frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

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
constexpr int kRight = 39, kJump = 32, kAttack = 90;
// Frames any one walk or move may take.
constexpr int kWalkFrames = 600, kMoveFrames = 90;

class Gadgets : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        IO_OnKeyUp(kJump, 0);
        StagePlay::TearDown();
    }
    // The base animation speed the game's speed scale gives.
    double BaseSpeed() { return ToReal(F().global[g::ImageGameSpeedMultiplier]); }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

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
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(target, bbox_left) - 6; }, kWalkFrames)) << Where();
    Up(kRight);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return V(target, collisionPause) > 0; }, kMoveFrames))
        << "the attack never struck the target" << Where();
    Up(kAttack);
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
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= 360; }, kWalkFrames)) << Where();
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(x) >= 392; }, kMoveFrames)) << Where();
    Up(kJumpKey);
    Up(kRight);
    ASSERT_TRUE(Until([&] { return V(P(), state_BUCKET_ID) != -4; }, kMoveFrames))
        << "the jump did not drop into a bucket" << Where();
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

    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(wheel, bbox_left) - 6; }, kWalkFrames)) << Where();
    Up(kRight);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return V(wheel, isActive) == 1; }, kMoveFrames)) << "the attack never set the wheel off"
                                                                            << Where();
    Up(kAttack);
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

}  // namespace
