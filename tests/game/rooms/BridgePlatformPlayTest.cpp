// Stage 27's rope bridge and stage 29's moving platform, played by key
// presses alone. The bridge hangs over the floor past the run's exits: a
// jump from the floor lands on it, and the player walks across it, its
// planks giving under the walker and springing back once it has gone. The platform travels to and fro over the floor, resting
// at each end of its path: a jump from under it lands on it, and it carries
// the rider to its far end, rests there and brings the rider back. Stage
// 29's falling platform and sinking block go down under a rider who jumps
// onto them; the falling platform drops on through the floor into the pool
// under it and sinks there slowly. Each test starts its stage afresh, judging by the planks'
// heights, the platforms' and the player's places over the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver, which
// takes every call of the graphics device and rasterises nothing. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the right arrow walks, Space jumps.
constexpr int kRight = 39;
// Frames any one walk or move may take.
constexpr int kWalkFrames = 400, kMoveFrames = 90;

// The bridge: seven planks from x 448, laid at y 576; its
// marker makes them one bridge of seven planks. Each plank hangs on the sag
// by the build's depth plus one; the middle plank, 4 down after the build,
// has no plank at its own height and three a pixel higher around it, so the
// settling pass lifts it to 3.
constexpr double kBridgeX = 448, kBridgeY = 576;
constexpr int kPlanks = 7;
const double kSettledSag[kPlanks] = {2, 3, 3, 3, 3, 3, 2};
// Where the planks lie once built (the second half mirrored, moved 10 px
// right to cover the same span) and which way they face.
const double kPlankX[kPlanks] = {448, 458, 468, 478, 498, 508, 518};
const double kPlankFacing[kPlanks] = {1, 1, 1, 1, -1, -1, -1};
// How far a plank hangs below its rest height under a walker: each press
// sinks the planks within reach by a quarter pixel, and each plank rises as
// much once its hold is over, just before the next press.
constexpr double kSink = 0.25;
// The steps the planks keep springing back after the last press, and the
// hold each plank keeps first.
constexpr int kSpringBackFrames = 7;

// The moving platform: 40 px each side of its start, at rest 45 frames at
// each end.
constexpr double kPlatformX = 520, kPathHalf = 40, kTopSpeed = 1.5;
constexpr int kEndRest = 45;

// The falling platform holds its rider this many frames, then drops at up
// to this speed; the sinking block sinks at this one. The floor's top.
constexpr int kFallDelay = 17;
constexpr double kFallTopSpeed = 4, kSinkSpeed = 0.2;
constexpr double kFloorTop = 608;
// The pool under the floor below the falling platform: its top, the
// speed water holds a sinking platform to, and what a step of the fall adds
// to its speed before the water holds it back again.
constexpr double kPoolTop = 640;
constexpr double kWaterSinkSpeed = 1.08, kFallStep = 0.15;

class Crossing : public gametest::HopsTheGrabber<gametest::StagePlay> {
protected:
    // The room's whole planks over the bridge's span, left to right.
    std::vector<Val> Bridge() {
        std::vector<Val> planks;
        const Val object = Obj(a::oOneWay_T_RopeBridge);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, object))); k < n; ++k) {
            const Val plank = F().Call(fn::instance_find, object, k);
            if (V(plank, x) >= kBridgeX && V(plank, x) <= kBridgeX + kPlanks * 10) planks.push_back(plank);
        }
        std::sort(planks.begin(), planks.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
        return planks;
    }
    // How far each plank hangs below its rest height.
    std::vector<double> Sinks(const std::vector<Val>& planks) {
        std::vector<double> sinks;
        for (const Val& plank : planks) sinks.push_back(V(plank, y) - V(plank, zb));
        return sinks;
    }
    static std::string List(const std::vector<double>& values) {
        std::string out;
        for (double v : values) out += " " + std::to_string(v);
        return out;
    }
    // From a walk right towards a narrow piece over the floor: the walk let
    // go of as the player's middle comes under the piece's middle, and a
    // jump straight up through it, landing on its top; whether it landed.
    bool JumpUpOnto(const Val& piece) {
        const double middle = (V(piece, bbox_left) + V(piece, bbox_right)) / 2;
        if (!UntilPastTheGrabber([&] { return (Of(bbox_left) + Of(bbox_right)) / 2 >= middle - 6; }, kWalkFrames)) return false;
        Up(kRight);
        if (!Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) return false;
        Down(kJumpKey);
        G().Frames(20);
        Up(kJumpKey);
        // A platform takes a rider landing within a few pixels above its top.
        return Until([&] {
            return OnGround() && Of(bbox_bottom) > V(piece, bbox_top) - 6 && Of(bbox_bottom) < V(piece, bbox_top) + 2;
        }, kMoveFrames);
    }
    // Whether a player stands over the bridge's span, where it presses the
    // planks.
    bool AnyoneOn() {
        for (int32_t object : {a::kPlayerOne, a::kPlayerTwo}) {
            const Val p = First(object);
            if (!Exists(object)) continue;
            const double bottom = V(p, bbox_bottom);
            if (V(p, bbox_right) >= kBridgeX && V(p, bbox_left) <= kPlankX[kPlanks - 1] + 10 && bottom >= kBridgeY - 2 &&
                bottom <= kBridgeY + 8) {
                return true;
            }
        }
        return false;
    }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

