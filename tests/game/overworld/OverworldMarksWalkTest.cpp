// The full-clear marks on the first map's stage markers for a file held by
// a player who has finished the game. Once the game is finished, each
// marker counts its stage's moon coins found, and a cleared stage with a
// moon coin still to find carries the full-clear mark; a stage with
// everything found carries none. Before the game is finished no marker
// carries it. The files are saves of file 0 resumed by the first card on
// the third stage's marker. (The mark itself is not read back as pixels:
// the stand-in path stamps are drawn over the markers they lead to.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The story event of the game's ending.
constexpr int kEndingEvent = 4;
// The first two stages each hold three moon coins.
constexpr int kMoons = 3;

class OverworldMarksWalk : public gametest::MapWalk {
protected:
    // A file with the first three stages cleared, everything of the first
    // stage found and the second's moon coins but its second, the token on
    // the third stage's marker; the game finished or not.
    std::string Save(bool finished) {
        const std::string save = ProgressSave({1, 2, 3}, "0|-1", 1, 3);
        if (save.empty()) return save;
        std::string held = WithEntries(save, "stage_Clears", {{ClearIndex(1), "2"}, {ClearIndex(2), "2"}});
        held = WithEntries(held, "coins_Moon", {{0, "2-2-2-0-0"}, {1, "2-0-2-0-0"}});
        held = WithEntries(held, "coins_Cloud", {{0, "2"}, {1, "2"}});
        held = WithEntries(held, "coins_Comet", {{0, "2"}, {1, "2"}});
        return finished ? WithEntries(held, "game_Events", {{kEndingEvent, "1"}}) : held;
    }
    // The marker's moon-coin slots as it counts them.
    std::vector<double> Moons(const Val& marker) {
        std::vector<double> found;
        for (int i = 0; i < kMoons; ++i) found.push_back(ToReal(F().Of(marker)[cMoon][double(i)]));
        return found;
    }
};

TEST_F(OverworldMarksWalk, AFinishedGameMarksTheClearedStagesWithCoinsStillToFind) {
    struct Case {
        bool finished;
        bool firstMarked, secondMarked;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished ? "the game finished" : "the game not finished");
        ASSERT_EQ(OnTheFirstMap(Save(c.finished)), "") << Where();
        ASSERT_TRUE(On(MarkerTo(a::s3))) << Where();
        const Val first = MarkerTo(a::s1), second = MarkerTo(a::s2);
        EXPECT_EQ(V(first, drawFullClear), c.firstMarked) << "the first stage's mark";
        EXPECT_EQ(V(second, drawFullClear), c.secondMarked) << "the second stage's mark";
        if (c.finished) {
            EXPECT_EQ(Moons(first), (std::vector<double>{1, 1, 1}));
            EXPECT_EQ(Moons(second), (std::vector<double>{1, 0, 1}));
        }
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
