// The fourth map played by key presses alone through the real start-up. A
// file whose save holds the map's stages cleared resumes on the
// twenty-seventh stage's marker, where the ways in from w3 and w5 meet; the
// up arrow walks the token up and round to the twenty-eighth stage's marker
// and the down arrow on from each marker to the next, down to the
// thirty-fourth stage's, the panel showing each stage the token rests on and
// the view taking in its marker; the right arrow walks it back up to where
// it started, and a confirm there enters the stage. A way stays shut until
// the stage whose marker it leaves is cleared, while the ways in from w3 and
// w5 stand for no stage and are open at once: a player coming to the map
// for the first time rests on the twenty-seventh stage's marker. The
// thirty-first stage's secret path opens with its secret exit and climbs to
// the hut's marker. A file resumed on any marker keeps the token there, the
// panel showing the marker's stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace gametest::mapkeys;

constexpr int kRestFrames = 120;
constexpr int kMap = 4;
// The game's view and a marker's size.
constexpr double kViewWidth = 320, kViewHeight = 180, kMarkerSize = 20;
// The hut's marker stands for the stage the hut belongs to.
constexpr double kHutStage = 35;

class OverworldW4Walk : public gametest::MapWalk {
protected:
    // A save of file 0 with the stages cleared (and the secret exits of
    // those in secrets), resumed on the fourth map on a stage's marker.
    std::string Save(const std::vector<int>& cleared, int on, const std::vector<int>& secrets = {}) {
        const std::string save = ProgressSave(cleared, "0|-1", kMap, on);
        std::map<int, std::string> exits;
        for (int stage : secrets) exits[ClearIndex(stage) + 1] = "1";
        return save.empty() ? save : WithEntries(save, "stage_Clears", exits);
    }
    // The game started on the save and the first card taken: the token at
    // rest on the marker to the room given.
    void ResumedOn(const std::string& save, int32_t marker) { ResumeOnMap(save, a::w4, marker, kRestFrames * 2); }
    // The token walks by the key to the marker to the room given, rests
    // there, and the panel shows the marker's stage.
    void WalksTo(int key, int32_t room) {
        Press(key);
        const Val marker = MarkerTo(room);
        ASSERT_TRUE(Until([&] { return On(marker); }, kRestFrames * 2)) << "walking with key " << key << " to room "
                                                                         << room << Where();
        G().Frames(20);
        ASSERT_NO_FATAL_FAILURE(RestsShown(room));
    }
    // The token rests on the marker to the room given, the panel shows the
    // marker's stage and the view takes in the marker.
    void RestsShown(int32_t room) {
        const Val marker = MarkerTo(room);
        EXPECT_TRUE(On(marker)) << "the token walked on from the marker to room " << room << Where();
        EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), V(marker, stage)) << "room " << room;
        const double left = ToReal(F().global[g::view_X]), top = ToReal(F().global[g::view_Y]);
        EXPECT_TRUE(V(marker, x) >= left && V(marker, x) + kMarkerSize <= left + kViewWidth && V(marker, y) >= top &&
                    V(marker, y) + kMarkerSize <= top + kViewHeight)
            << "the view at " << left << "," << top << " does not show the marker to room " << room;
    }
    // A press of the key leaves the token at rest where it is.
    void StaysOn(int key, int32_t room) {
        Press(key);
        G().Frames(kRestFrames);
        EXPECT_TRUE(On(MarkerTo(room))) << "key " << key << " walked the token off the marker to room " << room
                                        << Where();
    }
    // A confirm press enters the room of the marker the token rests on.
    void Enters(int32_t room) {
        Press(kJump);
        EXPECT_TRUE(InRoom(room, kRoomChangeFrames)) << "the confirm did not enter room " << room << Where();
    }
};

// The stages of the map in the order its ways lead, from the entry marker.
const int32_t kOrder[] = {a::s27, a::s28, a::s29, a::s30, a::s31, a::s32, a::s33, a::s34};

TEST_F(OverworldW4Walk, TheTokenWalksFromStageToStageDownTheMapAndBack) {
    std::vector<int> cleared;
    for (int stage = 1; stage <= 35; ++stage) cleared.push_back(stage);
    ASSERT_NO_FATAL_FAILURE(ResumedOn(Save(cleared, 27), a::s27));
    EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), 27);
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s28));
    for (size_t k = 2; k < std::size(kOrder); ++k) ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, kOrder[k]));
    for (size_t k = std::size(kOrder) - 1; k > 0; --k) ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, kOrder[k - 1]));
    ASSERT_NO_FATAL_FAILURE(Enters(a::s27));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A way stays shut until the stage whose marker it leaves is cleared: with
