// Stages met in play, through the real start-up and the keyboard, on files
// holding progress a player may have. Stage 3's ruined moth hut, on a file
// that has cleared the first stages and whose story has opened the ruin's
// exit (event 5, which the unlock of the whole game also sets): the ruin
// shows its trophy, and a player jumping up into it is launched into the sky
// with the music fading, until a transition carries the game to the seventh
// map, at its marker. On the file strip, the card of a file that holds
// everything a player can gather shows its counters at their goals and
// sparkles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

constexpr int kRight = 39, kJump = 32;
constexpr int kWalkFrames = 600, kMoveFrames = 90;
// The event that opens the ruin's exit, and the seventh map's marker where
// play resumes after it.
constexpr double kExitEvent = 5;
constexpr int32_t kResumeMarker = 139188;

class ProgressPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }
};

// Walked up to and jumped into from beside it, the ruin launches the player:
// the launch state, its two sounds, the player rising ever faster, the game
// in its cutscene; once the player is above the view a transition takes the
// game to the seventh map, the token at the marker the ruin names. A walk
// into it on the floor alone does nothing.
TEST_F(ProgressPlay, AJumpIntoTheOpenedRuinLaunchesThePlayerToTheSeventhMap) {
    const std::string progress = ProgressSave({61, 1, 2, 3}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(WithEntries(progress, "game_Events", {{int(kExitEvent), "1"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s3)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::oScenery_MothHut_Destroyed)) << "stage 3 holds no ruin";
    const Val ruin = First(a::oScenery_MothHut_Destroyed);
    EXPECT_EQ(V(ruin, drawTrophies), 1) << "the opened ruin shows no trophy";

    IO_OnKeyDown(kRight, 0, false);
    const bool at = Until([&] { return Of(bbox_right) >= V(ruin, bbox_left) + 4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(at) << "the walk never reached the ruin" << Where();
    G().Frames(10);
    EXPECT_EQ(V(ruin, isActive), 0) << "walking into the ruin launched the player";

    IO_OnKeyDown(kJump, 0, false);
    const bool launched = Until([&] { return V(ruin, isActive) != 0; }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(launched) << "the jump into the ruin did not launch the player" << Where();
    EXPECT_EQ(V(ruin, isActive), 2);
    EXPECT_EQ(Of(state), 24) << "the player is not in the launch state";
    EXPECT_TRUE(gametest::Sounding(a::kSoundRuinLaunch) && gametest::Sounding(a::kSoundRuinWhoosh))
        << "the launch made no sound";
    EXPECT_TRUE(IsTrue(F().global[g::cutscene])) << "the launch did not start the cutscene";
    double fastest = 0;
    const bool gone = Until([&] {
        fastest = std::min(fastest, Of(speed_V));
        return V(ruin, isActive) == 3;
    }, kWalkFrames);
    ASSERT_TRUE(gone) << "the launch never started the transition" << Where();
    EXPECT_NEAR(fastest, -5.6, 1e-6) << "the player did not rise at the top speed";
    EXPECT_LT(Of(bbox_bottom), ToReal(F().global[g::view_Y])) << "the player is still in view";

    ASSERT_TRUE(InRoom(a::w7, kWalkFrames)) << "the transition never took the game to the seventh map" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oOverworldPlayer); }, 60));
    const Val token = First(a::oOverworldPlayer);
    const Val marker = Val(double(kResumeMarker));
    EXPECT_TRUE(Until([&] {
        return IsTrue(F().Call(fn::instance_exists, marker)) && V(token, x) == V(marker, x) && V(token, y) == V(marker, y);
    }, 120))
        << "the token is not at the ruin's marker: " << V(token, x) << "," << V(token, y);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file holding everything a player can gather (every stage cleared, every
// cloud, comet and moon coin, the sun coin, every action figure, record,
// scoreboard entry and best minigame trophy): on the file strip its card's
// front counts each at its goal and marks the file fully cleared, and
// sparkles rise from the card's width towards above its top, white in front
// of the water and grey behind the objects, in turn.
TEST_F(ProgressPlay, AFullyClearedFilesCardSparklesOnTheFileStrip) {
    const std::string record = NewGameRecord();
    ASSERT_FALSE(record.empty()) << "no save to start on";
    std::string full = With(record, "coins_Sun", "1");
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"stage_Clears", "2"},
                                     {"coins_Cloud", "1"},
                                     {"coins_Comet", "1"},
                                     {"coins_Moon", "1-1-1-1-1"},
                                     {"arcade_ActionFigures", "1"},
                                     {"arcade_Jukebox", "1"},
                                     {"arcade_Scoreboard", "2"},
                                     {"arcade_Minigames", "5"}}) {
        full = WithEvery(full, key, value);
    }
    Start({{"Save1.save", full}});
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    Val card(-4.0);
    const Val cards = Obj(a::oFileSelect);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, cards))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, cards, k);
        if (V(each, file) == 0 && V(each, isFront) == 1) card = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, card))) << "no front of file 0's card";
    EXPECT_GE(V(card, clears_Wheel), 60);
    EXPECT_GE(V(card, coins_Cloud), 60);
    EXPECT_GE(V(card, coins_Comet), 55);
    EXPECT_GE(V(card, coins_Moon), 100);
    ASSERT_TRUE(IsTrue(F().Of(card)[fullClearFlag])) << "the card does not mark the file fully cleared";

    // The sparkles of the next second, by id: their colour.
    constexpr double kWhite = 0xFFFFFF, kGrey = 140 * (1 + 256 + 65536);
    std::set<double> seen, colours;
    const double top = V(card, bbox_top);
    for (int n = 0; n < 90; ++n) {
        G().Frames(1);
        const Val effects = Obj(a::oEffect);
        for (int k = 0, count = int(ToReal(F().Call(fn::instance_number, effects))); k < count; ++k) {
            const Val each = F().Call(fn::instance_find, effects, k);
            const double sprite = ToReal(F().Of(each)[sprite_index]);
            if (sprite < a::kSpriteCardSparkle0 || sprite > a::kSpriteCardSparkle3) continue;
            if (!seen.insert(V(each, id)).second) continue;
            EXPECT_EQ(V(each, destinationY), top - 25) << "a sparkle does not rise to above the card";
            EXPECT_GT(V(each, speed_V), 0);
            colours.insert(V(each, image_blend));
        }
    }
    EXPECT_GE(seen.size(), 2u) << "the card does not sparkle";
    EXPECT_EQ(colours, (std::set<double>{kWhite, kGrey})) << "the sparkles do not alternate their layers";

    // Followed on, a sparkle goes in the step it finds itself at or past the
    // height it rises to, and not before.
    ASSERT_FALSE(seen.empty());
    const Val spark = Val(*seen.rbegin());
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spark))) << "the last sparkle seen is already gone";
    double before = V(spark, y), last = before;
    bool gone = false;
    for (int n = 0; n < 600 && !gone; ++n) {
        G().Frames(1);
        gone = !IsTrue(F().Call(fn::instance_exists, spark));
        if (!gone) {
            before = last;
            last = V(spark, y);
        }
    }
    ASSERT_TRUE(gone) << "the sparkle never went";
    EXPECT_GE(last, top - 25) << "the sparkle went short of the height it rises to";
    EXPECT_LT(before, top - 25) << "the sparkle stayed on past the height it rises to";
    EXPECT_EQ(Error_ReportCount(), m_errors) << Where();
}

}  // namespace
