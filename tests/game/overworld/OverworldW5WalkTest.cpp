// The fifth and sixth maps walked from stage to stage by key presses alone,
// through the real start-up, on files resumed there. From the fifth map's
// thirty-sixth stage's marker, where the ways from w4 and w1 end, an open
// way climbs and turns left to the thirty-seventh stage's marker; from there
// the stages step down to the lower right, each way opened by the clear of
// the stage it leaves, and the thirty-seventh stage's secret path, opened by
// its secret exit, leads down to the moth hut's marker. On the sixth map an open way laid the
// same way leads from the forty-fourth stage's marker, where the ways from
// w1 and w7 end, to the forty-third's. The token rests on each marker with
// the panel showing its stage, and a confirm there enters the stage.
#include <gtest/gtest.h>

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

constexpr int kRestFrames = 240;
// The stage the moth hut's marker stands for.
constexpr double kHutStage = 42;

class OverworldW5W6Walk : public gametest::MapWalk {
protected:
    // A save of file 0 with the stages given cleared, resumed on the map
    // (its number) at the marker of stage `at`; with the thirty-seventh
    // stage's secret exit when asked.
    std::string MapSave(int map, const std::vector<int>& cleared, int at, bool secretExit) {
        const std::string save = ProgressSave(cleared, "0|-1", map, at);
        if (save.empty() || !secretExit) return save;
        return WithEntries(save, "stage_Clears", {{ClearIndex(37) + 1, "1"}});
    }
    static std::vector<int> StagesUpTo(int last) {
        std::vector<int> stages = {61};
        for (int stage = 1; stage <= last; ++stage) stages.push_back(stage);
        return stages;
    }
    std::string FifthMapSave(const std::vector<int>& cleared, int at, bool secretExit) {
        return MapSave(5, cleared, at, secretExit);
    }
    // The game started on the save and resumed by the first card, the token
    // resting on the map. Empty when so.
    std::string ResumedOn(const std::string& save, int32_t map = a::w5) {
        if (save.empty()) return "no save to start on";
        Start({{"Save1.save", save}});
        if (!m_game || !G().ok()) return "the game did not start";
        const std::string card = IntoTheFirstCard();
        if (!card.empty()) return card;
        if (!InRoom(map, kRoomChangeFrames)) return "file 0 did not resume on the map";
        if (!Until([&] { return Resting(); }, kRestFrames)) return "the token never came to rest";
        return "";
    }
    double Panel() { return ToReal(F().global[g::HUD_StageNumber]); }
    // The token walks by the key to the marker and rests there, the panel
    // showing the marker's stage.
    void WalksTo(int key, int32_t room, double stage) {
        Press(key);
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, kRestFrames)) << "walking with key " << key << Where();
        G().Frames(20);
        EXPECT_TRUE(On(MarkerTo(room))) << "the token did not stay on the marker" << Where();
        EXPECT_EQ(Panel(), stage) << "the panel on the marker to room " << room << Where();
    }
    // A press that leads nowhere: the token stays at rest on the marker.
    void StaysOn(int key, int32_t room) {
        Press(key);
        G().Frames(60);
        EXPECT_TRUE(On(MarkerTo(room))) << "key " << key << " walked the token off" << Where();
    }
    // The first piece of the way that starts beside the marker to room and
    // runs the way given (right or down).
    Val StartBeside(int32_t room, bool down) {
        const Val marker = MarkerTo(room);
        const int32_t object = down ? a::oOverworldPath_Straight_UD : a::oOverworldPath_Straight_LR;
        return Find(object, [&](const Val& p) {
            return IsTrue(F().Of(p)[isStart]) && (down ? V(p, x) == V(marker, x) && V(p, y) > V(marker, y)
                                                       : V(p, y) == V(marker, y) && V(p, x) > V(marker, x));
        });
    }
};

