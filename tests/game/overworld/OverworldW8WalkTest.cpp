// The eighth map walked by key presses alone, through the real start-up,
// from stage to stage. Its ways: the moon gate's path to the fiftieth
// stage's marker, a climb to the fifty-first, the fifty-first stage's path
// up the map's side and along its top to the fifty-second, and from there a
// staircase down to the left through the stages 53 to 59; apart from them
// the sun gate's path to the sixtieth stage's marker. A file resumed with
// the stages cleared walks the token from the moon gate through every
// marker, each showing its stage on the panel, and back; a way whose
// stage is not cleared stays hidden and shut; the moon gate's way stays
// shut without its event and opens once the gate is paid; a file resumed
// on the leftmost markers shows their stage and enters it on the confirm.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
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

// The default controls: the arrows move, Space jumps (and confirms on the
// map).
constexpr int kRestFrames = 120;
// The height of every map.
constexpr double kMapHeight = 720;
// The comet and moon gates' story events.
constexpr int kCometEvent = 5;
constexpr int kMoonEvent = 6;
// The sun gate's story event.
constexpr int kSunEvent = 7;
// The map's stages, in the order their ways lead.
constexpr int32_t kStageRooms[] = {a::s50, a::s51, a::s52, a::s53, a::s54,
                                   a::s55, a::s56, a::s57, a::s58, a::s59};

class OverworldW8Walk : public gametest::MapWalk {
protected:
    Val MoonGate() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, gameEvent) == kMoonEvent; });
    }
    // The first piece of a way that passes the test (the ways of this map
    // start on a straight piece); -4 for none.
    Val StartPiece(const std::function<bool(const Val&)>& test) {
        for (int32_t object : {a::oOverworldPath_Straight_LR, a::oOverworldPath_Straight_UD}) {
            const Val piece = Find(object, [&](const Val& p) { return IsTrue(F().Of(p)[isStart]) && test(p); });
            if (Ne(piece, -4)) return piece;
        }
        return Val(-4.0);
    }
    // The first piece of the way that leaves the marker of the stage given.
    Val WayFrom(double stageNumber) {
        return StartPiece([&](const Val& p) { return V(p, stage) == stageNumber; });
    }
    Val GateWay() {
        return StartPiece([&](const Val& p) { return V(p, gameEvent) == kMoonEvent; });
    }
    double Panel() { return ToReal(F().global[g::HUD_StageNumber]); }
    // A save of file 0 with the stages 1 to last cleared and the story
    // events given, the token on the marker of the stage given on map map.
    std::string ClearedSave(int last, const std::map<int, std::string>& events, int map, int marker) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= last; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", map, marker);
        if (save.empty() || events.empty()) return save;
        return WithEntries(save, "game_Events", events);
    }
    // Starts a game on the save and resumes file 0 by the first card, the
    // token at rest in room.
    void ResumedIn(const std::string& save, int32_t room) {
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", save}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "");
        ASSERT_TRUE(InRoom(room, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << Where();
    }
    // The token walks by the key to the marker given and rests there.
    void WalksTo(int key, const Val& to) {
        Press(key);
        ASSERT_TRUE(Until([&] { return On(to); }, kRestFrames * 3)) << "walking with key " << key << Where();
        G().Frames(10);
        ASSERT_TRUE(On(to)) << "the token walked on" << Where();
    }
    // A press of the key leaves the token resting where it is.
    void StaysOn(int key, const Val& marker) {
        Press(key);
        G().Frames(60);
        EXPECT_TRUE(On(marker)) << "the token left with key " << key << Where();
    }
};

// With the stages cleared and the moon gate opened, a file resumed on the
// fiftieth stage's marker: down to the moon gate, then from it through the
// ten stage markers in order, the panel showing each one's stage, and back
// the whole way to the gate, the panel showing each again; on the way out again the confirm on the
// fifty-first stage's marker enters its stage.
TEST_F(OverworldW8Walk, FromTheMoonGateThroughEveryStageAndBack) {
    ASSERT_NO_FATAL_FAILURE(ResumedIn(ClearedSave(60, {{kMoonEvent, "1"}}, 8, 50), a::w8));
    const Val gate = MoonGate();
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, gate));
    // Right to the first two, along the top to the third, then down the
    // staircase.
    const int outward[] = {kRight, kRight, kRight, kDown, kDown, kDown, kDown, kDown, kDown, kDown};
    for (size_t k = 0; k < std::size(kStageRooms); ++k) {
        SCOPED_TRACE("stage " + std::to_string(50 + k));
        ASSERT_NO_FATAL_FAILURE(WalksTo(outward[k], MarkerTo(kStageRooms[k])));
        EXPECT_EQ(Panel(), 50 + double(k)) << "the panel does not show the marker's stage" << Where();
    }
    // Past the last stage no way leads on.
    StaysOn(kDown, MarkerTo(a::s59));
    StaysOn(kLeft, MarkerTo(a::s59));
    const int back[] = {kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kDown};
    for (size_t k = std::size(kStageRooms) - 1; k > 0; --k) {
        SCOPED_TRACE("back to stage " + std::to_string(50 + k - 1));
        ASSERT_NO_FATAL_FAILURE(WalksTo(back[std::size(kStageRooms) - 1 - k], MarkerTo(kStageRooms[k - 1])));
        EXPECT_EQ(Panel(), 50 + double(k - 1)) << "the panel does not show the marker's stage" << Where();
    }
    ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, gate));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, MarkerTo(a::s50)));
    ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, MarkerTo(a::s51)));
    EXPECT_EQ(Panel(), 51);
    Press(kJump);
    EXPECT_TRUE(InRoom(a::s51, kRoomChangeFrames)) << "the confirm did not enter the stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file with the map's stages cleared only up to one: the way to the next
