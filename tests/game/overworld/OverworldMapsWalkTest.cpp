// The overworld maps beyond the first, played by key presses alone through
// the real start-up. A save of file 0 with every stage cleared and the
// first stage's secret exit resumes on the first map; the path from the
// secret path's end climbs onto the switch to w2, where the token enters the
// world from beyond the right side, over the switch back to the first map
// without setting it off, and stops on the eleventh stage's marker. From
// there the maps' switches lead on from map to map and back, and at last to
// the first map, where the token comes in from above down to the secret
// path's end. A file resumed on a map's stage marker keeps the token at
// rest there.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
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

constexpr int kRight = 39;
constexpr int kUp = 38;
constexpr int kDown = 40;
// The height of every map.
constexpr double kMapHeight = 720;
constexpr int kRoomChangeFrames = 300;
constexpr int kRestFrames = 120;
constexpr double kNoStage = -9999;

class OverworldMapsWalk : public gametest::MapWalk {
protected:
    Val SecretEnd() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, stage) == kNoStage; });
    }
    // Every stage cleared, with the first stage's secret exit, the token on
    // the first stage's marker of the first map, where the secret path
    // starts.
    std::string EveryStageSave() {
        std::vector<int> cleared;
        for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", 1, 1);
        if (save.empty()) return save;
        return WithEntries(save, "stage_Clears", {{ClearIndex(1) + 1, "1"}});
    }
    // The room is entered with the token beyond its edge; it walks in by
    // itself to the marker given, where it rests.
    void EntersTheWorldTo(int32_t room, const std::function<Val()>& to) {
        ASSERT_TRUE(InRoom(room, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return V(Token(), x) > V(Token(), room_width) || V(Token(), y) < 0 || V(Token(), y) > kMapHeight; }, kRestFrames))
            << "the token did not come in from beyond the room" << Where();
        ASSERT_TRUE(Until([&] { return On(to()); }, kRestFrames * 2)) << "the token did not walk in" << Where();
        EXPECT_EQ(V(Token(), enteringWorld), 0);
    }
};

// From the first map up to w2; from the second map's marker the down arrow
// leads onto the switch to w3,
// and on from each map's marker to the next: w3, w4 and w5 are each entered
// from beyond the right side over the switch back, to the stage marker the
// way in ends at. From w5 the right arrow leads back the same way, each map
// entered from below over its switch onward, up to the same marker, and
// at last from w2 to the first map.
TEST_F(OverworldMapsWalk, TheSwitchesLeadOnFromMapToMapAndBack) {
    ASSERT_EQ(OnTheFirstMap(EveryStageSave()), "") << Where();
    Press(kUp);
    ASSERT_TRUE(Until([&] { return On(SecretEnd()); }, kRestFrames * 5)) << "walking the secret path" << Where();
    Press(kUp);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w2, [&] { return MarkerTo(a::s11); }));

    struct Map {
        int32_t room, stage, before, after;
    };
    const Map ring[] = {{a::w2, a::s11, a::w1, a::w3}, {a::w3, a::s21, a::w2, a::w4},
                        {a::w4, a::s27, a::w3, a::w5}, {a::w5, a::s36, a::w4, a::w1}};
    for (size_t k = 1; k < std::size(ring); ++k) {
        Press(kDown);
        const Map& map = ring[k];
        ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(map.room, [&] { return MarkerTo(map.stage); })) << "into room " << map.room;
        EXPECT_EQ(V(SwitchTo(map.before), isActive), 0) << "the switch back fired in room " << map.room;
        EXPECT_EQ(V(SwitchTo(map.after), isActive), 0) << "room " << map.room;
    }
    for (size_t k = std::size(ring) - 1; k > 0; --k) {
        Press(kRight);
        const Map& map = ring[k - 1];
        ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(map.room, [&] { return MarkerTo(map.stage); })) << "back into room " << map.room;
        EXPECT_EQ(V(SwitchTo(map.after), isActive), 0) << "the switch onward fired in room " << map.room;
    }
    Press(kRight);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w1, [&] { return SecretEnd(); }));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
