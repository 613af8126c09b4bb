// A chaos game started from the title's chaos card and played in stages
// that hold the gadgets the chaos modifiers act on: a bucket whose back and
// sail hide with it while the "hide the objects" modifier is active, a
// cannon whose back image shakes with it while the jiggle modifier is, and
// a cannon whose shot, fired while the players swim in the air, flies at
// its full speed and ends straight in the swim. The modifiers come as the
// game rolls them: the case plays on, the pause menu's chaos page set to
// change them every second, until the one it needs has come.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// The hide-the-objects and jiggle modifiers.
constexpr double kHideObjects = 91;
constexpr double kJiggle = 86;
// The chaos page's most modifiers at once and fastest changes (one a second).
constexpr double kCapacity = 5;
constexpr double kFrequency = 9;
// How long a case plays for its modifier: about 3 % of the modifiers rolled
// are each one, so 200 changes miss it in fewer than one game in 400.
constexpr int kModifierFrames = 200 * 60;

class ChaosHudRows : public ChaosPlay {
protected:
    bool Active(double id) {
        for (double slot : Slots()) {
            if (slot == id) return true;
        }
        return false;
    }
    // A new chaos game from the title's chaos card onto the first map, then
    // the stage (the game's own room change), with the chaos page set to
    // many modifiers changing fast (unless paged is false: the options are
    // then left as they are, to be set later).
    void IntoAChaosStage(int32_t stage, bool paged = true) {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
        ASSERT_EQ(Global(g::mode_Chaos), 1) << "the chaos card did not turn chaos mode on";
        ASSERT_TRUE(IntoStage(stage, kRoomChangeFrames)) << "the stage did not take input" << Where();
        ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage has no chaos HUD";
        if (paged) ASSERT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
    }
    // Frames until the modifier is active (true) or not (false), at most limit.
    bool UntilModifier(double id, bool active, int limit) {
        return Until([&] { return Active(id) == active; }, limit);
    }
};

// Stage 7's bucket: shown with its back and sail while the modifier that
// hides the objects is not active; all three hidden within a few frames of
// its coming, and shown again once it has gone.
TEST_F(ChaosHudRows, AStagesBucketHidesWithItsBackAndSailWhileTheObjectsAreHidden) {
    IntoAChaosStage(a::s7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBucket));
    const Val bucket = First(a::oBucket);
    const Val back = F().Of(bucket)[backImage];
    const Val sail = F().Of(bucket)[sailImage];
    auto shown = [&] {
        return std::vector<double>{V(bucket, chaos_VISIBILITY), V(back, visible), V(sail, visible)};
    };
    const std::vector<double> all(3, 1), none(3, 0);
    ASSERT_TRUE(UntilModifier(kHideObjects, false, kModifierFrames)) << Where();
    G().Frames(10);
    EXPECT_EQ(shown(), all) << Where();
    ASSERT_TRUE(UntilModifier(kHideObjects, true, kModifierFrames)) << "the modifier never came" << Where();
    EXPECT_TRUE(Until([&] { return shown() == none; }, 10)) << "the bucket stayed shown" << Where();
    ASSERT_TRUE(UntilModifier(kHideObjects, false, int(kCapacity + 1) * 60)) << Where();
    EXPECT_TRUE(Until([&] { return shown() == all; }, 10)) << "the bucket stayed hidden" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24b1's cannon: while the jiggle modifier is active its back image
// shakes with it (the same offsets, frame by frame, and not always none);
// once the modifier has gone both are still again.
TEST_F(ChaosHudRows, AStagesCannonShakesWithItsBackImageWhileTheJiggleIsActive) {
    IntoAChaosStage(a::s24b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pCannon));
    const Val cannon = First(a::pCannon);
    const Val back = F().Of(cannon)[backImage];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, back))) << "the cannon has no back image";
    auto offsets = [&](const Val& who) { return std::vector<double>{V(who, chaos_JIGGLING_X), V(who, chaos_JIGGLING_Y)}; };
    const std::vector<double> still(2, 0);
    ASSERT_TRUE(UntilModifier(kJiggle, true, kModifierFrames)) << "the modifier never came" << Where();
    int shaken = 0;
    for (int n = 0; n < 40 && Active(kJiggle); ++n) {
        G().Frames(1);
        EXPECT_EQ(offsets(back), offsets(cannon)) << "frame " << n << Where();
        if (offsets(cannon) != still) ++shaken;
    }
    EXPECT_GT(shaken, 10) << "the cannon did not shake";
    ASSERT_TRUE(UntilModifier(kJiggle, false, int(kCapacity + 1) * 60)) << Where();
    G().Frames(2);
    EXPECT_EQ(offsets(cannon), still);
    EXPECT_EQ(offsets(back), still);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's manual cannon by the start, walked into before the chaos page