// The bridge as the room's start left it: the marker built the planks into
// one sagging bridge and went, and the settling pass lifted the middle
// plank. A walker on it presses every plank down, and they spring back to
// their rest heights once it has walked off its end.
TEST_F(Crossing, TheRopeBridgeSagsSettlesGivesUnderTheWalkerAndSpringsBack) {
    EnterStage(a::s27);
    const std::vector<Val> planks = Bridge();
    ASSERT_EQ(planks.size(), size_t(kPlanks)) << "the stage holds no bridge of seven planks";
    EXPECT_FALSE(Exists(a::oMovement_OutputLength)) << "the bridge marker was not used up";
    for (int k = 0; k < kPlanks; ++k) {
        SCOPED_TRACE("plank " + std::to_string(k));
        const Val plank = planks[size_t(k)];
        EXPECT_EQ(V(plank, bridge_Built), 2) << "the plank was not built and settled";
        EXPECT_EQ(V(plank, bridge_StartX), kBridgeX);
        EXPECT_EQ(V(plank, bridge_Length), kPlanks);
        EXPECT_EQ(V(plank, x), kPlankX[k]);
        EXPECT_EQ(V(plank, image_xscale), kPlankFacing[k]);
        EXPECT_EQ(V(plank, y), kBridgeY + kSettledSag[k]) << "the plank does not hang on the settled sag";
        EXPECT_EQ(V(plank, zb), V(plank, y)) << "the plank does not rest where it hangs";
        EXPECT_EQ(V(F().Of(plank)[child], y), V(plank, y)) << "the rope piece does not follow the plank";
    }

    // Up onto the bridge: a jump from the floor past the exits, let go of the
    // walk above the bridge's first half. Standing there, the walker holds
    // every plank a quarter pixel below its rest height, frame after frame.
    EXPECT_EQ(Sinks(planks), std::vector<double>(kPlanks, 0)) << "the bridge gave before anyone stepped on it";
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= 410; }, kWalkFrames)) << Where();
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(x) >= kPlankX[1]; }, kMoveFrames)) << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    Up(kJumpKey);
    ASSERT_NEAR(Of(bbox_bottom), kBridgeY + 3, 1) << "the jump did not land on the bridge" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    for (int n = 0; n < 12; ++n) {
        G().Frames(1);
        ASSERT_TRUE(OnGround()) << Where();
        ASSERT_EQ(Sinks(planks), std::vector<double>(kPlanks, kSink)) << "the planks do not give under the walker"
                                                                      << List(Sinks(planks)) << Where();
    }
    const double standX = Of(x);
    EXPECT_GE(standX, kBridgeX - 8);
    EXPECT_LE(standX, kPlankX[kPlanks - 1] - 8);

    // Across and off its right end: the planks still hang low as the walker
    // leaves them, then spring back to their rest heights within the steps
    // after the last press, and stay there.
    // The partner, following the lead along its path, presses the planks
    // until it has left them too: the count starts once no one stands on
    // the bridge.
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_left) > kPlankX[kPlanks - 1]; }, kMoveFrames)) << Where();
    EXPECT_EQ(Sinks(planks), std::vector<double>(kPlanks, kSink)) << List(Sinks(planks));
    ASSERT_TRUE(Until([&] { return !AnyoneOn(); }, kMoveFrames)) << "the partner never left the bridge" << Where();
    int frames = 0;
    while (Sinks(planks) != std::vector<double>(kPlanks, 0) && frames <= kSpringBackFrames) {
        G().Frames(1);
        ++frames;
    }
    EXPECT_LE(frames, kSpringBackFrames) << "the planks did not spring back" << List(Sinks(planks));
    Up(kRight);
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    G().Frames(20);
    EXPECT_EQ(Sinks(planks), std::vector<double>(kPlanks, 0)) << List(Sinks(planks));
    for (int k = 0; k < kPlanks; ++k) EXPECT_EQ(V(planks[size_t(k)], y), kBridgeY + kSettledSag[k]) << k;
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The platform takes its path from the marker over it, and a jump from under
// it as it comes to rest at its left end lands on it. It carries the rider
// right, slows into its right end, rests there and reverses, bringing the
// rider back.
TEST_F(Crossing, TheMovingPlatformCarriesItsRiderToItsEndRestsAndReverses) {
    EnterStage(a::s29);
    const Val platform = First(a::oPlatform_Move);
    ASSERT_TRUE(Exists(a::oPlatform_Move)) << "the stage holds no moving platform";
    ASSERT_EQ(V(platform, distance_H), kPathHalf) << "no path marker reached the platform";
    ASSERT_EQ(V(platform, origin_X), kPlatformX);
    const double low = kPlatformX - kPathHalf, high = kPlatformX + kPathHalf;

    // Under the platform's left end, a jump as the platform comes in to rest
    // there.
    Down(kRight);
    ASSERT_TRUE(UntilPastTheGrabber([&] { return Of(x) >= low - 8; }, kWalkFrames)) << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return V(platform, speed_H) < 0 && V(platform, x) <= low + 20; }, 300))
        << "the platform never came back to its left end at " << V(platform, x);
    Down(kJumpKey);
    G().Frames(20);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return OnGround() && std::abs(Of(bbox_bottom) - V(platform, bbox_top)) < 1; }, kMoveFrames))
        << "the jump did not land on the platform at " << V(platform, x) << Where();
    ASSERT_EQ(V(platform, x), low) << "the platform is not at rest at its left end";

    // Carried right: the rider keeps its place on the platform as it goes,
    // and the platform never passes its end by more than a frame's move.
    // The frames are drawn from here, the platform drawing itself where its
    // move takes it, as every frame of the running game does.
    const gametest::Drawing drawing;
    const double offset = Of(x) - V(platform, x);
    double last = V(platform, x);
    ASSERT_TRUE(Until([&] {
        // Put back on its end after passing it, the platform's only step back.
        EXPECT_TRUE(V(platform, x) >= last || V(platform, x) == high) << "the platform turned back before its end";
        EXPECT_LE(V(platform, x), high + kTopSpeed);
        EXPECT_NEAR(Of(x) - V(platform, x), offset, 0.5) << "the rider is not carried" << Where();
        last = V(platform, x);
        return V(platform, x) == high && V(platform, speed_H) == 0;
    }, kEndRest + 120))
        << "the platform never reached its right end: at " << V(platform, x);

    // At rest there, then back to the left with the rider.
    int rest = 0;
    ASSERT_TRUE(Until([&] {
        if (V(platform, x) == high) ++rest;
        return V(platform, x) < high;
    }, kEndRest + 10))
        << "the platform did not reverse";
    EXPECT_GE(rest, kEndRest - 1) << "the platform did not rest at its end";
    const double turnX = Of(x);
    G().Frames(30);
    EXPECT_LT(V(platform, x), high - 20) << "the platform does not travel back";
    EXPECT_TRUE(OnGround()) << Where();
    EXPECT_NEAR(Of(x) - V(platform, x), offset, 1) << "the rider was not carried back" << Where();
    EXPECT_LT(Of(x), turnX - 20) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The salamancer left of the start and the psychic pieces above the run.
