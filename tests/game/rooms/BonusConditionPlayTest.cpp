// Stage 2's bonus warps that carry a condition, jumped into by key presses:
// the condition marker laid over each warp gives it its room's condition, the
// cover shows that condition's card, and in the room the countdown holds the
// moon coin back until the condition is met: every bonus coin taken in the
// third bonus room, the minchi beaten in the first. Met, the coin comes out,
// the condition-met mark shows, and the coin taken ends the bonus with a
// warp back to the stage. Left unmet, the time runs out: the time-up banner,
// and the retry prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// The cases read no pixels: their frames draw on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kEnter = 13;
// The countdown's outcomes: running, and the success playing out.
constexpr double kRunning = 0, kSucceeding = 2;
// The bonus rooms' time, 40 seconds, and some frames over it.
constexpr int kBonusFrames = 40 * 60 + 300;

class BonusConditionPlay : public gametest::BonusWarpPlay {
protected:
    void TearDown() override {
        Up(kEnter);
        gametest::BonusWarpPlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    Val Countdown() { return First(a::oGUI_Bonus_Countdown); }
    // Into the bonus room by its warp of stage 2, once the warp took its
    // condition; the players in the room, taking input.
    void Into(int32_t bonus, int32_t kind, int32_t card) {
        EnterAfreshOnFoot(a::s2);
        if (HasFatalFailure()) return;
        const Val warp = WarpInto(bonus);
        ASSERT_TRUE(Alive(warp)) << "stage 2 has no warp into room " << bonus;
        ASSERT_TRUE(Is(F().Of(warp)[condition], kind)) << "the warp did not take its marker's condition";
        EXPECT_EQ(V(warp, nonBonus), -1);
        EXPECT_FALSE(Exists(kind)) << "the condition marker stayed after it acted";
        IntoTheRoomUnderItsCard(warp, bonus, kind, card);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oMoonCoin)) << "the room holds no moon coin";
    }
    // The moon coin held back: not out, no mark shown; one not taken before
    // is not seen at all and cannot be touched.
    void HeldBack(const Val& coin, const char* what) {
        EXPECT_FALSE(IsTrue(F().Of(coin)[bonus_ObjectiveMet])) << what;
        EXPECT_FALSE(IsTrue(F().Of(Countdown())[drawConditionMet])) << what;
        if (!IsTrue(F().Of(coin)[collected])) {
            EXPECT_EQ(V(coin, image_alpha), 0) << what;
            EXPECT_TRUE(IsTrue(F().Of(coin)[intangible])) << what;
        }
    }
    // Met: the walk right brings the coin into view, where it comes out and
    // the mark shows; walked on to, the coin is taken, which ends the bonus
    // with the warp back to stage 2.
    void TheCoinEndsTheBonus(const Val& coin) {
        Down(kRight);
        const bool out = Until([&] { return IsTrue(F().Of(coin)[bonus_ObjectiveMet]); }, 600);
        if (!out) Up(kRight);
        ASSERT_TRUE(out) << "the coin never came out with the condition met" << Where();
        EXPECT_FALSE(IsTrue(F().Of(coin)[intangible]));
        const bool taken = Until([&] { return V(Countdown(), bonus_Outcome) >= kSucceeding; }, 600);
        Up(kRight);
        ASSERT_TRUE(taken) << "the walk to the moon coin never took it" << Where();
        EXPECT_TRUE(IsTrue(F().Of(Countdown())[drawConditionMet])) << "the condition-met mark never showed";
        EXPECT_TRUE(Until([&] { return G().Room() == a::s2; }, 600)) << "the bonus never led back" << Where();
    }
};

