// The first map's path revealed in play, through the real start-up and the
// keyboard: a file with the intro cleared resumed, the first stage entered
// from its marker and played to its goal; back on the map the path from the
// first stage's marker on is revealed stamp by stamp, and each stamp plays its sprite's frames once, from the first to
// the last, where it stays.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
constexpr int kRoomChangeFrames = 300, kStageFrames = 1500, kRevealFrames = 900;

class PathStampsPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return " in room " + std::to_string(G().Room()) + G().Errors(m_errors); }
    // File 0 with the intro cleared resumed on the first map; the right
    // arrow walks the token to the first stage's marker, a confirm enters
    // the stage and a walk to its goal, jumping up onto it, plays it to
    // there, whose first clear leads back to the map. Empty when it did, else
    // what did not come.
    std::string ClearTheFirstStage() {
        const std::string resumed = OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 61));
        if (!resumed.empty()) return resumed;
        if (StageClear(1) != 0) return "the first stage is cleared already";
        Press(kRight);
        if (!Until([&] { return Resting() && Eq(MarkerTo(a::s1), MarkerUnderToken()); }, 240)) {
            return "the token never came to the first stage's marker";
        }
        G().Frames(30);
        Press(kJump);
        if (!InRoom(a::s1, kRoomChangeFrames)) return "the marker did not enter its stage";
        if (!Until([&] { return TakesInput() && Exists(a::oGoal_Spring); }, 120)) return "the stage holds no goal";
        // The walk right to the goal first, off each climbable it catches
        // on, then onto the goal's spring.
        const Val goal = First(a::oGoal_Spring);
        const Val player = First(a::kPlayerOne);
        IO_OnKeyDown(kRight, 0, false);
        UntilOffClimbables([&] { return V(player, bbox_right) >= V(goal, bbox_left) - 40; }, kStageFrames);
        IO_OnKeyUp(kRight, 0);
        const std::string walked = OnTo(goal, [&] { return G().Room() != a::s1; }, kStageFrames);
        if (!walked.empty()) return walked;
        if (!InRoom(a::w1, kRoomChangeFrames)) return "the first stage's goal never led back to the map";
        if (StageClear(1) == 0) return "the first stage's clear was not recorded";
        return "";
    }
    // The marker the resting token stands on, or no instance.
    Val MarkerUnderToken() {
        const Val token = First(a::oOverworldPlayer);
        return Find(a::oOverworldPath_Marker,
                    [&](const Val& m) { return V(m, x) == V(token, x) && V(m, y) == V(token, y); });
    }
    // The path pieces of the room (the markers are no pieces).
    std::vector<Val> Pieces() {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pOverworldPath)))); k < n; ++k) {
            const Val piece = F().Call(fn::instance_find, Obj(a::pOverworldPath), double(k));
            if (!Eq(F().Of(piece)[object_index], Obj(a::oOverworldPath_Marker))) found.push_back(piece);
        }
        return found;
    }
};

// Back from the first stage's first clear, the path on from its marker is
// revealed: its
// pieces go from hidden to being revealed to shown, and every stamp a piece
// shows plays the stamp sprite's frames once, each step a quarter frame on
// from the step that shows it, up to the sprite's last frame, where it stays.
TEST_F(PathStampsPlay, EachRevealedStampPlaysItsFramesOnceUpToTheLast) {
    ASSERT_EQ(ClearTheFirstStage(), "") << Where();
    const Val stamp = kwl::Frame::AssetRef(REF_SPRITE, a::kSpritePathStamp);
    const double last = ToReal(F().Call(fn::sprite_get_number, stamp)) - 1;
    ASSERT_GE(last, 1) << "the stamp has a single frame to play";
    // Per piece and row, the frames its stamp was seen on.
    std::map<std::pair<double, int>, std::set<double>> seen;
    std::set<double> revealed;
    const bool done = Until([&] {
        bool anyRevealing = false;
        for (const Val& piece : Pieces()) {
            const double state = V(piece, isActive);
            if (state == 1) anyRevealing = true;
            if (state == 1) revealed.insert(ToReal(piece));
            if (!revealed.count(ToReal(piece))) continue;
            const int rows = int(V(piece, drawArray));
            for (int r = 0; r < rows; ++r) {
                seen[{ToReal(piece), r}].insert(ToReal(F().Of(piece)[spriteArray][double(r)][2.0]));
            }
        }
        if (revealed.empty() || anyRevealing) return false;
        for (const auto& [row, frames] : seen) {
            if (*frames.rbegin() < last) return false;
        }
        return true;
    }, kRevealFrames);
    ASSERT_FALSE(revealed.empty()) << "no piece of the path was revealed" << Where();
    ASSERT_TRUE(done) << "the reveal did not end with every stamp on its last frame" << Where();
    for (const auto& [row, frames] : seen) {
        SCOPED_TRACE("piece " + std::to_string(row.first) + " row " + std::to_string(row.second));
        // The step that shows a row already moves its stamp a quarter on.
        EXPECT_EQ(*frames.begin(), 0.25) << "the stamp did not start on its first frame";
        EXPECT_EQ(*frames.rbegin(), last) << "the stamp went past its last frame";
        // A quarter frame a step: every quarter up to the last.
        EXPECT_EQ(frames.size(), size_t(last * 4)) << "the stamp skipped frames";
    }
    for (double piece : revealed) EXPECT_EQ(V(Val(piece), isActive), 2) << "piece " << piece << " is not shown";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
