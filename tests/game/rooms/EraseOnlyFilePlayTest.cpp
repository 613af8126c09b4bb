// A file a player can only erase, on the file strip: a one-life run lost
// saves its file in that state, and the title shows its card with the pair
// of the erase mode, its erase cannon in reach and its way in put away,
// whether or not the strip is erasing; the other files keep the pair of
// play.
#include <gtest/gtest.h>

#include <cstdlib>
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

// The file strip's pair of each file: the cannon that erases it and the
// warp that plays it, one held up at the cards' height, the other put
// away below them.
struct Pair {
    double erase, play;
};
constexpr Pair kFile0{100022, 100052}, kFile1{100023, 100053};
constexpr double kInReach = 80, kPutAway = 210;
// The solo mode a lost one-life run saves.
const char* const kRunLost = "4";

class EraseOnlyFile : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Y(double id) { return V(Val(id), y); }
};

TEST_F(EraseOnlyFile, TheStripHoldsUpTheEraseCannonOfALostOneLifeRunsFileAndPutsItsWayInAway) {
    const std::string record = NewGameRecord();
    ASSERT_FALSE(record.empty());
    Start({{"Save1.save", With(record, "game_HardMode", kRunLost)}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    const Val title = First(a::oCutscene_Title);
    ASSERT_FALSE(IsTrue(F().Of(title)[erase])) << "the strip opened erasing";
    EXPECT_EQ(Y(kFile0.erase), kInReach) << "the lost run's file shows no erase cannon";
    EXPECT_EQ(Y(kFile0.play), kPutAway) << "the lost run's file can still be played";
    EXPECT_EQ(Y(kFile1.erase), kPutAway) << "an empty file shows its erase cannon";
    EXPECT_EQ(Y(kFile1.play), kInReach) << "an empty file cannot be played";
    // It holds frame after frame, as the title sets the pairs each frame.
    G().Frames(30);
    EXPECT_EQ(Y(kFile0.erase), kInReach);
    EXPECT_EQ(Y(kFile0.play), kPutAway);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
