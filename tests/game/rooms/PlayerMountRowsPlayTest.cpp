// The rider's rarer rows on Ziv and in the bucket, played by key presses:
// Ziv's tongue shot just before the rider sits in stage 38's cannon, the
// speed of the tongue's pull kept longer with the input held its way, Ziv
// walked into stage 47's crate, a swim stroke in stage 47's bonus pool, a
// crouch in stage 35's bucket, the pull far ahead of the camera, which
// brings the camera on after the rider, stage 24's harmless walker
// knocking the rider back, the rider shot into stage 38's saw, and a
// dismount just into stage 3's player stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kRight = 39, kDown = 40, kJump = 32, kAttack = 90;
constexpr int kWalkFrames = 600, kMoveFrames = 120;
// Base states: seated in a cannon, in a bucket, swimming.
constexpr double kInCannon = 7, kInBucket = 5, kSwimming = 34;
// The launch out of a cannon.
constexpr double kLaunched = 8;

class MountRows : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kDown}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    // Stage 16 on foot: the Hue statue lets a Ziv out, which the player
    // jumps onto and rides.
    void RideTheZiv() {
        EnterAfreshOnFoot(a::s16);
        if (HasFatalFailure()) return;
        ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    }
    // The cannon the player sits in, or -4.
    Val Seat() { return Of(baseState) == kInCannon ? Val(F().Of(P())[state_CANNON_ID]) : Val(-4.0); }
    // On from where the rider stands into the next cannon to the right.
    bool WalkIntoACannon() {
        Down(kRight);
        const bool in = Until([&] { return ToReal(Seat()) >= 0; }, kWalkFrames);
        Up(kRight);
        return in;
    }
    // Jump tapped in the seat until the cannon has fired, then on to the
    // landing.
    bool FireAndLand() {
        for (int i = 0; i < kWalkFrames && Of(baseState) == kInCannon; ++i) {
            (i % 2) ? Down(kJump) : Up(kJump);
            G().Frames(1);
        }
        Up(kJump);
        return Until([&] { return OnGround() && Of(baseState) != kLaunched; }, kWalkFrames);
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// The Ziv from stage 16's statue ridden into stage 38: walking right into
// the manual cannon by the start, the rider shoots the tongue a step short
// of it. Seated in the cannon with the tongue still out, the rider has the
// tongue taken back at once: it is gone and no longer tracked.
TEST_F(MountRows, ZivsTongueOutAsTheRiderSitsInTheCannonIsGoneAtOnce) {
    RideTheZiv();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s38);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    ASSERT_TRUE(Exists(a::pCannon)) << "the stage holds no cannon";
    const Val cannon = First(a::pCannon);
    Down(kRight);
    bool shot = false;
    const bool seated = Until([&] {
        if (!shot && V(cannon, bbox_left) - Of(bbox_right) < 12) {
            Down(kAttack);
            shot = true;
        }
        return Of(baseState) == kInCannon;
    }, kWalkFrames);
    Up(kRight);
    Up(kAttack);
    ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
    ASSERT_TRUE(Exists(a::oHueTongue)) << "the tongue was not out as the rider sat down" << Where();
    G().Frames(2);
    EXPECT_FALSE(Exists(a::oHueTongue)) << "the tongue stayed out in the cannon";
    EXPECT_EQ(Of(tracker_HueTongue), -4) << "the rider still tracks a tongue";
    EXPECT_EQ(Of(baseState), kInCannon) << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, ridden on Ziv: the tongue shot at the flower ahead with the
// right arrow held pulls the rider to it and leaves it the pull's attack
// speed. While the arrow stays held that speed fades by half a percent a
// frame; let go, by three percent.
TEST_F(MountRows, ThePullsSpeedFadesSlowerWhileTheInputHoldsItsWay) {
    EnterAfresh(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    Down(kRight);
    G().Frames(2);
    Press(kAttack);
    const bool pulled = Until([&] { return !Exists(a::oHueTongue) && Of(accel_Attack) > 1; }, kMoveFrames);
    ASSERT_TRUE(pulled) << "the tongue's pull left no attack speed" << Where();
    // On the ground the speed fades by a further two percent a frame.
    const auto ground = [&] { return IsTrue(F().Of(P())[onGround]) ? 0.98 : 1.0; };
    double before = Of(accel_Attack);
    G().Frames(1);
    EXPECT_NEAR(Of(accel_Attack) / before, 0.995 * ground(), 1e-9) << "held its way, the speed faded otherwise" << Where();
    Up(kRight);
    G().Frames(1);
    before = Of(accel_Attack);
    G().Frames(1);
    EXPECT_NEAR(Of(accel_Attack) / before, 0.97 * ground(), 1e-9)
        << "let go, the speed faded otherwise" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, ridden on Ziv: the right arrow held walks it into the crate on
// the floor ahead. There the push pose takes the walk: the rider stands
// against the crate, its walk let go, and goes no further while the arrow
// stays held.
TEST_F(MountRows, ZivWalkedIntoTheCrateStandsPushingAgainstIt) {
    EnterAfresh(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    ASSERT_TRUE(Exists(a::pCrate)) << "the stage holds no crate";
    const Val crate = First(a::pCrate);
    ASSERT_GT(V(crate, x), Of(x)) << "the crate is not ahead";
    Down(kRight);
    const bool pushing = Until([&] { return Of(substate_PUSHING) != 0; }, kWalkFrames);
    ASSERT_TRUE(pushing) << "the walk never came to push" << Where();
    const double at = Of(x);
    G().Frames(20);
    Up(kRight);
    EXPECT_NE(Of(substate_PUSHING), 0) << "the push ended with the arrow held" << Where();
    EXPECT_NEAR(Of(x), at, 0.5) << "the rider went on into the crate" << Where();
    EXPECT_LE(Of(bbox_right), V(crate, bbox_left) + 1) << "the rider is inside the crate";
    EXPECT_EQ(Of(accel_Move), 0) << "the walk was not let go";
    EXPECT_TRUE(Exists(a::pCrate) && IsTrue(F().Call(fn::instance_exists, crate))) << "the walk broke the crate";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47's bonus room, ridden on Ziv: the pool on the floor past the
// flowers is walked into, and Ziv swims. Jump there is a weak stroke, a
// fifth of the jump on land, and raises no puff of dust.
TEST_F(MountRows, ZivsJumpInTheBonusRoomsPoolIsAWeakStroke) {
    EnterAfresh(a::s47b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the room is not ridden on Ziv";
    ASSERT_TRUE(Exists(a::oWater)) << "the room holds no pool";
    Down(kRight);
    const bool in = Until([&] { return Of(baseState) == kSwimming; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(in) << "the walk never took Ziv into the pool" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_V) == 0 && Of(speed_H) == 0 && TakesInput(); }, kMoveFrames)) << Where();
    const int puffs = int(All(a::oEffect).size());
    Down(kJump);
    const bool up = Until([&] { return Of(speed_V) < 0; }, 4);
    const double stroke = Of(speed_V);
    Up(kJump);
    ASSERT_TRUE(up) << "jump made no stroke" << Where();
    EXPECT_NEAR(stroke, -2.8 * 0.2, 1e-9) << "the stroke is not a fifth of a jump" << Where();
    EXPECT_EQ(Of(baseState), kSwimming) << Where();
    EXPECT_EQ(int(All(a::oEffect).size()), puffs) << "the stroke raised dust";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 35's bucket, jumped into on foot: the down arrow held there crouches
// the rider in it (the crouching pose and box) and the rider stays seated;
// let go, the rider sits up again, still in the bucket.
TEST_F(MountRows, TheDownArrowCrouchesTheRiderInTheBucket) {
    constexpr double kCrouchPose = 13;
    EnterAfreshOnFoot(a::s35);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
    const Val bucket = First(a::oBucket);
    Down(kRight);
    const bool ran = Until([&] { return Of(x) >= V(bucket, x) - 40; }, kWalkFrames);
    Down(kJump);
    const bool over = ran && Until([&] { return Of(x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(over && Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the jump did not drop into the bucket" << Where();
    G().Frames(30);
    ASSERT_NE(Of(object_Sprite), kCrouchPose) << Where();
    Down(kDown);
    G().Frames(10);
    EXPECT_EQ(Of(object_Sprite), kCrouchPose) << "the rider did not crouch" << Where();
    EXPECT_EQ(Of(object_Hitbox), kCrouchPose) << "the rider's box did not crouch" << Where();
    EXPECT_EQ(Of(baseState), kInBucket) << "the crouch took the rider out of the bucket" << Where();
    Up(kDown);
    G().Frames(10);
    EXPECT_NE(Of(object_Sprite), kCrouchPose) << "the rider stayed crouched" << Where();
    EXPECT_EQ(Of(baseState), kInBucket) << Where();
    EXPECT_EQ(Of(state_BUCKET_ID), V(bucket, id)) << "the rider left the bucket" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, ridden on Ziv: a short walk towards the flower ahead, a rest,
// and the tongue shot at it. Some walks leave the rider so placed that the
// latch's first pull takes it more than 20 pixels ahead of the camera's
// focus; then the pull brings the focus on after it by 10 pixels in its
// next frame. (The walk is tried a frame longer each time until it does.)
TEST_F(MountRows, ThePullFarAheadOfTheCameraBringsTheCameraOnByTenPixels) {
    bool seen = false;
    double jump = 0, lockAhead = 0;
    for (int walk = 6; walk <= 20 && !seen; ++walk) {
        EnterAfresh(a::s47);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
        Down(kRight);
        G().Frames(walk);
        Up(kRight);
        G().Frames(40);
        const Val camera = First(a::oCamera);
        Press(kAttack);
        double lock = 0, cameraX = 0;
        bool latched = false;
        for (int n = 0; n < 60 && !seen; ++n) {
            G().Frames(1);
            const bool now = IsTrue(F().Of(P())[substate_ATTACK]);
            if (latched && now && lock > 20) {
                seen = true;
                jump = V(camera, x) - cameraX;
                lockAhead = lock;
            }
            latched = now;
            lock = std::abs(V(camera, cX_Lock));
            cameraX = V(camera, x);
        }
    }
    ASSERT_TRUE(seen) << "no walk left the latched rider over 20 pixels ahead of the camera" << Where();
    EXPECT_NEAR(jump, 10, 1e-6) << "the camera, " << lockAhead << " px behind, was not brought on by 10" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Ziv from stage 16's statue ridden into stage 24: the harmless walker
// behind the start walks up to the rider standing still and into it. The
// touch knocks the rider back without a hit: still on Ziv and unhurt, it
// turns to the walker and is pushed away from it in the knocked-back pose,
// slowing frame by frame, and after the knock's fifteen frames it is back in
// the neutral state, where it stops.
TEST_F(MountRows, StageTwentyFoursWalkerKnocksTheZivRiderBackWithoutAHit) {
    constexpr double kKnockedBack = 16, kKnockedPose = 21;
    RideTheZiv();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s24);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    ASSERT_TRUE(Exists(a::kEnemyNoSplash)) << "the stage holds no harmless walker";
    const Val walker = First(a::kEnemyNoSplash);
    ASSERT_LT(V(walker, x), Of(x)) << "the walker is not behind the rider";
    ASSERT_TRUE(Until([&] { return Of(state) == kKnockedBack; }, kWalkFrames)) << "the walker never knocked" << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the rider did not turn to the walker";
    double last = Of(x), speed = Of(speed_H);
    int frames = 0;
    bool away = true, slowing = true, posed = true;
    while (Of(state) == kKnockedBack && frames < 30) {
        G().Frames(1);
        ++frames;
        if (Of(state) != kKnockedBack) break;
        away = away && Of(x) > last;
        slowing = slowing && Of(speed_H) < speed;
        posed = posed && Of(object_Sprite) == kKnockedPose;
        last = Of(x);
        speed = Of(speed_H);
    }
    EXPECT_EQ(frames, 15) << "the knock did not last its fifteen frames" << Where();
    EXPECT_TRUE(away) << "the rider was not pushed away from the walker";
    EXPECT_TRUE(slowing) << "the push did not slow";
    EXPECT_TRUE(posed) << "the rider was not in the knocked-back pose";
    EXPECT_EQ(Of(state), 0) << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the knock took the rider off Ziv" << Where();
    EXPECT_FALSE(Exists(a::oPlayer_Damage) || IsTrue(F().Of(P())[isDying])) << "the touch hurt the rider";
    const double stop = Of(x);
    G().Frames(10);
    EXPECT_NEAR(Of(x), stop, 0.5) << "the rider went on after the knock" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Ridden on into stage 38, the Ziv rider takes the manual cannon and the
// spinning one, and sits in the sweeping cannon, which rises with it. Jump
// held once its aim has come round to up and right hurries its shot, fired
// from high in the rise, and the launch carries the rider into the saw hung
// by its mouth. Ziv takes the hit, which comes while the rider is still in
// the launch: the rider is off Ziv and unhurt, neutral in its grace time,
// and keeps the launch's aim, reach and the distance flown.
TEST_F(MountRows, ARiderShotIntoTheSawLosesZivAndKeepsTheLaunchsAimAndReach) {
    RideTheZiv();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s38);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    for (int leg = 0; leg < 2; ++leg) {
        ASSERT_TRUE(WalkIntoACannon()) << "the walk never came into cannon " << leg << Where();
        ASSERT_TRUE(FireAndLand()) << "the shot of cannon " << leg << " never landed" << Where();
    }
    ASSERT_TRUE(WalkIntoACannon()) << "the walk never came into the sweeping cannon" << Where();
    const Val cannon = Seat();
    ASSERT_EQ(V(cannon, object_index), a::oCannon_Auto_Locked) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << Where();
    const bool aimed = Until([&] { return V(cannon, angle_Current) == 315; }, kWalkFrames);
    ASSERT_TRUE(aimed) << "the sweep never came round to up and right" << Where();
    Down(kJump);
    const bool launched = Until([&] { return Of(baseState) == kLaunched; }, 30);
    Up(kJump);
    ASSERT_TRUE(launched) << "the cannon never fired" << Where();
    const double reach = Of(fire_Distance_Max);
    ASSERT_GT(reach, 0);
    // The frame the launch meets the saw: still launched as it comes.
    double flown = 0;
    const bool off = Until([&] {
        if (Of(state_MOUNT_ID) == a::kZiv && Of(baseState) == kLaunched) flown = Of(fire_Distance);
        return Of(state_MOUNT_ID) != a::kZiv || Of(baseState) != kLaunched;
    }, 30);
    ASSERT_TRUE(off) << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), -4) << "the launch never met the saw" << Where();
    ASSERT_GT(flown, 0) << "the saw was met before the launch" << Where();
    EXPECT_LT(flown, reach) << "the saw was met after the launch" << Where();
    // The absorbed hit leaves every player neutral, in its grace time.
    EXPECT_EQ(Of(state), 0) << Where();
    EXPECT_GT(Of(invincibility), 0) << "no grace time after the hit";
    EXPECT_FALSE(Exists(a::oPlayer_Damage) || IsTrue(F().Of(P())[isDying])) << "the hit landed on the rider";
    // The launch's aim and reach are kept through the dismount.
    EXPECT_EQ(Of(fire_Distance_Max), reach);
    EXPECT_GE(Of(fire_Distance), flown);
    EXPECT_LT(Of(fire_Distance), reach);
    EXPECT_EQ(Of(fire_Direction_H), 1);
    EXPECT_EQ(Of(fire_Direction_V), -1) << "the aim was not kept";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Ziv from stage 16's statue taken on to stage 3 and ridden right at
// the player stop across its floor, turned back just before it: the skid
// carries the rider on, facing away, a pixel or two into the stop, which
// holds back only a rider that faces it. Turned to face the stop, the rider
// stays in it. The dismount there puts the player down on foot facing the
// stop, its box just into it: it is stepped back two pixels, away from the
// stop, and stands clear of it.
TEST_F(MountRows, ADismountJustShortOfTheWallStepsThePlayerBackOutOfIt) {
    constexpr int kLeft = 37, kPiggyback = 88;
    // How far short of the stop the turn begins, and the frames Left is
    // held for it: the skid that follows ends 1 to 2 px into the stop.
    constexpr double kTurnShort = 9;
    constexpr int kTurnFrames = 8;
    constexpr double kStepBack = 2;
    RideTheZiv();
    if (HasFatalFailure()) return;
    EnterAfresh(a::s3);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the Ziv did not come along" << Where();
    ASSERT_TRUE(Exists(a::oStopPlayer)) << "the stage holds no player stop";
    const double wall = V(First(a::oStopPlayer), bbox_left);
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= wall - kTurnShort; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near) << "the ride never came up to the stop" << Where();
    Down(kLeft);
    G().Frames(kTurnFrames);
    Up(kLeft);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(object_Direction), -1) << "the rider did not turn in the skid" << Where();
    Down(kRight);
    G().Frames(1);
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0 && Of(isTurning) == 0; }, kMoveFrames)) << Where();
    ASSERT_EQ(Of(object_Direction), 1) << "the rider does not face the stop" << Where();
    ASSERT_GT(Of(bbox_right), wall + 0.5) << "the skid did not carry the rider into the stop" << Where();
    ASSERT_LT(Of(bbox_right), wall + kStepBack) << "the skid went too far into the stop" << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << Where();
    const double before = Of(x);
    Down(kPiggyback);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, 5);
    Up(kPiggyback);
    ASSERT_TRUE(off) << "the dismount did not come" << Where();
    EXPECT_NEAR(Of(x), before - kStepBack, 1e-6) << "the player was not stepped back from the stop" << Where();
    EXPECT_LE(Of(bbox_right), wall) << "the player stands in the stop" << Where();
    EXPECT_EQ(Of(object_Direction), 1) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
