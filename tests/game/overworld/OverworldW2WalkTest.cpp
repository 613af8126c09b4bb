// The second map walked by key presses alone, through the real start-up,
// on files a player could hold (saves of file 0 resumed by the first card).
// From the eleventh stage's marker, where the ways from w1 and w3 come in,
// an open column climbs to the tenth stage's marker; from there the open way
// runs left along the top and down into the twelfth stage's marker, from
// which the stages climb to the upper right, each way opening with the clear
// of the stage it leaves. A way whose stage is not cleared stays hidden and
// holds the token on its marker.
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

constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kJump = 32;
constexpr int kRoomChangeFrames = 300;
constexpr int kRestFrames = 120;
constexpr int kWalkFrames = 400;

// A step of a walk on the map: the arrow pressed, and the room and stage of
// the marker the token comes to rest on.
struct Step {
    int key;
    int32_t room;
    double stage;
};
// From the eleventh stage's marker: up to the tenth's, left along the top
// and down to the twelfth's, then up the climb to the boss stage's marker
// (the moth hut m2 counts as stage 19).
const Step kTheWholeMap[] = {
    {kUp, a::s10, 10},  {kLeft, a::s12, 12},  {kRight, a::s13, 13}, {kRight, a::s14, 14}, {kRight, a::s15, 15},
    {kRight, a::m2, 19}, {kRight, a::s16, 16}, {kRight, a::s17, 17}, {kRight, a::s18, 18},
};

class OverworldW2Walk : public gametest::MapWalk {
protected:
    // A save of file 0 with the first map's stages and the second map's
    // given cleared, the token on the marker of stage `on` of w2.
    std::string SecondMapSave(const std::vector<int>& secondMap, int on) {
        std::vector<int> cleared = {61};
        for (int stage = 1; stage <= 9; ++stage) cleared.push_back(stage);
        cleared.insert(cleared.end(), secondMap.begin(), secondMap.end());
        return ProgressSave(cleared, "0|-1", 2, on);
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
    // The first piece of the way that leaves a climb marker to the right.
    Val WayOutOf(const Val& marker) {
        return PieceAt(a::oOverworldPath_Straight_LR, V(marker, x) + 16, V(marker, y));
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

}  // namespace
