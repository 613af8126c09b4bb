// The first map's secret path played by key presses alone, through the real
// start-up, on files a player could hold (saves of file 0 resumed by the
// first card, the token on the first stage's marker). The path leaves the
// first stage's marker upwards and leads over the top of the climb to the
// marker for no stage on the map's right side, from which the open way
// climbs onto the switch to w2. Stage 1's secret-exit room is entered from
// the map (the first stage's warp into it waits in the row above its room,
// where no walk reaches) and played to its goal, which opens the path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace gametest::mapkeys;

constexpr int kRestFrames = 120;
constexpr int kWalkFrames = 600;
constexpr int kStageFrames = 1500;
constexpr double kNoStage = -9999;
// The second map's marker a warp from the first places the token at.
constexpr double kFromTheFirstMap = 135742;

class OverworldW1SecretWalk : public gametest::MapWalk {
protected:
    Val SecretEnd() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, stage) == kNoStage; });
    }
    // The intro and the first map's stages cleared, with the first stage's
    // secret exit when asked, the token on the first stage's marker.
    std::string FirstStageSave(bool secretExit) {
        std::vector<int> cleared = {61};
        for (int stage = 1; stage <= 8; ++stage) cleared.push_back(stage);
        std::string save = ProgressSave(cleared, "0|-1", 1, 1);
        if (save.empty() || !secretExit) return save;
        return WithEntries(save, "stage_Clears", {{ClearIndex(1) + 1, "1"}});
    }
};

// With the first stage's normal clear alone the secret path stays hidden:
// the up arrow leaves the token on the first stage's marker, and the way on
// to the second stage's marker, which leaves it lower on its right side,
// still walks there. With the secret exit as well, every piece of the path
// is shown; the up arrow walks the token along it to the marker for no
// stage, the left arrow back to the first stage's marker, which shows its
// stage on the panel again, and from the marker for no stage the up arrow
// leads onto the switch to w2.
TEST_F(OverworldW1SecretWalk, TheSecretPathOpensWithTheFirstStagesSecretExitAndLeadsToTheWayToW2) {
    for (const bool secretExit : {false, true}) {
        SCOPED_TRACE(secretExit ? "with the secret exit" : "normal clear only");
        ASSERT_NO_FATAL_FAILURE(ResumeOnMap(FirstStageSave(secretExit), a::w1, a::s1, kRestFrames * 2));
        const Val first = MarkerTo(a::s1);
        // Its start: the thin piece in the marker's corner.
        const Val start = Find(a::oOverworldPath_Straight_UD, [&](const Val& p) {
            return IsTrue(F().Of(p)[isStart]) && IsTrue(F().Of(p)[isSecret]);
        });
        ASSERT_TRUE(Ne(start, -4)) << "no secret path starts on the map";
        EXPECT_EQ(V(start, stage), 1) << "the secret path is not keyed by the first stage's marker";
        const int pieces = int(V(start, pathLength)) + 1;
        ASSERT_GE(pieces, 10) << "the secret path's pieces are not linked";
        for (int k = 0; k < pieces; ++k) {
            const Val piece = F().Of(start)[pathArray][k];
            EXPECT_EQ(V(piece, isActive), secretExit ? 2 : 0) << "piece " << k;
            EXPECT_EQ(IsTrue(F().Of(piece)[visible]), secretExit) << "piece " << k;
        }
        if (!secretExit) {
            Press(kUp);
            G().Frames(30);
            EXPECT_TRUE(On(first)) << "the token took the shut secret path" << Where();
            Press(kRight);
            EXPECT_TRUE(Until([&] { return On(MarkerTo(a::s2)); }, kRestFrames * 2)) << "walking on to stage 2" << Where();
            EXPECT_EQ(G().Errors(m_errors), "");
            continue;
        }
        const Val end = SecretEnd();
        Press(kUp);
        ASSERT_TRUE(Until([&] { return On(end); }, kWalkFrames)) << "walking the secret path" << Where();
        G().Frames(10);
        EXPECT_TRUE(On(end)) << "the token walked on past the path's end" << Where();
        Press(kLeft);
        ASSERT_TRUE(Until([&] { return On(first); }, kWalkFrames)) << "walking the secret path back" << Where();
        G().Frames(2);
        EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), 1) << "the panel lost the first stage";
        Press(kUp);
        ASSERT_TRUE(Until([&] { return On(end); }, kWalkFrames)) << "walking the secret path again" << Where();
        Press(kUp);
        ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames)) << "the way up from the path's end did not lead to w2" << Where();
        const Val arrival(kFromTheFirstMap);
        EXPECT_TRUE(Until([&] { return V(Token(), x) == V(arrival, x) && V(Token(), y) == V(arrival, y); }, kRestFrames))
            << "the token is not on w2's marker from the first map" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 1's secret-exit room played by key presses to its goal, on a file
// with the first stage's normal clear alone: the goal records the secret
// exit, and back on the first map the secret path is shown and walked from
// the first stage's marker to its end.
TEST_F(OverworldW1SecretWalk, TheSecretExitsGoalOpensThePathOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(ResumeOnMap(FirstStageSave(false), a::w1, a::s1, kRestFrames * 2));
    ASSERT_TRUE(G().Enter(a::s1x)) << Where();
    // On foot right up to the goal's spring, and a jump onto it.
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRoomChangeFrames)) << Where();
    const Val player = First(a::kPlayerOne);
    const double springLeft = V(First(a::oGoal_Spring), bbox_left);
    IO_OnKeyDown(kRight, 0, false);
    const bool there = Until([&] { return V(player, x) >= springLeft - 24; }, kStageFrames);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(there) << "the walk to the goal" << Where();
    EXPECT_EQ(ToReal(F().global[g::array_StageClears][double(ClearIndex(1) + 1)]), 0) << "the secret exit was cleared before";
    ASSERT_TRUE(InRoom(a::w1, kStageFrames)) << "the secret exit's goal never led back to the map" << Where();
    EXPECT_GE(ToReal(F().global[g::array_StageClears][double(ClearIndex(1) + 1)]), 1) << "the secret exit was not recorded";
    Val start(-4.0);
    ASSERT_TRUE(Until([&] {
        start = Find(a::oOverworldPath_Straight_UD, [&](const Val& p) {
            return IsTrue(F().Of(p)[isStart]) && IsTrue(F().Of(p)[isSecret]);
        });
        return Ne(start, -4) && V(start, pathLength) > 0;
    }, kRestFrames)) << "no secret path starts on the map";
    const Val last = F().Of(start)[pathArray][V(start, pathLength)];
    ASSERT_TRUE(Until([&] { return V(last, isActive) == 2 && !IsTrue(F().global[g::cutscene]) && Resting(); }, kWalkFrames * 2)) << "the path was never revealed" << Where();
    ASSERT_TRUE(On(MarkerTo(a::s1))) << Where();
    Press(kUp);
    EXPECT_TRUE(Until([&] { return On(SecretEnd()); }, kWalkFrames)) << "walking the revealed path" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
