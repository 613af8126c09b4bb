// Deaths and respawns met by key presses alone. A file played in the
// one-life run loses it at its first death: stage 23's big saw ends the run
// and the game goes back to the title.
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

constexpr int kRightKey = 39, kJumpKey = 32;
constexpr int kDeathFrames = 900;

class DamageRowsPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Stage 23's run right from its start, jumping the stacking jumper on
    // its floor, until the runner dies.
    bool RunIntoTheSaw(const Val& runner) {
        const auto jumperAhead = [&] {
            if (!Exists(a::kStackingJumper)) return false;
            const double gap = V(First(a::kStackingJumper), bbox_left) - V(runner, bbox_right);
            return gap > -8 && gap < 40;
        };
        IO_OnKeyDown(kRightKey, 0, false);
        int jumping = 0;
        const bool died = Until([&] {
            if (jumping == 0 && IsTrue(F().Of(runner)[onGround]) && jumperAhead()) {
                IO_OnKeyDown(kJumpKey, 0, false);
                jumping = 20;
            } else if (jumping > 0 && --jumping == 0) {
                IO_OnKeyUp(kJumpKey, 0);
            }
            return IsTrue(F().Of(runner)[isDead]);
        }, 900);
        IO_OnKeyUp(kRightKey, 0);
        IO_OnKeyUp(kJumpKey, 0);
        return died;
    }
};

// A file played in solo mode 3, the one-life run, by the first character
// alone: stage 23's run into the big saw. The death ends the run: the file
// goes on in mode 4, the players are placed once more (the two-player
// marker brought to the height of the player in the lead) and the game goes
// back to the title.
TEST_F(DamageRowsPlay, ADeathInTheOneLifeRunEndsItAtTheTitle) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    ASSERT_EQ(OnTheFirstMap(With(WithEntries(alone, "game_Events", {{0, "2"}}), "game_HardMode", "3")), "")
        << Where();
    ASSERT_EQ(ToReal(F().global[g::mode_Solo]), 3) << "the file did not resume in the one-life run";
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    const Val runner = First(a::kPlayerOne);
    ASSERT_TRUE(Exists(a::oPlayer_Multi)) << "the stage made no two-player marker";
    const Val marker = First(a::oPlayer_Multi);
    ASSERT_TRUE(RunIntoTheSaw(runner)) << "the run never died" << Where();
    double placedY = 0, markerY = 0, markerLastY = 0;
    ASSERT_TRUE(Until([&] {
        if (ToReal(F().global[g::mode_Solo]) != 4) return false;
        placedY = V(runner, y);
        markerY = V(marker, y);
        markerLastY = V(marker, lastY);
        return true;
    }, kDeathFrames)) << "the death did not end the one-life run" << Where();
    EXPECT_EQ(markerY, placedY) << "the two-player marker was not brought to the player";
    EXPECT_EQ(markerLastY, placedY) << "the two-player marker's last height was not the player's";
    EXPECT_TRUE(InRoom(a::sTitle, kDeathFrames)) << "the game did not go back to the title" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
