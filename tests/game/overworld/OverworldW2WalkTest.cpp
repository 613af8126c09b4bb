// The second map walked by key presses alone, through the real start-up,
// on files a player could hold (saves of file 0 resumed by the first card).
// From the eleventh stage's marker, where the ways from w1 and w3 come in,
// an open column climbs to the tenth stage's marker; from there the open way
// runs left along the top and down into the twelfth stage's marker, from
// which the stages climb to the upper right, each way opening with the clear
// of the stage it leaves. A way whose stage is not cleared stays hidden and
// holds the token on its marker. The thirteenth stage's secret exit opens
// the secret path up to the moth hut's marker; its normal clear does not. A file resumed on the leftmost marker shows
// its stage and enters it; a stage played from its marker to its goal
// brings the players back to a way revealed piece by piece, then walked.
#include <gtest/gtest.h>

#include <iterator>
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
constexpr int kWalkFrames = 400;
constexpr int kStageFrames = 1500;

// A step of a walk on the map: the arrow pressed, and the room and stage of
// the marker the token comes to rest on.
struct Step {
    int key;
    int32_t room;
    double stage;
};
// From the eleventh stage's marker: up to the tenth's, left along the top
// and down to the twelfth's, then up the climb to the boss stage's marker.
const Step kTheWholeMap[] = {
    {kUp, a::s10, 10},   {kLeft, a::s12, 12},  {kRight, a::s13, 13}, {kRight, a::s14, 14},
    {kRight, a::s15, 15}, {kRight, a::s16, 16}, {kRight, a::s17, 17}, {kRight, a::s18, 18},
};
// The stage whose secret exit opens the way to the moth hut's marker (the
// hut m2 counts as stage 19).
constexpr int kSecretStage = 13;

class OverworldW2Walk : public gametest::MapWalk {
protected:
    // A save of file 0 with the first map's stages and the second map's
    // given cleared, the token on the marker of stage `on` of w2.
    std::string SecondMapSave(const std::vector<int>& secondMap, int on, bool secret = false) {
        std::vector<int> cleared = {61};
        for (int stage = 1; stage <= 9; ++stage) cleared.push_back(stage);
        cleared.insert(cleared.end(), secondMap.begin(), secondMap.end());
        const std::string save = ProgressSave(cleared, "0|-1", 2, on);
        if (save.empty() || !secret) return save;
        return WithEntries(save, "stage_Clears", {{ClearIndex(kSecretStage) + 1, "1"}});
    }
    // The file resumed by the first card, the token at rest on the map.
    void Resume(const std::string& save) {
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", save}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w2, kRoomChangeFrames)) << "the file did not resume on the second map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << Where();
    }
    double Panel() { return ToReal(F().global[g::HUD_StageNumber]); }
    // The arrow pressed walks the token to the step's marker, where it rests
    // with the marker's stage on the panel.
    void Walk(const Step& step) {
        Press(step.key);
        ASSERT_TRUE(Until([&] { return On(MarkerTo(step.room)); }, kWalkFrames)) << "walking to room " << step.room << Where();
        G().Frames(10);
        EXPECT_TRUE(On(MarkerTo(step.room))) << "the token walked on past room " << step.room << Where();
        EXPECT_EQ(Panel(), step.stage) << "on the marker of room " << step.room;
    }
    // The path piece of the given kind at a place.
    Val PieceAt(int32_t object, double px, double py) {
        return Find(object, [&](const Val& p) { return V(p, x) == px && V(p, y) == py; });
    }
    // The first piece of the way that leaves a climb marker to the right
    // (the thirteenth stage's leaves a little lower, below its secret path's
    // start).
    Val WayOutOf(const Val& marker) {
        return Find(a::oOverworldPath_Straight_LR, [&](const Val& p) {
            return V(p, x) == V(marker, x) + 16 && V(p, y) >= V(marker, y) && V(p, y) <= V(marker, y) + 4;
        });
    }
};