// The pieces come into the room switched off: the off animation plays once
// and they rest on its still look. A jump onto the salamancer starts the
// psychic time: once its loop sound is heard the pieces play the switch-on
// animation, which ends on the resting on look and clears the batcher's
// sound state, and they stay there while the time runs.
TEST_F(Crossing, TheSalamancersSwitchPlaysAndThePsychicPiecesComeToRest) {
    constexpr int kLeft = 37;
    constexpr int kHeardFrames = 600;
    EnterStage(a::s29);
    ASSERT_TRUE(Exists(a::oSalamancer)) << "the stage holds no salamancer";
    const Val batcher = First(a::oInstanceBatcher_Objects);
    std::vector<Val> pieces;
    for (int32_t object : {a::oOneWay_B_Psychic, a::oOneWay_L_Psychic, a::oOneWay_R_Psychic}) {
        ASSERT_TRUE(Exists(object)) << "the stage lacks a psychic piece";
        pieces.push_back(First(object));
    }
    auto Showing = [&](int32_t sprite) {
        for (const Val& piece : pieces) {
            if (V(piece, sprite_index) != sprite || V(piece, mask_index) != sprite) return false;
        }
        return true;
    };
    EXPECT_TRUE(Showing(a::kSpritePsychicOffRest)) << "the pieces did not rest after switching off: sprite "
                                                   << V(pieces[0], sprite_index);
    EXPECT_EQ(V(pieces[0], isActive), 0);

    // Left and up onto the salamancer.
    Down(kLeft);
    G().Frames(3);
    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::platform_Psychic]) != 0; }, kMoveFrames))
        << "the jump never struck the salamancer" << Where();
    Up(kLeft);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return V(batcher, pSound) == 1; }, 10)) << "the psychic time did not start";
    EXPECT_TRUE(Showing(a::kSpritePsychicStart)) << "the pieces do not show the starting look: sprite "
                                                 << V(pieces[0], sprite_index);
    // How soon the loop counts as heard follows the sound's own playing
    // time, not the frames: the bound is wide.
    ASSERT_TRUE(Until([&] { return V(batcher, pSound) != 1; }, kHeardFrames)) << "the loop sound was never heard";
    ASSERT_TRUE(Until([&] { return Showing(a::kSpritePsychicRest); }, 30))
        << "the pieces never came to rest: sprite " << V(pieces[0], sprite_index);
    EXPECT_EQ(V(batcher, pSound), -1) << "the sound state was not cleared";
    G().Frames(30);
    EXPECT_TRUE(Showing(a::kSpritePsychicRest)) << "the pieces left their rest: sprite " << V(pieces[0], sprite_index);
    EXPECT_EQ(V(batcher, pSound), -1);
    for (const Val& piece : pieces) EXPECT_EQ(V(piece, isActive), 1);
    // The rider keeps bouncing on the salamancer, striking it again.
    EXPECT_NE(ToReal(F().global[g::platform_Psychic]), 0) << "the psychic time is not running";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The falling platform over the floor ahead of the run: a jump from under