// is set: held in its seat, the player waits there whatever the modifiers
// do until the one that swims in the air comes, and fires the cannon with
// jump. The shot flies its whole range launched, at the full speed of a shot
// in the air (4.5 a frame up, not the half-speed flight of a shot under
// water), and in the frame the flight ends the player swims in the air at
// once: never for a frame in the fall that ends a flight without it.
TEST_F(ChaosHudRows, UnderTheAirSwimTheCannonsShotFliesAtFullSpeedAndEndsStraightInASwim) {
    constexpr double kAirSwim = 78;
    constexpr double kHeld = 7, kLaunched = 8, kSwimming = 34;
    constexpr double kShotSpeed = 4.5;
    constexpr int kWalkFrames = 300, kFlightFrames = 120;
    IntoAChaosStage(a::s38, false);
    if (HasFatalFailure()) return;
    const Val p = First(a::kPlayerOne);
    const auto of = [&](const kwl::VarAt& name) { return V(p, name); };
    IO_OnKeyDown(kRight, 0, false);
    const bool seated = Until([&] { return of(baseState) == kHeld; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(seated) << "the walk never came into the cannon by the start" << Where();
    ASSERT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
    ASSERT_TRUE(Until([&] { return Newest() == kAirSwim; }, kModifierFrames)) << "the modifier never came" << Where();
    ASSERT_EQ(of(baseState), kHeld) << "the cannon let the player go" << Where();

    IO_OnKeyDown(kJump, 0, false);
    const bool fired = Until([&] { return of(baseState) == kLaunched; }, 10);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(fired) << "jump did not fire the cannon" << Where();
    double lastY = of(y);
    int flown = 0;
    const bool ended = Until([&] {
        if (of(baseState) != kLaunched) return true;
        EXPECT_EQ(of(state), kLaunched) << "frame " << flown << " of the flight" << Where();
        if (flown > 0) EXPECT_NEAR(lastY - of(y), kShotSpeed, 0.05) << "frame " << flown << " of the flight" << Where();
        lastY = of(y);
        ++flown;
        return HasFailure();
    }, kFlightFrames);
    ASSERT_TRUE(ended) << "the flight never ended" << Where();
    ASSERT_FALSE(HasFailure());
    EXPECT_GE(of(fire_Distance), of(fire_Distance_Max)) << "the flight ended short of its range";
    EXPECT_FALSE(IsTrue(F().Of(p)[onGround])) << "the flight ended on the ground" << Where();
    EXPECT_EQ(of(state), kSwimming) << "the flight did not end straight in the swim" << Where();
    EXPECT_TRUE(Active(kAirSwim)) << "the modifier went during the flight" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first stage with both characters, two players switched on from the
// pause menu, both at the stage's end. Once the bonus magnet comes the
// second walks back left towards the stage's bonus warps, the first staying
// where it is: a warp comes into the second's reach (320 to the side) while
// the first is still out of it, and is pulled towards the second, right and
// down, before the first is brought after its partner. The magnet follows
// the player further left, whichever that is.
TEST_F(ChaosHudRows, TheBonusMagnetPullsTheWarpsTowardsTheSecondPlayerFurtherLeft) {
    constexpr int kSecondLeft = 65;
    constexpr double kBonusMagnet = 41;
    constexpr double kReach = 320;
    constexpr int kJoinFrames = 2400, kMagnetFrames = 300;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheChaosCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
    ASSERT_TRUE(IntoStage(a::s1, kRoomChangeFrames)) << "the stage did not take input" << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool joined = UntilOffClimbables([&] { return !IsTrue(F().global[g::player_isDead][1]); }, kJoinFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(joined) << "the walk never brought the turtle in" << Where();
    ASSERT_TRUE(Until([&] { return gametest::KeyPlay::TakesInput(); }, kRestFrames)) << Where();
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    ASSERT_TRUE(UntilModifier(kBonusMagnet, true, kModifierFrames)) << "the modifier never came" << Where();
    ASSERT_TRUE(IsTrue(F().Of(two)[isPlayer]));
    const double firstAt = V(one, x);
    const int count = int(ToReal(F().Call(fn::instance_number, Obj(a::kBonusWarp))));
    ASSERT_GT(count, 0);
    std::vector<Val> warps;
    std::vector<double> xs, ys;
    for (int k = 0; k < count; ++k) {
        warps.push_back(F().Call(fn::instance_find, Obj(a::kBonusWarp), double(k)));
        xs.push_back(V(warps.back(), x));
        ys.push_back(V(warps.back(), y));
    }
    bool pulled = false;
    IO_OnKeyDown(kSecondLeft, 0, false);
    for (int n = 0; n < kMagnetFrames && Active(kBonusMagnet) && V(one, x) == firstAt && !pulled; ++n) {
        G().Frames(1);
        for (int k = 0; k < count; ++k) {
            const double nowX = V(warps[k], x), nowY = V(warps[k], y);
            const bool secondsAlone = std::abs(nowX - V(two, x)) < kReach && std::abs(nowX - firstAt) >= kReach;
            if (secondsAlone && nowX > xs[k] && nowY > ys[k] && V(two, x) > nowX) pulled = true;
            xs[k] = nowX;
            ys[k] = nowY;
        }
    }
    IO_OnKeyUp(kSecondLeft, 0);
    EXPECT_TRUE(pulled) << "no warp was pulled towards the second player alone" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
