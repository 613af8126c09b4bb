// Platforms ridden by two players roaming free, switched on from the pause
// menu's two-player page on a file holding both characters, and played by
// key presses alone (the first player on the arrows, the second on the
// keyboard's second column): stage 29's moving platform, both players
// jumping onto it as it comes to rest at its left end, carries the two of
// them to its right end and back, each keeping its place on it; and the
// stage's falling platform, propeller platform and sinking block, both
// players jumping up onto one together, take the two of them down with it;
// and stage 27's snow pillar platform, struck from below by the first
// player, lifts the second standing on it to its ring, holds it there and
// brings it back down.
#include <gtest/gtest.h>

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

// The first player's keys: the arrows, Space to jump; and the second's: A
// and D to walk, K to jump.
constexpr int kRight = 39, kJump = 32, kAttack = 90;
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75;
constexpr int kWalkFrames = 600, kMoveFrames = 90;
// Stage 29's moving platform: 40 px each side of its start, at rest 45
// frames at each end, at most 1.5 px a frame.
constexpr double kPlatformX = 520, kPathHalf = 40, kTopSpeed = 1.5;
constexpr int kEndRest = 45;
// The floor's top.
constexpr double kFloorTop = 608;
// Stage 27's snow pillar platform rises this far to its ring and waits
// there this many frames.
constexpr double kRingDistance = 37;
constexpr int kPillarWait = 150;
// It sinks back, gathering speed to a pixel a frame, within this many frames.
constexpr int kPillarSink = 120;

class TwoPlayerRides : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kSecondLeft, kSecondRight, kSecondJump}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(First(), x)) + "," + std::to_string(V(First(), y)) +
               " state " + std::to_string(V(First(), state)) + ", second at " + std::to_string(V(Second(), x)) + "," +
               std::to_string(V(Second(), y)) + " state " + std::to_string(V(Second(), state));
    }
    Val First() { return gametest::KeyPlay::First(a::kPlayerOne); }
    Val Second() { return gametest::KeyPlay::First(a::kPlayerTwo); }
    using gametest::KeyPlay::First;
    bool OnGround(const Val& who) { return IsTrue(F().Of(who)[onGround]); }
    // Both roam free in the stage (see OwnGamePlay::BothRoamIn).
    void BothRoamIn(int32_t stage, int32_t switchIn = -1) {
        ASSERT_EQ(OwnGamePlay::BothRoamIn(stage, switchIn), "") << Where();
    }
    // Each player walked on its own keys until its x reaches at (from the
    // left); whether both came there. Each hops the grabber standing on the
    // floor on the way, where there is one (its jump held 12 frames, then
    // let go 2, each time it stands with its box within 24 px of the
    // grabber's on its left): a walker meeting the grabber on the floor is
    // bounced back off it over and over, and never passes it.
    bool BothWalkTo(double at) {
        const Val one = First(), two = Second();
        int held[2] = {0, 0};
        const auto hop = [&](const Val& who, int jump, int& count) {
            if (count > 0 && --count == 2) IO_OnKeyUp(jump, 0);
            if (count > 0 || !IsTrue(F().Call(fn::instance_exists, Obj(a::oGrabba)))) return;
            const Val grabber = F().Call(fn::instance_find, Obj(a::oGrabba), 0);
            if (OnGround(who) && V(who, bbox_right) >= V(grabber, bbox_left) - 24 &&
                V(who, bbox_left) < V(grabber, bbox_left)) {
                IO_OnKeyDown(jump, 0, false);
                count = 14;
            }
        };
        IO_OnKeyDown(kRight, 0, false);
        IO_OnKeyDown(kSecondRight, 0, false);
        const bool came = Until([&] {
            hop(one, kJump, held[0]);
            hop(two, kSecondJump, held[1]);
            if (V(one, x) >= at) IO_OnKeyUp(kRight, 0);
            if (V(two, x) >= at) IO_OnKeyUp(kSecondRight, 0);
            return V(one, x) >= at && V(two, x) >= at;
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kSecondRight, 0);
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(kSecondJump, 0);
        return came;
    }
    bool StandsOn(const Val& who, const Val& platform) {
        return OnGround(who) && std::abs(V(who, bbox_bottom) - V(platform, bbox_top)) < 1;
    }
    // A platform takes a rider landing within a few pixels above its top.
    bool Carried(const Val& who, const Val& piece) {
        return V(who, bbox_bottom) > V(piece, bbox_top) - 6 && V(who, bbox_bottom) < V(piece, bbox_top) + 2;
    }
};

