// The time-up banner met in play by key presses, read back from a frame
// drawn: stage 2's third bonus room entered by its warp and its time left to
// run out.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

// Stage 2's bonus rooms, entered by their warps.
class DrawnBonus : public drawtest::DrawnFrames<gametest::BonusWarpPlay> {};

// Stage 2's third bonus room with its bonus coins left where they lie: the
// time runs out and, until the retry prompt comes, the time-up banner shows
// as a band across the whole screen at its height, in the stand-in banner's
// colour darkened by the banner's tint; above the band it does not show.
TEST_F(DrawnBonus, TheTimeUpBannerShowsAcrossTheScreenWhenTheBonusTimeRunsOut) {
    EnterAfreshOnFoot(a::s2);
    if (HasFatalFailure()) return;
    const Val warp = WarpInto(a::s2b3);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 2 has no warp into its third bonus room";
    IntoTheRoomUnderItsCard(warp, a::s2b3, a::kBonusCondition_Coins, a::kSpriteBonusCardCoins);
    if (HasFatalFailure()) return;
    const Val countdown = First(a::oGUI_Bonus_Countdown);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(countdown)[drawTimeUp]) && V(countdown, timeBannerYScale) >= 1; },
                      40 * 60 + 400))
        << "the time never ran out to a grown banner" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_TRUE(IsTrue(F().Of(countdown)[drawTimeUp])) << "the banner went before the frame was drawn";
    // The banner's tint (red in the low byte) over the stand-in colour.
    const uint32_t own = Colour(Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteTimeUpBanner)), 0);
    constexpr uint32_t kTint = 1575439;
    uint32_t banner = 0;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t tint = s == 16 ? (kTint & 0xFF) : s == 8 ? (kTint >> 8 & 0xFF) : (kTint >> 16 & 0xFF);
        banner |= uint32_t((own >> s & 0xFF) * tint / 255.0 + 0.5) << s;
    }
    const double bandY = shown.viewY + V(countdown, drawTimeUpBannerY);
    const auto across = [&](double y, double x1, double x2) {
        return shown.Count(banner, shown.viewX + x1, y, shown.viewX + x2, y);
    };
    EXPECT_GE(across(bandY, 0, 39), 36) << "the banner does not reach the screen's left end";
    EXPECT_GE(across(bandY, 280, 319), 36) << "the banner does not reach the screen's right end";
    EXPECT_EQ(across(bandY - 30, 0, 319), 0) << "the banner's colour shows above the banner";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

