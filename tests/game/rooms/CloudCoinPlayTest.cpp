// Stage 44's cloud coins met in play, through the real start-up and the
// keyboard: on a file that has collected cloud coins, the room's start turns
// the markers on the floor line into cloud platforms, and a walker along the
// floor coming near each marker above it sends a cloud flying from the
// player to the marker, where it becomes a platform; the counter spends a
// coin for each one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
// The cloud coins the file has collected, and the markers the stage holds:
// two on the floor line, two a hop above the floor ahead.
constexpr int kCollected = 7;
constexpr int kMarkers = 4, kOnTheFloorLine = 2;
// Frames for the room's start conversion (its fourteenth), a walk past the
// markers, and a cloud's flight (40 steps) with its platform's puff.
constexpr int kStartFrames = 20, kWalkFrames = 600, kFlightFrames = 90;

class CloudCoinPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    std::string Where() { return PlayAt(m_errors); }
    int Count(int32_t object) { return int(ToReal(F().Call(fn::instance_number, Obj(object)))); }
    double Spent() { return V(First(a::oEvent_s44_CloudCoinsToPlatforms), total_CloudCoins); }
    // The clouds in flight toward a marker, each kept in seen by its id.
    int Flying() {
        int n = 0;
        for (int k = 0, count = Count(a::oEffect); k < count; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (!Eq(F().Of(each)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteFlyingCloud))) continue;
            m_seen.insert(V(each, id));
            ++n;
        }
        return n;
    }
    std::set<double> m_seen;
    // The counter's text the stage manager holds queued last: the coins
    // still to spend over 40; empty when none is queued.
    std::string Counter() {
        std::string last;
        Val lists = F().Of(First(a::oStage))[list_Text];
        for (int q = 0, n = int(ToReal(F().Call(fn::array_length, lists))); q < n; ++q) {
            const Val list = lists[q];
            const int size = int(ToReal(F().Call(fn::ds_list_size, list)));
            for (int k = 2; k < size; k += 10) {
                const Val text = F().Call(fn::ds_list_find_value, list, k);
                if (!IsString(text)) continue;
                const std::string t = Value_GetText(text.get());
                if (t.size() > 3 && t.substr(t.size() - 3) == "/40") last = t;
            }
        }
        return last;
    }
};

TEST_F(CloudCoinPlay, CollectedCloudCoinsTurnStage44sMarkersIntoPlatformsAtTheStartAndAsAWalkerComesNear) {
    std::map<int, std::string> coins;
    for (int k = 0; k < kCollected; ++k) coins[k] = "2";
    ASSERT_EQ(OnTheFirstMap(WithEntries(ProgressSave({61}, "0|-1", 1, 1), "coins_Cloud", coins)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s44)) << Where();
    ASSERT_EQ(ToReal(F().global[g::collected_CloudCoins]), kCollected) << "the file's cloud coins were not counted";
    ASSERT_EQ(Count(a::oCloudCoinPlatform_Stencil), kMarkers);

    // The start: the markers on the floor line, at the players' height,
    // turn at once; those above wait.
    G().Frames(kStartFrames);
    EXPECT_EQ(Count(a::oCloudCoinPlatform), kOnTheFloorLine) << Where();
    EXPECT_EQ(Count(a::oCloudCoinPlatform_Stencil), kMarkers - kOnTheFloorLine);
    EXPECT_EQ(Spent(), kOnTheFloorLine);
    EXPECT_EQ(Flying(), 0) << "the start sent a cloud flying";
    EXPECT_EQ(Counter(), "05/40") << "the counter does not show the coins left to spend";

    // The walk: near each marker above, a cloud flies from the player to it
    // and becomes a platform there.
    IO_OnKeyDown(kRight, 0, false);
    bool heard = false;
    const bool near = Until([&] {
        if (Flying() > 0) heard = heard || gametest::Sounding(a::kSoundCloudTransition);
        return Count(a::oCloudCoinPlatform_Stencil) == 0;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the walk left markers unturned" << Where();
    EXPECT_TRUE(Until([&] { return Count(a::oCloudCoinPlatform) == kMarkers && Flying() == 0; }, kFlightFrames))
        << "the clouds did not become platforms: " << Count(a::oCloudCoinPlatform) << " made, " << Flying()
        << " still flying" << Where();
    EXPECT_EQ(m_seen.size(), size_t(kMarkers - kOnTheFloorLine)) << "not one cloud flew to each marker above";
    EXPECT_TRUE(heard) << "the clouds flew off silently";
    EXPECT_EQ(Spent(), kMarkers) << "each platform spends one coin";
    G().Frames(1);
    EXPECT_EQ(Counter(), "03/40");
    // Each platform stands where its marker stood (the floor line's or the
    // hop above the floor).
    for (int k = 0; k < Count(a::oCloudCoinPlatform); ++k) {
        const Val platform = F().Call(fn::instance_find, Obj(a::oCloudCoinPlatform), k);
        const double py = V(platform, y);
        EXPECT_TRUE(std::abs(py - 608) < 1 || std::abs(py - 520) < 1) << "a platform at y " << py;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