// Every stage cleared, with the thirty-seventh stage's secret exit: every
// piece of the map is shown, and from the thirty-sixth stage's marker the
// token walks to every marker of the map in the stages' order, resting on
// each with its stage on the panel: along the open way to the thirty-seventh
// stage's, down the steps to the forty-first's and on to the moth hut's.
// From there it walks the secret path up and down again, back to the
// forty-first stage's marker, up the steps and the open way to the
// thirty-sixth stage's marker, where a confirm enters that stage.
TEST_F(OverworldW5W6Walk, TheTokenWalksFromStageToStageAndEntersOne) {
    std::vector<int> every;
    for (int stage = 1; stage <= 100; ++stage) every.push_back(stage);
    ASSERT_EQ(ResumedOn(FifthMapSave(every, 36, true)), "") << Where();
    ASSERT_TRUE(On(MarkerTo(a::s36))) << Where();
    G().Frames(20);
    EXPECT_EQ(Panel(), 36) << Where();
    for (const Val& piece : All(a::pOverworldPath)) {
        if (Eq(F().Of(piece)[object_index], Obj(a::oOverworldPath_Marker))) continue;
        EXPECT_EQ(V(piece, isActive), 2) << "a piece at " << V(piece, x) << "," << V(piece, y) << " is not shown";
        EXPECT_EQ(V(piece, visible), 1) << "a piece at " << V(piece, x) << "," << V(piece, y);
    }
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s37, 37));
    double stage = 38;
    for (int32_t room : {a::s38, a::s39, a::s40, a::s41}) ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, room, stage++));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::m5, kHutStage));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s37, 37));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::m5, kHutStage));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, a::s41, 41));
    for (int32_t room : {a::s40, a::s39, a::s38, a::s37, a::s36}) {
        Press(kUp);
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, kRestFrames)) << "back to room " << room << Where();
    }
    G().Frames(30);
    EXPECT_TRUE(On(MarkerTo(a::s36))) << "the way back led off the marker" << Where();
    EXPECT_EQ(Panel(), 36) << Where();
    Press(kJump);
    EXPECT_TRUE(InRoom(a::s36, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The way on from a marker stays hidden until the stage is cleared, and the
// secret path until the secret exit is: with stages up to the thirty-sixth
// cleared the token walks the open way to the thirty-seventh stage's marker
// and no further; with the thirty-seventh cleared by its normal exit the
// climb opens and the secret path stays shut.
TEST_F(OverworldW5W6Walk, TheWaysOnOpenWithTheirStagesClears) {
    struct Case {
        int last;
        bool climbOpen;
    };
    for (const Case c : {Case{36, false}, Case{37, true}}) {
        SCOPED_TRACE("stages cleared up to " + std::to_string(c.last));
        ASSERT_EQ(ResumedOn(FifthMapSave(StagesUpTo(c.last), 36, false)), "") << Where();
        ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s37, 37));
        const Val climb = StartBeside(a::s37, false), secret = StartBeside(a::s37, true);
        ASSERT_TRUE(Ne(climb, -4) && Ne(secret, -4)) << "the ways from the marker have no start pieces";
        EXPECT_EQ(V(climb, visible), c.climbOpen ? 1 : 0);
        EXPECT_EQ(V(secret, visible), 0) << "the secret path shows without the secret exit";
        ASSERT_NO_FATAL_FAILURE(StaysOn(kDown, a::s37));
        ASSERT_NO_FATAL_FAILURE(StaysOn(kLeft, a::s37));
        if (c.climbOpen) {
            ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, a::s38, 38));
            ASSERT_NO_FATAL_FAILURE(StaysOn(kRight, a::s38));
        } else {
            ASSERT_NO_FATAL_FAILURE(StaysOn(kRight, a::s37));
        }
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

// On the sixth map the open way leads from the forty-fourth stage's marker
// to the forty-third's and back, the token resting on each with its stage
// on the panel, and off neither onto the ways to w1 and w7.
TEST_F(OverworldW5W6Walk, TheSixthMapsOpenWayLeadsToTheFortyThirdStageAndBack) {
    ASSERT_EQ(ResumedOn(MapSave(6, StagesUpTo(42), 44, false), a::w6), "") << Where();
    ASSERT_TRUE(On(MarkerTo(a::s44))) << Where();
    for (const Val& piece : All(a::pOverworldPath)) {
        if (Eq(F().Of(piece)[object_index], Obj(a::oOverworldPath_Marker))) continue;
        if (V(piece, y) < 400) EXPECT_EQ(V(piece, isActive), 2) << "a piece at " << V(piece, x) << "," << V(piece, y);
    }
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s43, 43));
    ASSERT_NO_FATAL_FAILURE(StaysOn(kRight, a::s43));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kUp, a::s44, 44));
    G().Frames(60);
    EXPECT_EQ(G().Room(), a::w6);
    EXPECT_EQ(V(SwitchTo(a::w1), isActive), 0);
    EXPECT_EQ(V(SwitchTo(a::w7), isActive), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file resumed on a map's leftmost marker (the fifth map's
// thirty-seventh stage's, the sixth map's forty-third stage's) sets the
// token down there with the marker's stage on the panel, and a confirm
// enters the stage.
TEST_F(OverworldW5W6Walk, AFileResumedOnTheLeftmostMarkerShowsItsStageAndEntersIt) {
    struct Case {
        int map;
        int32_t room;
        int stage;
        int32_t stageRoom;
    };
    for (const Case c : {Case{5, a::w5, 37, a::s37}, Case{6, a::w6, 43, a::s43}}) {
        SCOPED_TRACE("map " + std::to_string(c.map));
        ASSERT_EQ(ResumedOn(MapSave(c.map, StagesUpTo(c.stage), c.stage, false), c.room), "") << Where();
        ASSERT_TRUE(On(MarkerTo(c.stageRoom))) << Where();
        G().Frames(30);
        EXPECT_TRUE(On(MarkerTo(c.stageRoom))) << Where();
        EXPECT_EQ(Panel(), c.stage) << Where();
        Press(kJump);
        EXPECT_TRUE(InRoom(c.stageRoom, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

}  // namespace
