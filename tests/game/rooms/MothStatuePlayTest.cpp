// Moth-hut mode's hint for a coin a statue holds, played by key presses
// through the real start-up: a file resumed on a stage's marker goes to the
// hub's hint shop and back, buys the offer for the coin the stage's empty
// statue gives, and in the stage the moth is sent to that statue. Stage
// 16's statue (second map) gives the stage's cloud coin; stage 50's
// (eighth map) gives the fifth comet shard, while the stage's other shards
// lie about in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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
// The eighth map's gates: their story events, both happened.
constexpr int kMoonEvent = 6, kSunEvent = 7;
// Where the moth's fly point lies from the spot it is sent to.
constexpr double kHomeFromSpotX = 5, kHomeFromSpotY = 15;

class MothStatue : public gametest::MapWalk {
protected:
    // A file with the intro and the stages 1 to last cleared, star coins to
    // spend and the events given, resumed on the marker of the stage given
    // on map map; the token rests there.
    void ResumedOn(int last, const std::map<int, std::string>& events, int map, int marker, int32_t mapRoom) {
        std::vector<int> cleared = {kIntroStage};
        for (int stage = 1; stage <= last; ++stage) cleared.push_back(stage);
        std::string save = ProgressSave(cleared, "0|-1", map, marker);
        ASSERT_FALSE(save.empty()) << "no save to start on";
        save = With(save, "coins_Star", "500");
        if (!events.empty()) save = WithEntries(save, "game_Events", events);
        Start({{"Save1.save", save}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(mapRoom, kRoomChangeFrames)) << "the file did not resume on its map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, 2 * kRestFrames)) << Where();
    }
    // The hub's hint shop, walked onto and entered by the up arrow, back to
    // the map the run came from, in moth-hut mode, the token resting there.
    void FromTheHintShopBackTo(int32_t map) {
        ASSERT_TRUE(G().Enter(a::m0));
        G().Frames(60);
        ASSERT_TRUE(WalkOnto(First(a::oEvent_Arcade_HintShop))) << "the hint shop stands where no walk meets it";
        Press(kUp);
        ASSERT_TRUE(InRoom(map, kRoomChangeFrames)) << "the shop did not lead back to the map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_TRUE(IsTrue(F().global[g::mothMode][0])) << "the hint shop set no moth-hut mode";
    }
};

// For each stage: its marker's offer holds a row for the coin its statue
// gives; that row is chosen by the right arrow and bought. In the stage,
// which lays no such coin out, the moth is sent to the empty statue that
// gives it.
TEST_F(MothStatue, AHintForTheCoinAStatueGivesSendsTheMothToTheStatue) {
    const struct {
        const char* name;
        int last;
        std::map<int, std::string> events;
        int map;
        int32_t mapRoom;
        int stage;
        int32_t stageRoom;
        int32_t coin;
        double number;
    } cases[] = {
        {"stage 16's cloud coin", 16, {}, 2, a::w2, 16, a::s16, a::oCloudCoin, 1},
        {"stage 50's fifth comet shard", 60, {{kMoonEvent, "1"}, {kSunEvent, "1"}}, 8, a::w8, 50, a::s50, a::oCometShard, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool shard = c.coin == a::oCometShard;
        ASSERT_NO_FATAL_FAILURE(ResumedOn(c.last, c.events, c.map, c.stage, c.mapRoom));
        ASSERT_NO_FATAL_FAILURE(FromTheHintShopBackTo(c.mapRoom));
        ASSERT_TRUE(OnMarkerTo(c.stageRoom)) << "the token is not on the stage's marker" << Where();

        const Val panel = First(a::oGUI_Overworld);
        for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
        ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
        ASSERT_EQ(BuyHint(c.coin, c.number), "") << "the statue coin's hint" << Where();
        ASSERT_TRUE(InRoom(c.stageRoom, kRoomChangeFrames)) << "the hint did not lead into the stage" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, 60)) << "no moth came" << Where();

        for (const Val& each : All(c.coin)) {
            ASSERT_TRUE(shard && V(each, coinNumber) != c.number) << "the stage lays the coin out itself";
        }
        const Val giver = Find(a::kStatues, [&](const Val& s) {
            return Eq(F().Of(s)[coinObject], Obj(c.coin)) && (!shard || V(s, coinNumber) == c.number);
        });
        ASSERT_GE(ToReal(giver), 0) << "no statue of the stage gives the coin";
        EXPECT_EQ(V(giver, statue), -1) << "the statue holds a creature";
        const Val moth = First(a::oVaduv);
        EXPECT_EQ(V(moth, flyPointX_Start), V(giver, x) + kHomeFromSpotX) << "the moth was not sent to the statue";
        EXPECT_EQ(V(moth, flyPointY_Start), V(giver, y) + kHomeFromSpotY) << "the moth was not sent to the statue";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
