// The seventh map walked by key presses alone through the real start-up. A
// save of file 0 resumed on the map's entry marker, the forty-fifth stage's
// secret-exit room: the rooms of the later secret exits follow one another
// down to the comet gate, each way opened by the clear of the stage whose
// marker it leaves, and the five minigames' markers hang below them. The
// panel shows the stage of each marker the token rests on, and a confirm
// enters the marker's room.
#include <gtest/gtest.h>

#include <functional>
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
// The map's number in a save, and the comet gate's story event.
constexpr int kMap = 7;
constexpr int kCometEvent = 5;
// The stage of the map's entry marker. The minigames' markers stand for the
// minigames of stages 9, 19, 26, 35 and 42.
constexpr int kEntryStage = 45;

class OverworldW7Walk : public gametest::MapWalk {
protected:
    Val CometGate() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, gameEvent) == kCometEvent; });
    }
    // The stages up to the one given cleared, the token on the marker of the
    // stage given on the seventh map.
    std::string ClearedUpTo(int last, int resumeAt) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= last; ++stage) cleared.push_back(stage);
        return ProgressSave(cleared, "0|-1", kMap, resumeAt);
    }
    // The file resumed by the first card: the game comes to the seventh map
    // and the token rests on the marker that leads to room.
    std::string ResumedOn(const std::string& save, int32_t room) {
        if (save.empty()) return "no save to start on";
        Start({{"Save1.save", save}});
        if (!m_game || !G().ok()) return "the game did not start";
        const std::string card = IntoTheFirstCard();
        if (!card.empty()) return card;
        if (!InRoom(a::w7, kRoomChangeFrames)) return "file 0 did not resume on the seventh map";
        if (!Until([&] { return On(MarkerTo(room)); }, kRestFrames * 2)) return "the token never came to rest on its marker";
        return "";
    }
    // The token walks by the key to the marker and rests there.
    void WalksTo(int key, const Val& marker) {
        Press(key);
        ASSERT_TRUE(Until([&] { return On(marker); }, kRestFrames * 2)) << "walking with key " << key << Where();
    }
    double PanelStage() { return ToReal(F().global[g::HUD_StageNumber]); }
};

// From the entry marker down the secret exits' rooms to the comet gate, up
// to the fifth minigame and back, down to the second and fourth minigames
// and back, then down to the first and third minigames and back up to the
// entry marker, whose room a confirm enters. Every way is walked both ways; the token rests on
// every marker on the way, and the panel shows the stage of each.
TEST_F(OverworldW7Walk, EveryMarkerIsWalkedToAndThePanelShowsItsStage) {
    ASSERT_EQ(ResumedOn(ClearedUpTo(49, kEntryStage), a::s45x), "") << Where();
    EXPECT_EQ(PanelStage(), kEntryStage);
    struct Step {
        int key;
        int32_t room;  // the marker's room; -1 for the comet gate
        int stage;
    };
    const Step walk[] = {
        {kDown, a::s46x, 46}, {kDown, a::s47x, 47},  {kDown, a::s48x, 48},  {kRight, a::s49x, 49}, {kRight, -1, -1},
        {kUp, a::m5, 42},     {kDown, -1, -1},       {kLeft, a::s49x, 49},  {kDown, a::m2, 19},    {kDown, a::m4, 35},
        {kUp, a::m2, 19},     {kUp, a::s49x, 49},    {kLeft, a::s48x, 48},  {kDown, a::m1, 9},     {kDown, a::m3, 26},
        {kRight, a::m1, 9},   {kUp, a::s48x, 48},    {kUp, a::s47x, 47},    {kRight, a::s46x, 46}, {kRight, a::s45x, 45},
    };
    for (const Step& step : walk) {
        SCOPED_TRACE("to the marker of room " + std::to_string(step.room));
        const Val marker = step.room < 0 ? CometGate() : MarkerTo(step.room);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, marker)));
        ASSERT_NO_FATAL_FAILURE(WalksTo(step.key, marker));
        G().Frames(30);
        EXPECT_TRUE(On(marker)) << "the token walked off" << Where();
        EXPECT_EQ(PanelStage(), step.stage);
    }
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s45x, kRoomChangeFrames)) << "the confirm did not enter the marker's room" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the forty-fifth stage cleared but not the forty-sixth, the way on
// from the forty-sixth stage's marker stays hidden and the token cannot
// walk down it; with the forty-sixth cleared too, the way shows and the
// token walks on.
TEST_F(OverworldW7Walk, TheWayOnFromAMarkerOpensOnlyWithItsStagesClear) {
    for (const int last : {45, 46}) {
        SCOPED_TRACE("stages cleared up to " + std::to_string(last));
        ASSERT_EQ(ResumedOn(ClearedUpTo(last, kEntryStage), a::s45x), "") << Where();
        ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, MarkerTo(a::s46x)));
        // The way's first piece, under the marker.
        const Val marker = MarkerTo(a::s46x);
        const Val first = Find(a::oOverworldPath_Straight_UD, [&](const Val& p) {
            return V(p, x) == V(marker, x) && V(p, y) == V(marker, y) + 16;
        });
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, first))) << "no piece leaves the marker from below";
        EXPECT_EQ(V(first, visible), last >= 46 ? 1 : 0);
        EXPECT_EQ(V(first, isActive), last >= 46 ? 2 : 0);
        const Val next = MarkerTo(a::s47x);
        Press(kDown);
        const bool walkedOn = Until([&] { return On(next); }, kRestFrames * 2);
        EXPECT_EQ(walkedOn, last >= 46) << Where();
        if (!walkedOn) EXPECT_TRUE(On(MarkerTo(a::s46x))) << "the token left the marker" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// A file resumed on the map's leftmost stage marker, the third minigame's,