// marker is open and walked, and there the panel shows that marker's stage,
// but the way on from it stays hidden and the token cannot take it.
TEST_F(OverworldW8Walk, AWayStaysShutUntilTheStageItLeavesIsCleared) {
    struct Shut {
        int last;
        int key;
        int32_t to;
        int on;
    };
    const Shut rows[] = {{50, kRight, a::s51, kRight}, {51, kRight, a::s52, kDown}, {55, kDown, a::s56, kDown}};
    for (const Shut& row : rows) {
        SCOPED_TRACE("cleared up to stage " + std::to_string(row.last));
        ASSERT_NO_FATAL_FAILURE(ResumedIn(ClearedSave(row.last, {{kMoonEvent, "1"}}, 8, row.last), a::w8));
        ASSERT_NO_FATAL_FAILURE(WalksTo(row.key, MarkerTo(row.to)));
        EXPECT_EQ(Panel(), row.last + 1);
        const Val way = WayFrom(row.last + 1);
        ASSERT_TRUE(Ne(way, -4)) << "no way leaves the marker";
        EXPECT_EQ(V(way, visible), 0) << "the way on is shown";
        EXPECT_EQ(V(way, isActive), 0) << "the way on is open";
        StaysOn(row.on, MarkerTo(row.to));
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Without the moon gate's event its way stays hidden: a file resumed on the
// fiftieth stage's marker cannot walk down to the gate. With the moon coins
// collected the gate, come to from the seventh map past the opened comet
// gate, opens on the confirm: its way is revealed, the event recorded, and
// the right arrow walks the token to the fiftieth stage's marker.
TEST_F(OverworldW8Walk, TheMoonGatesWayOpensOnlyOnceTheGateIsPaid) {
    ASSERT_NO_FATAL_FAILURE(ResumedIn(ClearedSave(60, {}, 8, 50), a::w8));
    ASSERT_TRUE(Ne(GateWay(), -4)) << "no way leaves the moon gate";
    EXPECT_EQ(V(GateWay(), visible), 0) << "the gate's way is shown";
    StaysOn(kDown, MarkerTo(a::s50));

    // On w7 the comet gate lies right of the forty-ninth stage's
    // secret-exit marker.
    const std::string save = ClearedSave(60, {{kCometEvent, "1"}}, 7, 49);
    ASSERT_NO_FATAL_FAILURE(ResumedIn(WithEvery(save, "coins_Moon", "2-2-2-2-2"), a::w7));
    ASSERT_TRUE(Until([&] { return On(MarkerTo(a::s49x)); }, kRestFrames)) << Where();
    ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, Find(a::oOverworldPath_Marker, [&](const Val& m) {
        return V(m, gameEvent) == kCometEvent;
    })));
    Press(kDown);
    ASSERT_TRUE(InRoom(a::w8, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return V(Token(), y) > kMapHeight; }, kRestFrames)) << "the token did not come in from below" << Where();
    ASSERT_TRUE(Until([&] { return On(MoonGate()); }, kRestFrames * 2)) << "the token did not walk in" << Where();
    const Val gate = MoonGate();
    EXPECT_EQ(V(GateWay(), visible), 0) << "the gate's way is shown before the gate is paid";
    G().Frames(30);
    Press(kJump);
    EXPECT_EQ(V(gate, activated_Gate), 1) << "the gate did not open" << Where();
    EXPECT_EQ(V(gate, sprite_index), a::kSpriteGateMoonsOpen);
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::array_Events][kMoonEvent]) && Resting(); }, kRestFrames * 3))
        << "the gate's way was never revealed" << Where();
    EXPECT_EQ(V(GateWay(), visible), 1);
    ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, MarkerTo(a::s50)));
    EXPECT_EQ(Panel(), 50);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file resumed on the map's leftmost stage marker, and on the sixtieth