// Every stage of the map cleared: the token walks from the eleventh stage's
// marker to every other marker in the game's order, resting on each with
// its stage on the panel, and a confirm on the boss stage's marker enters
// the boss stage.
TEST_F(OverworldW2Walk, EveryMarkerOfTheMapIsWalkedToInTurn) {
    ASSERT_NO_FATAL_FAILURE(Resume(SecondMapSave({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 11)));
    ASSERT_TRUE(On(MarkerTo(a::s11))) << Where();
    EXPECT_EQ(Panel(), 11);
    for (const Step& step : kTheWholeMap) ASSERT_NO_FATAL_FAILURE(Walk(step));
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s18, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A way of the climb opens only with the clear of the stage it leaves: the
// token walks as far as the clears reach (the ways up to the twelfth
// stage's marker are open without any), and on the last marker the way on
// is hidden and the arrow leaves the token where it is.
TEST_F(OverworldW2Walk, AWayWhoseStageIsNotClearedStaysHiddenAndHoldsTheToken) {
    struct Case {
        std::vector<int> cleared;
        size_t steps;  // of the whole map's walk
        int32_t last;
    };
    const Case cases[] = {{{}, 2, a::s12}, {{12}, 3, a::s13}, {{12, 13, 14}, 5, a::s15}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stopping on room " + std::to_string(c.last));
        ASSERT_NO_FATAL_FAILURE(Resume(SecondMapSave(c.cleared, 11)));
        for (size_t k = 0; k < c.steps; ++k) ASSERT_NO_FATAL_FAILURE(Walk(kTheWholeMap[k]));
        const Val last = MarkerTo(c.last);
        ASSERT_TRUE(On(last)) << Where();
        const Val wayOn = WayOutOf(last);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, wayOn)));
        EXPECT_EQ(V(wayOn, isActive), 0) << "the way on is open";
        EXPECT_FALSE(IsTrue(F().Of(wayOn)[visible])) << "the way on is shown";
        Press(kRight);
        G().Frames(30);
        EXPECT_TRUE(On(last)) << "the token left on a hidden way" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The thirteenth stage cleared by its normal exit only: the way on to the
// fourteenth stage's marker is open, the secret path above the marker stays
// hidden and the up arrow leaves the token where it is. Cleared by its
// secret exit as well: the secret path is shown, and the token walks up it
// to the moth hut's marker and back down.
TEST_F(OverworldW2Walk, TheSecretPathToTheMothHutOpensWithTheSecretExitOnly) {
    for (const bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "secret exit cleared" : "normal clear only");
        ASSERT_NO_FATAL_FAILURE(Resume(SecondMapSave({12, 13}, kSecretStage, secret)));
        const Val thirteenth = MarkerTo(a::s13);
        ASSERT_TRUE(On(thirteenth)) << Where();
        const Val column = PieceAt(a::oOverworldPath_Straight_UD, V(thirteenth, x), V(thirteenth, y) - 52);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, column)));
        EXPECT_EQ(V(column, isActive), secret ? 2 : 0) << "the secret path's state";
        EXPECT_EQ(V(WayOutOf(thirteenth), isActive), 2) << "the way on to the fourteenth stage is shut";
        if (secret) {
            ASSERT_NO_FATAL_FAILURE(Walk({kUp, a::m2, 19}));
            ASSERT_NO_FATAL_FAILURE(Walk({kDown, a::s13, 13}));
        } else {
            EXPECT_FALSE(IsTrue(F().Of(column)[visible])) << "the secret path is shown";
            Press(kUp);
            G().Frames(60);
            EXPECT_TRUE(On(thirteenth)) << "the token left on the hidden secret path" << Where();
        }
        ASSERT_NO_FATAL_FAILURE(Walk({kRight, a::s14, 14}));
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

// A file resumed on the twelfth stage's marker, the leftmost one, left of
// where the token starts: the token is set down on it with the stage on the
// panel, and a confirm enters the stage.
TEST_F(OverworldW2Walk, AFileResumedOnTheLeftmostMarkerShowsItsStageAndEntersIt) {
    ASSERT_NO_FATAL_FAILURE(Resume(SecondMapSave({}, 12)));
    ASSERT_TRUE(On(MarkerTo(a::s12))) << Where();
    G().Frames(30);
    EXPECT_TRUE(On(MarkerTo(a::s12))) << Where();
    EXPECT_EQ(Panel(), 12) << "the panel shows no stage on the resumed marker";
    EXPECT_EQ(ToReal(F().global[g::stageNumber]), 12);
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s12, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The fourteenth stage entered from its marker and played on foot to its
// goal: back on the marker the way on to the fifteenth stage's marker is
// revealed piece after piece, from the marker outwards, while the token is
// held, and then walked.
TEST_F(OverworldW2Walk, AStageClearedFromItsMarkerRevealsTheWayOnWhichIsThenWalked) {
    ASSERT_NO_FATAL_FAILURE(Resume(SecondMapSave({12, 13}, 14)));
    const Val fourteenth = MarkerTo(a::s14);
    ASSERT_TRUE(On(fourteenth)) << Where();
    const Val pieces[] = {WayOutOf(fourteenth), PieceAt(a::kBendUpperLeft, V(fourteenth, x) + 52, V(fourteenth, y) - 16),
                          PieceAt(a::oOverworldPath_Straight_UD, V(fourteenth, x) + 64, V(fourteenth, y) - 28)};
    for (const Val& piece : pieces) ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, piece)));
    EXPECT_EQ(V(pieces[0], isActive), 0) << "the way on is open before the clear";
    G().Frames(30);
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s14, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();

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
    ASSERT_TRUE(InRoom(a::w2, kStageFrames)) << "the goal never led back to the map" << Where();
    EXPECT_GE(StageClear(14), 1) << "the stage's clear was not recorded";

    // Back on the map: the pieces are shown one after another, the token
    // held until the last is.
    ASSERT_TRUE(Until([&] { return Resting() || IsTrue(F().global[g::cutscene]); }, kRestFrames * 2)) << Where();
    int shownAt[std::size(pieces)] = {-1, -1, -1};
    bool held = true;
    for (int n = 0; n < kRestFrames * 3 && shownAt[std::size(pieces) - 1] < 0; ++n) {
        G().Frames(1);
        for (size_t k = 0; k < std::size(pieces); ++k) {
            if (shownAt[k] < 0 && V(pieces[k], isActive) == 2) shownAt[k] = n;
        }
        if (shownAt[std::size(pieces) - 1] < 0) held = held && IsTrue(F().global[g::cutscene]);
    }
    EXPECT_GT(shownAt[0], 0) << "the way was shown at once, not revealed";
    EXPECT_LT(shownAt[0], shownAt[1]);
    EXPECT_LT(shownAt[1], shownAt[2]);
    EXPECT_TRUE(held) << "the token was free during the reveal";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::cutscene]) && Resting(); }, kRestFrames * 2)) << Where();
    ASSERT_TRUE(On(MarkerTo(a::s14))) << Where();
    ASSERT_NO_FATAL_FAILURE(Walk({kRight, a::s15, 15}));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
