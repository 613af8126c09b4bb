// A tag-team game by key presses: both characters on the file, two players
// switched on and then tag-team play, both from the pause menu. The player
// in control falls to its death: the stage starts again with control handed
// to the partner.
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

constexpr int kLeftKey = 37, kEscapeKey = 27;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page, and on it the tag-team switch.
constexpr int kOptionsRow = 131, kTwoPlayerPageRow = 210, kTagTeamRow = 215;
constexpr int kDeathFrames = 900;

class TagTeamDeath : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Paused, tag-team play switched on from the two-player page, and back
    // in play.
    void TagTeamOn() {
        Press(kEscapeKey);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuOpenFrames)) << "the pause opened no menu" << Where();
        ASSERT_TRUE(ChooseByKeys(kOptionsRow)) << "no options row" << Where();
        ASSERT_TRUE(ChooseByKeys(kTwoPlayerPageRow)) << "no two-player page" << Where();
        ASSERT_TRUE(ChooseByKeys(kTagTeamRow)) << "no tag-team switch" << Where();
        ASSERT_GT(ToReal(F().global[g::option_Controls_Multiplayer_TagTeam]), 0) << "tag-team play is not on";
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscapeKey);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuOpenFrames);
        }
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, 240)) << "the menu never closed" << Where();
        G().Frames(30);
    }
};

}  // namespace

// Stage 37's secret exit in tag-team play, the first player in control: a
// walk left from the start drops it into the pit between the wall and the
// start, and below the kill plane it dies. The death starts stage 37 again
// with control handed to the partner: tag-team play now names the second
// player, who leads with the first as its companion.
TEST_F(TagTeamDeath, TheDeathOfThePlayerInControlHandsControlToThePartner) {
    ASSERT_EQ(BothRoamIn(a::s37x), "") << Where();
    TagTeamOn();
    if (HasFatalFailure()) return;
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_Tag])) << "the players are not a tag team" << Where();
    ASSERT_TRUE(IsTrue(F().Of(first)[hasControl])) << "the first player is not in control" << Where();
    ASSERT_TRUE(IsTrue(F().Of(second)[isCompanion])) << "the second player is not the companion" << Where();
    const double firstTag = V(first, player) + 1, secondTag = V(second, player) + 1;
    ASSERT_EQ(ToReal(F().global[g::option_Controls_Multiplayer_TagTeam]), firstTag);

    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool fell = Until([&] { return V(first, y) > killPlane; }, 400);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(fell) << "the walk left never fell below the kill plane" << Where();
    ASSERT_TRUE(InRoom(a::s37, kDeathFrames)) << "the death did not start stage 37 again" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_Multiplayer_TagTeam]), secondTag)
        << "tag-team play does not name the partner";
    // The stage's own players.
    ASSERT_TRUE(Until([&] {
        return Exists(a::kPlayerTwo) && IsTrue(F().Of(First(a::kPlayerTwo))[isPlayer]) && TakesInput();
    }, 300)) << "the partner never took the lead" << Where();
    const Val lead = First(a::kPlayerTwo), follower = First(a::kPlayerOne);
    EXPECT_TRUE(IsTrue(F().Of(lead)[hasControl])) << "the partner is not in control";
    EXPECT_FALSE(IsTrue(F().Of(follower)[hasControl])) << "the first player kept control";
    EXPECT_TRUE(IsTrue(F().Of(follower)[isCompanion])) << "the first player is not the partner's companion";
    EXPECT_EQ(G().Errors(m_errors), "");
}
