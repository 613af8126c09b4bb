// The first overworld map of the stand-in package played by key presses
// alone, through the real start-up: the intro hatched, the map entered from
// it with the token on the intro's own marker and every path still shut;
// the intro entered again from its marker and played to its goal, which
// clears it; back on the map the path from the intro's marker to the first
// stage's is open, a press of the right arrow walks the token along it and
// stops it on that marker (and the down arrow walks it back), and a jump
// press there enters the first stage. With the stages cleared (a save of
// file 0 that holds them, which the first card resumes), every path of the
// map's climb is walked up and back.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps (and confirms on the
// map).
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kJump = 32;
// The map's start instance for a game with no stage cleared: the intro's
// marker.
constexpr double kFirstMapStart = 132534;
// Frames the steps of the run may take.
constexpr int kIntroFrames = 1200;
constexpr int kRoomChangeFrames = 300;
constexpr int kRestFrames = 120;
constexpr int kStageFrames = 1500;
// While walking the stage: a jump every so many frames, held this long.
constexpr int kJumpEvery = 40;
constexpr int kJumpHeld = 14;
// The intro's egg takes jump presses once its prompt shows, this many frames
// into the room.
constexpr int kPromptFrames = 130;
// The event the hatching sets.
constexpr int kHatchedEvent = 10;

// Each case starts a game of its own.
class OverworldWalk : public gametest::OwnGamePlay {
protected:
    Val Token() { return First(a::oOverworldPlayer); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        const Val token = Token();
        if (IsTrue(F().Call(fn::instance_exists, token))) {
            at += ", token at " + std::to_string(V(token, x)) + "," + std::to_string(V(token, y)) + " path_position " +
                  std::to_string(V(token, path_position)) + " inputs " + std::to_string(V(token, inputs));
        }
        return at + G().Errors(m_errors);
    }
};

TEST_F(OverworldWalk, TheIntrosMarkerOpensTheWayToTheFirstStageOnceTheIntroIsCleared) {
    // The intro: jump presses hatch the egg, and the intro's scene carries
    // the players on to the first map.
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s61));
    G().Frames(kPromptFrames);
    for (int press = 0; press < 12 && !IsTrue(F().global[g::array_Events][kHatchedEvent]); ++press) Press(kJump);
    ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
    ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();

    // With nothing cleared the token starts on the intro's marker, and the
    // path that leaves it is shut.
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
    const Val intro = MarkerTo(a::s61);
    ASSERT_TRUE(Eq(F().Of(intro)[id], kFirstMapStart)) << "the intro's marker is not the map's start";
    EXPECT_EQ(V(Token(), x), V(intro, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(intro, y)) << Where();
    Press(kRight);
    G().Frames(30);
    EXPECT_TRUE(Resting()) << Where();
    EXPECT_EQ(V(Token(), x), V(intro, x)) << "the token left on a shut path" << Where();

    // A confirm on the marker enters the intro again, which this time counts
    // it as cleared; its goal sends the players back to the map.
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    G().Frames(60);
    IO_OnKeyDown(kRight, 0, false);
    for (int n = 0; n < kStageFrames && G().Room() == a::s61; ++n) {
        // Jumps while walking carry the players over the ground's step and
        // onto the goal's spring.
        if (n % kJumpEvery == 0) IO_OnKeyDown(kJump, 0, false);
        if (n % kJumpEvery == kJumpHeld) IO_OnKeyUp(kJump, 0);
        G().Frames(1);
    }
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal never led back to the map" << Where();
    EXPECT_GE(StageClear(61), 1) << "the intro's clear was not recorded";

    // Back on its marker, the path to the first stage's marker is open: the
    // right arrow walks the token there, where it stops.
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    const Val back = MarkerTo(a::s61);
    EXPECT_EQ(V(Token(), x), V(back, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(back, y)) << Where();
    Press(kRight);
    EXPECT_FALSE(Resting()) << "the token did not set off" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
    const Val first = MarkerTo(a::s1);
    EXPECT_EQ(V(Token(), x), V(first, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(first, y)) << Where();
    EXPECT_EQ(ToReal(F().global[g::stageNumber]), 1);
    G().Frames(30);
    EXPECT_TRUE(Resting()) << "the token walked on past the first stage's marker" << Where();
    // The way back leaves the marker downwards, the way the path came in,
    // and ends on the intro's marker; the right arrow brings the token back.
    for (const auto& [key, to] : {std::pair<int, int32_t>{kDown, a::s61}, {kRight, a::s1}}) {
        Press(key);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
        const Val marker = MarkerTo(to);
        EXPECT_EQ(V(Token(), x), V(marker, x)) << "walking to room " << to << Where();
        EXPECT_EQ(V(Token(), y), V(marker, y)) << "walking to room " << to << Where();
    }

    // A confirm there enters the first stage.
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the first stage's marker did not enter it" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Every path of the climb, walked both ways with the main stages cleared:
// the right arrow leads from each marker to the next, the down arrow back.
// The game resumes a save of file 0 that holds the clears, the token on the
// intro's marker of the first map.
TEST_F(OverworldWalk, EveryPathOfTheClimbIsWalkedBothWays) {
    constexpr int32_t kClimb[] = {a::s61, a::s1, a::s2, a::s3, a::s4, a::s5, a::s6, a::m1, a::s7, a::s8};
    constexpr int kStages = 100;
    std::vector<int> cleared;
    for (int stage = 1; stage <= kStages; ++stage) cleared.push_back(stage);
    ASSERT_EQ(OnTheFirstMap(ProgressSave(cleared, "0|-1", 1, 61)), "") << Where();
    const auto walk = [&](int key, int32_t to) {
        Press(key);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "walking to room " << to << Where();
        const Val marker = MarkerTo(to);
        EXPECT_EQ(V(Token(), x), V(marker, x)) << "walking to room " << to << Where();
        EXPECT_EQ(V(Token(), y), V(marker, y)) << "walking to room " << to << Where();
    };
    const Val start = MarkerTo(a::s61);
    EXPECT_EQ(V(Token(), x), V(start, x)) << Where();
    for (size_t k = 1; k < std::size(kClimb); ++k) walk(kRight, kClimb[k]);
    for (size_t k = std::size(kClimb) - 1; k > 0; --k) walk(kDown, kClimb[k - 1]);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