TEST_F(BonusConditionPlay, EveryBonusCoinTakenBringsOutTheMoonCoin) {
    Into(a::s2b3, a::kBonusCondition_Coins, a::kSpriteBonusCardCoins);
    if (HasFatalFailure()) return;
    const Val coin = First(a::oMoonCoin);
    EXPECT_EQ(ToReal(F().global[g::Bonus_Collectibles]), 3);
    EXPECT_TRUE(IsTrue(F().Of(Countdown())[drawCounter])) << "the bonus-coin counter is not shown";
    // Each bonus coin but the last taken: the coin stays held back.
    const Val last = All(a::oBonus_Collectible).back();
    Down(kRight);
    const bool two = Until([&] { return ToReal(F().global[g::Bonus_Collectibles]) == 1; }, 600);
    ASSERT_TRUE(two) << "the walk did not take the first two bonus coins" << Where();
    HeldBack(coin, "with a bonus coin left");
    const bool all = Until([&] { return ToReal(F().global[g::Bonus_Collectibles]) == 0; }, 300);
    Up(kRight);
    ASSERT_TRUE(all) << "the walk did not take the last bonus coin" << Where();
    EXPECT_FALSE(Alive(last) && !IsTrue(F().Of(last)[collected]));
    TheCoinEndsTheBonus(coin);
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(BonusConditionPlay, TheMinchiBeatenBringsOutTheMoonCoin) {
    Into(a::s2b1, a::kBonusCondition_Enemies, a::kSpriteBonusCardEnemies);
    if (HasFatalFailure()) return;
    const Val coin = First(a::oMoonCoin);
    ASSERT_TRUE(Exists(a::oMinchi)) << "the room holds no minchi";
    const Val minchi = First(a::oMinchi);
    EXPECT_EQ(ToReal(F().global[g::Bonus_Enemies]), 1);
    G().Frames(30);
    HeldBack(coin, "with the minchi in the room");
    ASSERT_TRUE(HopUntilBeaten(minchi, 600)) << "the jumps never beat the minchi" << Where();
    EXPECT_EQ(ToReal(F().global[g::Bonus_Enemies]), 0);
    TheCoinEndsTheBonus(coin);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The moon coin of the first bonus room taken, then the room played again
// from stage 2's warp: the coin the file now holds waits in its taken look,
// and the minchi beaten again brings it out as taken, see-through (more so
// once its sound has played) through the end of its coming out.
TEST_F(BonusConditionPlay, TheMinchiBeatenAgainBringsOutTheHeldMoonCoinSeeThrough) {
    constexpr double kTakenAlpha = 0.54, kHeardAlpha = 0.30, kShowStep = 30, kNear = 1e-6;
    Into(a::s2b1, a::kBonusCondition_Enemies, a::kSpriteBonusCardEnemies);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(HopUntilBeaten(First(a::oMinchi), 600)) << "the jumps never beat the minchi" << Where();
    TheCoinEndsTheBonus(First(a::oMoonCoin));
    if (HasFatalFailure()) return;

    Into(a::s2b1, a::kBonusCondition_Enemies, a::kSpriteBonusCardEnemies);
    if (HasFatalFailure()) return;
    const Val coin = First(a::oMoonCoin);
    ASSERT_TRUE(IsTrue(F().Of(coin)[collected])) << "the room does not show the coin the file holds";
    ASSERT_TRUE(HopUntilBeaten(First(a::oMinchi), 600)) << "the jumps never beat the minchi again" << Where();
    Down(kRight);
    const bool out = Until([&] { return IsTrue(F().Of(coin)[bonus_ObjectiveMet]); }, 600);
    Up(kRight);
    ASSERT_TRUE(out) << "the held coin never came out with the condition met" << Where();
    int shown = 0;
    for (int n = 0; n < 120 && Alive(coin); ++n) {
        G().Frames(1);
        if (!Alive(coin)) break;
        const double step = V(coin, spawnAnimation);
        if (step <= 0 || step > kShowStep) continue;
        ++shown;
        const double alpha = V(coin, image_alpha);
        EXPECT_TRUE(std::abs(alpha - kTakenAlpha) < kNear || std::abs(alpha - kHeardAlpha) < kNear)
            << "the held coin came out at alpha " << alpha << ", step " << step;
        EXPECT_EQ(V(coin, sprite_index), a::kSpriteMoonCoinCollected) << "step " << step;
    }
    EXPECT_GT(shown, 0) << "the coin's coming out was never seen";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The bonus coins left where they lie: the moon coin never comes out, the
// time runs out, the time-up banner shows and the retry prompt follows.
TEST_F(BonusConditionPlay, TheTimeRunsOutWithTheBonusCoinsLeft) {
    Into(a::s2b3, a::kBonusCondition_Coins, a::kSpriteBonusCardCoins);
    if (HasFatalFailure()) return;
    const Val coin = First(a::oMoonCoin);
    const Val countdown = Countdown();
    bool outBefore = false;
    const bool up = Until([&] {
        outBefore = outBefore || IsTrue(F().Of(coin)[bonus_ObjectiveMet]);
        return V(countdown, time_Remaining) == 0 && V(countdown, bonus_Outcome) != kRunning;
    }, kBonusFrames);
    ASSERT_TRUE(up) << "the time never ran out" << Where();
    EXPECT_FALSE(outBefore) << "the moon coin came out with the bonus coins left";
    HeldBack(coin, "with the time run out");
    EXPECT_EQ(ToReal(F().global[g::Bonus_Collectibles]), 3);
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(countdown)[drawTimeUp]); }, 60)) << "no time-up banner";
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_TryAgain); }, 400)) << "no retry prompt";
    EXPECT_EQ(G().Room(), a::s2b3);
    // "No" to the retry leads back to the stage.
    G().Frames(30);
    Press(kRight);
    Press(kEnter);
    EXPECT_TRUE(Until([&] { return G().Room() == a::s2; }, 600)) << "the bonus room was never left" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