// right of where the map sets the token down: the token rests there, the
// panel shows the minigame's stage, and a confirm enters the minigame.
TEST_F(OverworldW7Walk, AFileResumedOnTheLeftmostMarkerShowsItsStageAndEntersItsRoom) {
    ASSERT_EQ(ResumedOn(ClearedUpTo(49, 26), a::m3), "") << Where();
    const Val marker = MarkerTo(a::m3);
    for (const Val& each : All(a::oOverworldPath_Marker)) {
        if (V(each, stage) >= 1) EXPECT_LE(V(marker, x), V(each, x)) << "a stage's marker lies left of the third minigame's";
    }
    G().Frames(kRestFrames);
    EXPECT_TRUE(On(marker)) << Where();
    EXPECT_EQ(PanelStage(), 26);
    Press(kJump);
    ASSERT_TRUE(InRoom(a::m3, kRoomChangeFrames)) << "the confirm did not enter the minigame" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The comet gate reached from the forty-ninth stage's marker: shut without
// its story event, it keeps its way on shut; with forty comet coins a
// confirm opens it and reveals its way on, and with the event set before,
// the way is open from the start. The way down from the opened gate leads
// onto the switch to w8.
TEST_F(OverworldW7Walk, TheCometGatesWayOnOpensOncePaidOrWithItsEvent) {
    enum class Gate { Shut, Paid, Set };
    for (const Gate kind : {Gate::Shut, Gate::Paid, Gate::Set}) {
        SCOPED_TRACE(kind == Gate::Shut ? "shut" : kind == Gate::Paid ? "paid" : "set");
        std::string save = ClearedUpTo(100, 49);
        // A coin the file holds is a 2 in its list.
        if (kind == Gate::Paid) save = WithEvery(save, "coins_Comet", "2");
        if (kind == Gate::Set) save = WithEntries(save, "game_Events", {{kCometEvent, "1"}});
        ASSERT_EQ(ResumedOn(save, a::s49x), "") << Where();
        ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, CometGate()));
        const Val gate = CometGate();
        EXPECT_EQ(V(gate, sprite_index), kind == Gate::Set ? a::kSpriteGateCometsOpen : a::kSpriteGateCometsShut);
        if (kind == Gate::Paid) {
            Press(kJump);
            EXPECT_EQ(V(gate, activated_Gate), 1) << "the gate did not open" << Where();
            ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::array_Events][kCometEvent]) && Resting(); }, kRestFrames * 3))
                << "the gate's way was never revealed" << Where();
            EXPECT_EQ(V(gate, sprite_index), a::kSpriteGateCometsOpen);
        }
        Press(kDown);
        if (kind == Gate::Shut) {
            G().Frames(kRestFrames);
            EXPECT_TRUE(On(gate)) << "the token went through the shut gate" << Where();
        } else {
            EXPECT_TRUE(InRoom(a::w8, kRoomChangeFrames)) << "the way down from the gate did not lead to w8" << Where();
        }
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