// Stage 27: both players walk under the snow pillar's platform; the second
// jumps up onto it, and the first strikes it from below with a jump and an
// attack. The platform rises to its ring with the second on it and holds it
// there, standing, through its whole wait at the top; then it sinks back to
// where it started with the second still standing on it, and rests there
// with it.
TEST_F(TwoPlayerRides, ThePillarPlatformStruckByOneLiftsThePartnerOnItToItsRingAndBringsItBack) {
    BothRoamIn(a::s27);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    ASSERT_TRUE(Exists(a::oAttackPillar_Snow)) << "the stage holds no snow pillar";
    const Val pillar = First(a::oAttackPillar_Snow);
    const Val pad = F().Of(pillar)[names::platform];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pad))) << "the pillar made no platform";
    const double originY = V(pad, y);
    ASSERT_TRUE(BothWalkTo(V(pad, x) + 12)) << "the walk never came under the platform" << Where();
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && V(two, speed_H) == 0; }, kMoveFrames)) << Where();

    IO_OnKeyDown(kSecondJump, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kSecondJump, 0);
    // The platform's surface lies a few pixels into its box: the rider
    // keeps its height against the box while it stands on it.
    auto standing = [&] { return V(two, bbox_bottom) - V(pad, bbox_top); };
    ASSERT_TRUE(Until([&] { return OnGround(two) && std::abs(standing()) <= 6 && V(two, speed_V) == 0; }, kMoveFrames))
        << "the second never landed on it: its bottom " << V(two, bbox_bottom) << ", the platform's top "
        << V(pad, bbox_top) << Where();
    const double height = standing();
    auto onIt = [&] { return std::abs(standing() - height) < 1; };
    ASSERT_TRUE(Until([&] { return OnGround(one) && V(one, speed_H) == 0; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(6);
    IO_OnKeyDown(kAttack, 0, false);
    const bool struck = Until([&] { return V(pad, isMoving) > 0; }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(struck) << "the strike never came" << Where();

    // Up to the ring, the second on it, and held there through the wait.
    ASSERT_TRUE(Until([&] {
        EXPECT_TRUE(onIt()) << "the second is not lifted" << Where();
        return V(pad, dingTime) > 0;
    }, kMoveFrames)) << "the platform never rang the bell: at " << V(pad, y);
    const double topY = V(pad, y);
    EXPECT_LE(topY, originY - kRingDistance);
    EXPECT_TRUE(OnGround(two)) << "the second did not come up with it" << Where();
    const double heldAt = V(two, bbox_bottom);
    int waited = 0;
    ASSERT_TRUE(Until([&] {
        if (V(pad, y) != topY) return true;
        ++waited;
        EXPECT_EQ(V(two, bbox_bottom), heldAt) << "the second moved on the waiting platform" << Where();
        EXPECT_TRUE(OnGround(two)) << Where();
        return false;
    }, kPillarWait + 10)) << "the platform never sank";
    EXPECT_GE(waited, kPillarWait - 2) << "the wait at the top was cut short";

    // Back down to its start, the second carried on it all the way.
    bool keptOn = true;
    ASSERT_TRUE(Until([&] {
        if (!onIt() || !OnGround(two)) {
            keptOn = false;
            return true;
        }
        return V(pad, y) == originY && V(pad, speed_V) == 0;
    }, kPillarSink)) << "the platform never came back down: at " << V(pad, y);
    ASSERT_TRUE(keptOn) << "the second fell through the sinking platform: its bottom " << V(two, bbox_bottom)
                        << ", the platform's top " << V(pad, bbox_top) << Where();
    const double restAt = V(two, bbox_bottom);
    G().Frames(30);
    EXPECT_EQ(V(pad, y), originY) << "the platform did not rest at its start";
    EXPECT_EQ(V(two, bbox_bottom), restAt) << "the second did not rest with it" << Where();
    EXPECT_TRUE(OnGround(two)) << Where();
    // Stopped at the ring and put back at its start, it moves without a
    // speed: the second still stands as deep in it as where it landed.
    EXPECT_NEAR(standing(), height, 0.01) << "the second sank into the platform" << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A piece of stage 29 that goes down under its riders.
struct Dropping {
    const char* name;
    int32_t object;
};
const Dropping kDropping[] = {
    {"FallingPlatform", a::oPlatform_Fall},
    {"PropellerPlatform", a::kObjectLayerFamily},
    {"SinkingBlock", a::oSinkingBlock},
};

class TwoPlayerDrops : public TwoPlayerRides, public ::testing::WithParamInterface<Dropping> {};

// Stage 29: both players walk under the moving platform's left end and jump
// together as it comes in to rest there. Both land on it; it carries the two
// of them to its right end, each keeping its place on it, rests there and
// brings them back.
TEST_F(TwoPlayerRides, TheMovingPlatformCarriesBothPlayersToItsEndAndBack) {
    BothRoamIn(a::s29);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    ASSERT_TRUE(Exists(a::oPlatform_Move)) << "the stage holds no moving platform";
    const Val platform = First(a::oPlatform_Move);
    ASSERT_EQ(V(platform, distance_H), kPathHalf) << "no path marker reached the platform";
    const double low = kPlatformX - kPathHalf, high = kPlatformX + kPathHalf;

    ASSERT_TRUE(BothWalkTo(low - 8)) << "the walk never came under the platform" << Where();
    ASSERT_TRUE(Until([&] { return V(platform, speed_H) < 0 && V(platform, x) <= low + 20; }, 300))
        << "the platform never came back to its left end at " << V(platform, x);
    IO_OnKeyDown(kJump, 0, false);
    IO_OnKeyDown(kSecondJump, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(Until([&] { return StandsOn(one, platform) && StandsOn(two, platform); }, kMoveFrames))
        << "the jumps did not both land on the platform at " << V(platform, x) << Where();
    ASSERT_EQ(V(platform, x), low) << "the platform is not at rest at its left end";
    EXPECT_TRUE(Eq(F().Of(one)[onMovingPlatform], F().Of(platform)[id])) << "the first does not ride" << Where();
    EXPECT_TRUE(Eq(F().Of(two)[onMovingPlatform], F().Of(platform)[id])) << "the second does not ride" << Where();

    // Carried right, each keeping its place on the platform.
    const double offsetOne = V(one, x) - V(platform, x), offsetTwo = V(two, x) - V(platform, x);
    ASSERT_TRUE(Until([&] {
        EXPECT_LE(V(platform, x), high + kTopSpeed);
        EXPECT_NEAR(V(one, x) - V(platform, x), offsetOne, 0.5) << "the first is not carried" << Where();
        EXPECT_NEAR(V(two, x) - V(platform, x), offsetTwo, 0.5) << "the second is not carried" << Where();
        return V(platform, x) == high && V(platform, speed_H) == 0;
    }, kEndRest + 120))
        << "the platform never reached its right end: at " << V(platform, x);

    // At rest there, then back to the left with both.
    ASSERT_TRUE(Until([&] { return V(platform, x) < high; }, kEndRest + 10)) << "the platform did not reverse";
    const double turnOne = V(one, x), turnTwo = V(two, x);
    G().Frames(30);
    EXPECT_LT(V(platform, x), high - 20) << "the platform does not travel back";
    for (const Val& who : {one, two}) EXPECT_TRUE(StandsOn(who, platform)) << "a rider fell off" << Where();
    EXPECT_NEAR(V(one, x) - V(platform, x), offsetOne, 1) << "the first was not carried back" << Where();
    EXPECT_NEAR(V(two, x) - V(platform, x), offsetTwo, 1) << "the second was not carried back" << Where();
    EXPECT_LT(V(one, x), turnOne - 20) << Where();
    EXPECT_LT(V(two, x), turnTwo - 20) << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29: both players walk under the piece and jump straight up onto it
// together. It takes both: set off by the landing, it goes down (the
// falling kinds after their delay), carrying the two of them down with it,
// each on its top, until they reach the floor or the frames run out.
TEST_P(TwoPlayerDrops, BothPlayersJumpingOntoThePieceAreTakenDownWithIt) {
    const Dropping& piece = GetParam();
    BothRoamIn(a::s29);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    // The piece itself, not a child of its object; out in the room, it is
    // taken out of play until the walk comes near it.
    auto find = [&] {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(piece.object)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(piece.object), k);
            if (V(each, object_index) == piece.object) return each;
        }
        return Val(-4.0);
    };
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool near = Until([&] { return !Eq(find(), Val(-4.0)); }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(near) << "the walk never came near the stage's " << piece.name << Where();
    const Val it = find();
    const double rest = V(it, y);
    const double middle = (V(it, bbox_left) + V(it, bbox_right)) / 2;
    ASSERT_TRUE(BothWalkTo(middle - 14)) << "the walk never came under the piece" << Where();
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && V(two, speed_H) == 0; }, kMoveFrames)) << Where();
    ASSERT_TRUE(IsTrue(F().Of(it)[isSpawned])) << "the piece is not in play" << Where();
    EXPECT_EQ(V(it, y), rest) << "the piece moved before anyone stood on it";
    IO_OnKeyDown(kJump, 0, false);
    IO_OnKeyDown(kSecondJump, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(Until([&] {
        return OnGround(one) && OnGround(two) && Carried(one, it) && Carried(two, it);
    }, kMoveFrames)) << "the jumps did not both land on the piece" << Where();
    EXPECT_TRUE(IsTrue(F().Of(it)[isActive])) << "the landing did not set the piece off";

    // Down it goes, the two riders on it.
    const double fromOne = V(one, bbox_bottom), fromTwo = V(two, bbox_bottom);
    ASSERT_TRUE(Until([&] { return V(it, y) > rest; }, 40)) << "the piece never went down" << Where();
    int carried = 0;
    while (carried < 40 && V(one, bbox_bottom) < kFloorTop - 1 && V(two, bbox_bottom) < kFloorTop - 1) {
        G().Frames(1);
        ++carried;
        EXPECT_TRUE(Carried(one, it)) << "the first is not taken down, frame " << carried << Where();
        EXPECT_TRUE(Carried(two, it)) << "the second is not taken down, frame " << carried << Where();
    }
    EXPECT_GT(V(it, y), rest + 2) << "the piece did not go down far";
    EXPECT_GT(V(one, bbox_bottom), fromOne + 2) << "the first was not taken down" << Where();
    EXPECT_GT(V(two, bbox_bottom), fromTwo + 2) << "the second was not taken down" << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Pieces, TwoPlayerDrops, ::testing::ValuesIn(kDropping),
                         [](const ::testing::TestParamInfo<Dropping>& info) { return std::string(info.param.name); });

}  // namespace