// it lands on it, and it holds still under its rider for its delay, then
// drops, faster and faster, taking the rider down with it to the floor.
TEST_F(Crossing, TheFallingPlatformHoldsUnderItsRiderThenDropsWithIt) {
    EnterStage(a::s29);
    ASSERT_TRUE(Exists(a::oPlatform_Fall)) << "the stage holds no falling platform";
    const Val platform = First(a::oPlatform_Fall);
    const double rest = V(platform, y);
    Down(kRight);
    ASSERT_TRUE(UntilPastTheGrabber([&] { return IsTrue(F().Of(platform)[isSpawned]); }, kWalkFrames))
        << "the platform never came into play" << Where();
    EXPECT_EQ(V(platform, y), rest) << "the platform moved before anyone stood on it";
    ASSERT_TRUE(JumpUpOnto(platform)) << "the jump did not land on the platform" << Where();
    EXPECT_TRUE(IsTrue(F().Of(platform)[isActive])) << "the landing did not set the platform off";

    // Its delay: it holds still under the rider.
    int held = 0;
    while (V(platform, y) == rest && held < 40) {
        G().Frames(1);
        ++held;
    }
    EXPECT_GE(held, kFallDelay - 1) << "the platform dropped at once";
    EXPECT_LE(held, kFallDelay + 1) << "the platform held too long";
    // Then it drops, faster every frame, with the rider on it, until the
    // rider meets the floor; the platform drops on through it.
    double last = V(platform, y), lastSpeed = 0;
    int carried = 0;
    while (Of(bbox_bottom) < kFloorTop - 1 && carried < 60) {
        G().Frames(1);
        ++carried;
        const double speed = V(platform, y) - last;
        EXPECT_GT(speed, lastSpeed - 1e-9) << "the platform does not speed up";
        EXPECT_LE(speed, kFallTopSpeed + 1e-9);
        EXPECT_NEAR(Of(bbox_bottom), V(platform, bbox_top), 2) << "the rider is not carried down" << Where();
        last = V(platform, y);
        lastSpeed = speed;
    }
    EXPECT_LT(carried, 60) << "the rider never came down to the floor" << Where();
    EXPECT_GT(V(platform, y), rest + 20);
    ASSERT_TRUE(Until([&] { return V(platform, y) > kFloorTop; }, kMoveFrames)) << "the platform stopped falling";
    EXPECT_TRUE(OnGround()) << Where();
    EXPECT_NEAR(Of(bbox_bottom), kFloorTop, 1) << Where();

    // Under the floor it falls into the pool there at its top speed, with a
    // splash heard once, and sinks on through the water no faster than the
    // water lets it: far slower than its fall.
    ASSERT_FALSE(IsTrue(F().Of(platform)[state_SWIM_ID])) << "the platform was in water before the pool";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(platform)[state_SWIM_ID]); }, kMoveFrames))
        << "the platform never fell into the pool: at " << V(platform, y);
    EXPECT_TRUE(Sounding(a::kSoundSplash)) << "the platform fell into the water without a splash";
    EXPECT_GT(V(platform, bbox_bottom), kPoolTop) << "the platform took to the water above it";
    EXPECT_LT(V(platform, bbox_bottom), kPoolTop + 2 * kFallTopSpeed);
    G().Frames(1);
    for (int n = 0; n < 10; ++n) {
        const double from = V(platform, y);
        G().Frames(1);
        const double sink = V(platform, y) - from;
        EXPECT_GT(sink, 0) << "the platform stopped in the water";
        EXPECT_LE(sink, kWaterSinkSpeed + kFallStep + 1e-9) << "the water does not slow the platform";
    }
    EXPECT_EQ(V(platform, state_SWIM_ID), 1);

    // Sunk far from its start and from the players, it goes out of play,
    // put back at its start for the stage to bring in again.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(platform)[isSpawned]); }, 400))
        << "the platform never went once it had fallen away: at " << V(platform, y);
    EXPECT_EQ(V(platform, y), rest) << "the platform did not go back to its start";
    EXPECT_FALSE(IsTrue(F().Of(platform)[isActive]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The sinking block ahead on the run: a jump lands on it, and it starts to
// sink under its rider a frame later, slowly, wobbling, the rider going down
// with it.
TEST_F(Crossing, TheSinkingBlockSinksUnderItsRider) {
    EnterStage(a::s29);
    ASSERT_TRUE(Exists(a::oSinkingBlock)) << "the stage holds no sinking block";
    const Val block = First(a::oSinkingBlock);
    const double rest = V(block, y);
    Down(kRight);
    ASSERT_TRUE(UntilPastTheGrabber([&] { return IsTrue(F().Of(block)[isSpawned]); }, kWalkFrames))
        << "the block never came into play" << Where();
    EXPECT_EQ(V(block, y), rest) << "the block moved before anyone stood on it";
    ASSERT_TRUE(JumpUpOnto(block)) << "the jump did not land on the block" << Where();

    // It sinks at its slow top speed, the rider on it, wobbling from side
    // to side where it is drawn.
    const double from = V(block, y), riderFrom = Of(bbox_bottom);
    bool wobbled = false;
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        ASSERT_GT(Of(bbox_bottom), V(block, bbox_top) - 6) << "the rider left the block" << Where();
        ASSERT_LT(Of(bbox_bottom), V(block, bbox_top) + 2) << "the rider sank into the block" << Where();
        wobbled = wobbled || V(block, drawOffset_X) != V(block, x);
    }
    EXPECT_NEAR(V(block, y) - from, 30 * kSinkSpeed, 1) << "the block does not sink at its speed";
    EXPECT_GT(Of(bbox_bottom) - riderFrom, 30 * kSinkSpeed - 1) << "the rider was not taken down" << Where();
    EXPECT_TRUE(wobbled) << "the block does not wobble as it sinks";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
