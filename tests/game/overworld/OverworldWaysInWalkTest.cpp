// Each map's ways on to the other maps that are open to a player who has
// cleared only the intro: a file resumed on a map's first stage marker, the
// arrow that leads onto a switch takes the token to the next map, where it
// comes in from beyond the room's edge and walks in by itself to a marker
// inside the room. A way in that opened only with a stage the player has not
// cleared would keep the token beyond the edge for good.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace gametest::mapkeys;
using namespace gametest::mapkeys;

constexpr double kMapWidth = 1280, kMapHeight = 720;
constexpr int kRestFrames = 120;

struct Way {
    int32_t from;  // the map
    int map;       // its number in a save
    int stage;     // the marker the file resumes on
    int key;       // the arrow that leads onto the switch
    int32_t to;    // the map the switch leads to
};

class OverworldWaysIn : public gametest::MapWalk {};

TEST_F(OverworldWaysIn, EachWayToAnotherMapWalksInThereWithOnlyTheIntroCleared) {
    const Way ways[] = {
        {a::w1, 1, 61, kDown, a::w6},  {a::w4, 4, 27, kDown, a::w5},  {a::w4, 4, 27, kRight, a::w3},
        {a::w5, 5, 36, kRight, a::w4}, {a::w6, 6, 44, kRight, a::w1}, {a::w7, 7, 45, kRight, a::w6},
        {a::w3, 3, 21, kRight, a::w2}, {a::w2, 2, 11, kRight, a::w1},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE("from room " + std::to_string(way.from) + " by key " + std::to_string(way.key) + " to room " +
                     std::to_string(way.to));
        Start({{"Save1.save", ProgressSave({61}, "0|-1", way.map, way.stage)}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(way.from, kRoomChangeFrames)) << "the file did not resume on its map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << Where();
        G().Frames(10);
        Press(way.key);
        if (!InRoom(way.to, kRoomChangeFrames)) {
            ADD_FAILURE() << "the way did not lead to the map" << Where();
            continue;
        }
        EXPECT_TRUE(Until([&] {
            return Resting() && V(Token(), x) >= 0 && V(Token(), x) < kMapWidth && V(Token(), y) >= 0 &&
                   V(Token(), y) < kMapHeight;
        }, kRestFrames * 4))
            << "the token never walked into the map" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