// stage's, off the staircase: the token is set down on the marker, the
// panel shows its stage (the fifty-ninth's row with the sun coin's slot;
// the sixtieth's again once walked to the sun gate and back), and the
// confirm enters it.
TEST_F(OverworldW8Walk, AFileResumedOnAMarkerShowsItsStageAndEntersIt) {
    for (const auto& [number, stageRoom] : {std::pair<int, int32_t>{59, a::s59}, {60, a::s60}}) {
        const int32_t room = stageRoom;
        SCOPED_TRACE("stage " + std::to_string(number));
        ASSERT_NO_FATAL_FAILURE(ResumedIn(ClearedSave(60, {{kMoonEvent, "1"}, {kSunEvent, "1"}}, 8, number), a::w8));
        ASSERT_TRUE(Until([&] { return On(MarkerTo(room)); }, kRestFrames)) << Where();
        G().Frames(30);
        EXPECT_TRUE(On(MarkerTo(room))) << Where();
        EXPECT_EQ(Panel(), number) << "the panel does not show the marker's stage";
        // The fifty-ninth stage's stats row ends with the sun coin's slot,
        // drawn with the frames; the sixtieth stage has none.
        const Val panel = First(a::oGUI_Overworld);
        EXPECT_EQ(V(panel, cSun), number == 59 ? 1 : 0);
        if (number == 59) {
            const gametest::Drawing drawing;
            G().Frames(3);
            const Val slots = F().Of(panel)[mothSlot];
            const double count = ToReal(F().Call(fn::array_length, slots));
            ASSERT_GT(count, 0) << "the panel lays out no stats row";
            EXPECT_TRUE(Eq(F().Of(panel)[mothSlot][count - 1][0.0], Obj(a::oSunCoin))) << "the row ends with no sun coin";
        } else {
            // Up the opened sun gate's path to the gate and back down.
            ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, Find(a::oOverworldPath_Marker, [&](const Val& m) {
                return V(m, gameEvent) == kSunEvent;
            })));
            ASSERT_NO_FATAL_FAILURE(WalksTo(kDown, MarkerTo(room)));
            EXPECT_EQ(Panel(), number) << "the panel does not show the marker's stage after the walk back";
        }
        Press(kJump);
        EXPECT_TRUE(InRoom(room, kRoomChangeFrames)) << "the confirm did not enter the stage" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
