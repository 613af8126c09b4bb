// A pickup with both players roaming free, played by key presses: the
// carrier's press with its partner out of reach is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The first player's keys.
constexpr int kLeft = 37, kRight = 39;
constexpr int kWalkFrames = 700, kMoveFrames = 90;
// The carrier's base state.
constexpr double kCarrying = 26;
// X takes the partner up.
constexpr int kPiggyback = 88;

// Both players roaming free, the first on the arrows, the second on A and D.
class PairPlay : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kPiggyback}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    Val One() { return First(a::kPlayerOne); }
    Val Two() { return First(a::kPlayerTwo); }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(One(), x)) + " state " +
               std::to_string(V(One(), state)) + ", second at " + std::to_string(V(Two(), x)) + " state " +
               std::to_string(V(Two(), state));
    }
};

}  // namespace

// Stage 30, both players roaming free and standing: the first walks well
// away from the second and presses X. The second, which steers itself, is out
// of the carrier's reach: nothing is taken up, no hop is heard, and both go
// on as they were. Back beside the second, the same press takes it up.
TEST_F(PairPlay, APickupOfAPartnerOutOfReachIsRefused) {
    ASSERT_EQ(BothRoamIn(a::s30), "") << Where();
    const Val one = One(), two = Two();
    ASSERT_TRUE(IsTrue(F().Of(two)[hasControl])) << "the second does not steer itself" << Where();
    const double home = V(two, x);
    IO_OnKeyDown(kRight, 0, false);
    const bool away = Until([&] { return V(one, x) > home + 80; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(away) << "the first never walked away" << Where();
    ASSERT_TRUE(Until([&] { return V(one, speed_H) == 0 && V(one, state) == 0; }, kMoveFrames)) << Where();
    const double there = V(two, x);
    IO_OnKeyDown(kPiggyback, 0, false);
    bool heard = false, carried = false;
    for (int k = 0; k < 20; ++k) {
        G().Frames(1);
        heard = heard || gametest::Sounding(a::kSoundDuckHop) || gametest::Sounding(a::kSoundTurtleHop);
        carried = carried || V(one, baseState) == kCarrying || IsTrue(F().Of(one)[animation_Piggyback]);
    }
    IO_OnKeyUp(kPiggyback, 0);
    EXPECT_FALSE(carried) << "the first took up a partner out of its reach" << Where();
    EXPECT_FALSE(heard) << "a hop was heard" << Where();
    EXPECT_EQ(V(two, x), there) << "the partner was moved" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[hasControl])) << "the partner lost its control" << Where();
    // Beside it, the press takes it up.
    IO_OnKeyDown(kLeft, 0, false);
    const bool back = Until([&] { return V(one, x) < there + 12; }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(back) << "the first never came back" << Where();
    G().Frames(20);
    IO_OnKeyDown(kPiggyback, 0, false);
    const bool up = Until([&] { return V(one, baseState) == kCarrying; }, kMoveFrames);
    IO_OnKeyUp(kPiggyback, 0);
    EXPECT_TRUE(up) << "the press beside the partner took nothing up" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
