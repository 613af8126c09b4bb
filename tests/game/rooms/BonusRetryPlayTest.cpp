// A failed bonus room's automatic retry, met in play by key presses:
// automatic retry switched on from the gameplay page, and stage 39's first
// bonus room, entered by its warp, failed by its escort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// The case reads no pixels: its frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The options' gameplay page and its automatic retry row by their label keys.
constexpr int kGameplayPage = 190, kAutoRetryRow = 194;

class AutoRetry : public gametest::BonusWarpJumps<gametest::OwnStagePlay> {
protected:
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// Automatic retry switched on in the gameplay page, and stage 39's first
// bonus warp jumped into: the room's escort fails on its own, and the
// failure's prompt starts the bonus room again at once. No question is
// asked, the stage is never shown again, and the room starts afresh with a
// countdown of its own.
TEST_F(AutoRetry, AFailedBonusRoomStartsAgainAtOnceWithNoQuestion) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().EnterAfresh(a::s39)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 240)) << Where();
    ASSERT_EQ(OptionChosenByKeys(kGameplayPage, kAutoRetryRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Gameplay_AutoRetry]), 1) << "the row did not switch automatic retry on";
    const Val warp = WarpInto(a::s39b1);
    ASSERT_TRUE(Alive(warp)) << "stage 39 has no warp into its first bonus room";
    ASSERT_TRUE(IntoTheWarp(warp, a::s39b1).in) << "the jumps never took the player through the warp" << Where();
    ASSERT_TRUE(Exists(a::oGUI_Bonus_Countdown)) << "the room has no countdown" << Where();
    const Val first = First(a::oGUI_Bonus_Countdown);
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_TryAgain); }, 900)) << "the bonus never failed" << Where();
    bool asked = false, left = false;
    const bool again = Until([&] {
        asked = asked || Exists(a::oMenu);
        left = left || G().Room() != a::s39b1;
        return Exists(a::oGUI_Bonus_Countdown) && !Eq(First(a::oGUI_Bonus_Countdown), first);
    }, 600);
    EXPECT_FALSE(asked) << "the retry was asked for";
    EXPECT_FALSE(left) << "the bonus room was left";
    ASSERT_TRUE(again) << "the bonus room never started again" << Where();
    EXPECT_EQ(G().Room(), a::s39b1);
    EXPECT_EQ(V(First(a::oGUI_Bonus_Countdown), bonus_Outcome), 0) << "the new countdown does not run";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
