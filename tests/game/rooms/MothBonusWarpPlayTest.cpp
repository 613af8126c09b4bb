// Moth-hut mode's hint for a coin behind a bonus warp in the third boss's
// arena, played by key presses through the real start-up: a file resumed on
// stage 25's marker goes to the hub's hint shop and back, buys the offer for
// a comet shard that one of the arena's bonus warps holds, and in the stage
// the moth is sent to that warp. The arena's warps wait above the room until
// the boss is beaten; the hint brings them down to the boss's anchor first,
// so that the moth flies to a spot in the arena and not above the room.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kJump = 32, kUp = 38;
constexpr int kRoomChangeFrames = 600, kRestFrames = 240;
constexpr int kIntroStage = 61;
// The third map, and its stage with the third boss's arena.
constexpr int kMap = 3, kStage = 25;
// Where the moth's fly point lies from the spot it is sent to.
constexpr double kHomeFromSpotX = 5, kHomeFromSpotY = 15;

class MothBonusWarp : public gametest::MapWalk {
protected:
    // A file with the intro and the stages up to 25 cleared and star coins to
    // spend, resumed on stage 25's marker on the third map, then the hub's
    // hint shop entered by the up arrow and back on the map in moth-hut mode.
    void OnTheMarkerInMothMode() {
        std::vector<int> cleared = {kIntroStage};
        for (int stage = 1; stage <= kStage; ++stage) cleared.push_back(stage);
        std::string save = ProgressSave(cleared, "0|-1", kMap, kStage);
        ASSERT_FALSE(save.empty()) << "no save to start on";
        Start({{"Save1.save", With(save, "coins_Star", "500")}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w3, kRoomChangeFrames)) << "the file did not resume on its map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, 2 * kRestFrames)) << Where();
        ASSERT_TRUE(G().Enter(a::m0));
        G().Frames(60);
        ASSERT_TRUE(WalkOnto(First(a::oEvent_Arcade_HintShop))) << "the hint shop stands where no walk meets it";
        Press(kUp);
        ASSERT_TRUE(InRoom(a::w3, kRoomChangeFrames)) << "the shop did not lead back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the hint shop set no moth-hut mode";
        ASSERT_TRUE(OnMarkerTo(a::s25)) << "the token is not on the stage's marker" << Where();
    }
};

// The marker's offer holds a row for each comet shard of the stage; the row
// for the shard is chosen by the right arrow and bought. The stage lays no
// shard out itself: the warp that holds it stands at the arena's anchor, and
// the moth is sent there.
TEST_F(MothBonusWarp, AHintForAShardBehindAnArenaWarpSendsTheMothToTheWarpAtTheBossAnchor) {
    constexpr double kShard = 3;
    ASSERT_NO_FATAL_FAILURE(OnTheMarkerInMothMode());

    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    ASSERT_EQ(BuyHint(a::oCometShard, kShard), "") << Where();
    ASSERT_TRUE(InRoom(a::s25, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, 60)) << "no moth came" << Where();

    for (const Val& each : All(a::oCometShard)) {
        ASSERT_NE(V(each, coinNumber), kShard) << "the stage lays the shard out itself";
    }
    const Val warp = Find(a::kBonusWarp, [&](const Val& w) {
        return Eq(F().Of(w)[hasCoin], Obj(a::oCometShard)) && V(w, hasCoinNumber) == kShard;
    });
    ASSERT_GE(ToReal(warp), 0) << "no warp of the stage holds the shard";
    const Val arena = First(a::oCutscene_Boss3);
    ASSERT_GE(ToReal(arena), 0) << "the stage holds no third boss";
    // The warp is placed above the room; the hint has brought it into the
    // arena, on its floor's level, before sending the moth.
    EXPECT_GE(V(warp, x), V(arena, bbox_left)) << "the warp is not in the arena";
    EXPECT_LE(V(warp, x), V(arena, bbox_right)) << "the warp is not in the arena";
    EXPECT_GE(V(warp, y), V(arena, bbox_top)) << "the warp still waits above the room";
    EXPECT_LE(V(warp, y), V(arena, bbox_bottom)) << "the warp is not in the arena";
    const Val moth = First(a::oVaduv);
    EXPECT_EQ(V(moth, flyPointX_Start), V(warp, x) + kHomeFromSpotX) << "the moth was not sent to the warp";
    EXPECT_EQ(V(moth, flyPointY_Start), V(warp, y) + kHomeFromSpotY) << "the moth was not sent to the warp";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