// the twenty-seventh stage alone cleared the token walks to the
// twenty-eighth stage's marker and no further; with no stage of the map
// cleared the way up stays shut, while the way in from w5 (which stands
// for no stage) is open.
TEST_F(OverworldW4Walk, AWayOpensWithTheClearOfTheStageItLeaves) {
    {
        SCOPED_TRACE("the twenty-seventh stage cleared");
        ASSERT_NO_FATAL_FAILURE(ResumedOn(Save({27}, 27), a::s27));
        ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s28));
        const Val marker = MarkerTo(a::s28);
        const Val down = Find(a::oOverworldPath_Straight_UD, [&](const Val& p) {
            return V(p, x) == V(marker, x) && V(p, y) == V(marker, y) + 16;
        });
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, down)));
        EXPECT_EQ(V(down, isActive), 0);
        EXPECT_FALSE(IsTrue(F().Of(down)[visible]));
        ASSERT_NO_FATAL_FAILURE(StaysOn(kDown, a::s28));
    }
    {
        SCOPED_TRACE("no stage of the map cleared");
        ASSERT_NO_FATAL_FAILURE(ResumedOn(Save({1, 2}, 27), a::s27));
        std::vector<Val> column;
        for (const Val& p : All(a::oOverworldPath_Straight_UD)) {
            if (V(p, x) == 1124 && V(p, y) > 400) column.push_back(p);
        }
        ASSERT_FALSE(column.empty());
        for (const Val& p : column) EXPECT_EQ(V(p, isActive), 2) << "the way in from w5 at y " << V(p, y);
        ASSERT_NO_FATAL_FAILURE(StaysOn(kUp, a::s27));
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A player coming to the map for the first time, none of its stages
// cleared, from w3 or from w5: the token comes in over the switch back by
// itself and rests on the twenty-seventh stage's marker, the ways in open
// though the stage is not cleared, while the way on to the twenty-eighth
// stage stays shut.
TEST_F(OverworldW4Walk, TheWaysInLeadToTheFirstStagesMarkerBeforeItIsCleared) {
    std::vector<int> cleared;
    for (int stage = 1; stage <= 26; ++stage) cleared.push_back(stage);
    struct Way {
        int map, stage;
        int32_t from, marker;
        int key;
    };
    const Way ways[] = {{3, 21, a::w3, a::s21, kDown}, {5, 36, a::w5, a::s36, kRight}};
    for (const Way& w : ways) {
        SCOPED_TRACE("from room " + std::to_string(w.from));
        std::vector<int> clears = cleared;
        if (w.stage > 26) clears.push_back(w.stage);
        const std::string save = ProgressSave(clears, "0|-1", w.map, w.stage);
        ASSERT_FALSE(save.empty());
        Start({{"Save1.save", save}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "");
        ASSERT_TRUE(InRoom(w.from, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return On(MarkerTo(w.marker)); }, kRestFrames * 2)) << Where();
        G().Frames(kRestFrames);
        Press(w.key);
        ASSERT_TRUE(InRoom(a::w4, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return On(MarkerTo(a::s27)); }, kRestFrames * 3)) << "the token did not come in" << Where();
        EXPECT_EQ(StageClear(27), 0);
        ASSERT_NO_FATAL_FAILURE(StaysOn(kUp, a::s27));
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The thirty-first stage's secret path opens only with its secret exit: a
// file without it keeps the token on the stage's marker, one with it walks
// the token up to the hut's marker, whose confirm enters the hut, and back.
TEST_F(OverworldW4Walk, TheSecretPathOpensWithTheSecretExitAndLeadsToTheHut) {
    std::vector<int> cleared;
    for (int stage = 1; stage <= 34; ++stage) cleared.push_back(stage);
    ASSERT_NO_FATAL_FAILURE(ResumedOn(Save(cleared, 31), a::s31));
    ASSERT_NO_FATAL_FAILURE(StaysOn(kUp, a::s31));
    const Val up = Find(a::oOverworldPath_Straight_UD, [&](const Val& p) {
        return V(p, x) == V(MarkerTo(a::s31), x) && V(p, y) < V(MarkerTo(a::s31), y) && V(p, y) > V(MarkerTo(a::m4), y);
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, up)));
    EXPECT_EQ(V(up, isActive), 0);
    EXPECT_FALSE(IsTrue(F().Of(up)[visible]));

    ASSERT_NO_FATAL_FAILURE(ResumedOn(Save(cleared, 31, {31}), a::s31));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::m4));
    EXPECT_EQ(V(MarkerTo(a::m4), stage), kHutStage);
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::s31));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::m4));
    ASSERT_NO_FATAL_FAILURE(Enters(a::m4));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file resumed on any marker of the map keeps the token at rest there, the
// panel showing the marker's stage: no piece touches a token set down on a
// marker. The token is created left of every marker, so it is set down
// facing right, on the marker's box; on the leftmost marker a confirm enters
// its stage.
TEST_F(OverworldW4Walk, AFileResumedOnAMarkerRestsThereAndShowsItsStage) {
    std::vector<int> cleared;
    for (int stage = 1; stage <= 35; ++stage) cleared.push_back(stage);
    struct Resume {
        int stage;
        int32_t room;
    };
    const Resume resumes[] = {{27, a::s27}, {28, a::s28}, {29, a::s29}, {30, a::s30}, {31, a::s31},
                              {32, a::s32}, {33, a::s33}, {34, a::s34}, {35, a::m4}};
    for (const Resume& r : resumes) {
        SCOPED_TRACE("resumed on stage " + std::to_string(r.stage));
        ASSERT_NO_FATAL_FAILURE(ResumedOn(Save(cleared, r.stage, {31}), r.room));
        G().Frames(kRestFrames);
        ASSERT_NO_FATAL_FAILURE(RestsShown(r.room));
    }
    double leftmost = 1e9;
    for (const Val& m : All(a::oOverworldPath_Marker)) {
        if (V(m, x) >= 0 && V(m, x) <= V(m, room_width)) leftmost = std::min(leftmost, V(m, x));
    }
    EXPECT_EQ(V(MarkerTo(a::m4), x) > leftmost, true);
    EXPECT_EQ(V(MarkerTo(a::s34), x), leftmost);
    ASSERT_NO_FATAL_FAILURE(ResumedOn(Save(cleared, 34), a::s34));
    G().Frames(kRestFrames);
    ASSERT_NO_FATAL_FAILURE(Enters(a::s34));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
