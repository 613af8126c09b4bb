// The star-speed achievement met in play by key presses alone. A player
// moving faster than twice its top attack speed counts its frames in
// challenge_StarSpeed; frames the game holds still with no menu open go on
// counting, and the count's 1800th frame marks the achievement. In stage
// 44's bonus room, which the stage's bonus warp leads into, the belt ahead of
// the start carries its speed into the air as attack speed when the player
// attacks and jumps off it; the jump meets the hard-mode sign hung over the
// belt, whose open choice holds the game still with no menu, for as long as
// the player leaves it open.
#include <gtest/gtest.h>

#include <cmath>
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

// The default controls: the arrows walk, Space jumps, Z attacks, Backspace
// cancels a choice.
constexpr int kRight = 39, kAttack = 90, kBackspace = 8;
// The scoreboard's mark of achievement 23, and the frames it takes.
constexpr int kMark = 22;
constexpr double kStarFrames = 1800;
constexpr int kWalkFrames = 900, kJumpFrames = 40;

class StarSpeed : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kRight, kAttack, kBackspace}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    double Count() { return Of(challenge_StarSpeed); }
    bool Granted() { return ToReal(F().global[g::array_Scoreboard][kMark]) == 2; }
    bool Paused() { return IsTrue(F().global[g::pause_All]); }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + ", attack speed " + std::to_string(Of(accel_Attack)) + ", count " +
               std::to_string(Count()) + G().Errors(m_errors);
    }
};

// On the belt the player attacks and jumps: off the belt, its speed carries
// on as attack speed above twice the top, and each frame of the jump counts.
// The jump meets the sign over the belt and the choice holds the game still
// with no menu open; the count runs on through the held frames and, at its
// 1800th, the achievement is marked. Backspace then closes the choice.
TEST_F(StarSpeed, AJumpOffTheBeltIntoTheHardModeSignCountsTheHeldFramesToTheAchievement) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oConveyor)) << "the room holds no belt";
    const Val belt = First(a::oConveyor);
    const Val sign = Find(a::oHardMode, [&](const Val& s) {
        return V(s, bbox_left) >= V(belt, bbox_left) && V(s, bbox_right) <= V(belt, bbox_right);
    });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, sign))) << "no hard-mode sign hangs over the belt";
    ASSERT_FALSE(Granted()) << "the achievement is in already";

    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= V(belt, bbox_left) && IsTrue(F().Of(P())[isConveyor]); }, kWalkFrames))
        << "the walk never came onto the belt" << Where();
    Down(kAttack);
    G().Frames(1);
    Up(kAttack);
    Down(kJumpKey);
    double countAtTouch = 0, attackAtTouch = 0;
    const bool met = Until([&] {
        countAtTouch = Count();
        attackAtTouch = std::abs(Of(accel_Attack));
        return Paused();
    }, kJumpFrames);
    Up(kJumpKey);
    Up(kRight);
    ASSERT_TRUE(met) << "the jump never met the sign" << Where();
    ASSERT_EQ(V(sign, isActive), 1) << "something else held the game" << Where();
    ASSERT_GT(attackAtTouch, 2 * Of(accel_Attack_Max)) << "the jump was not at star speed";
    ASSERT_GT(countAtTouch, 0) << "the jump's frames were not counted" << Where();
    ASSERT_LT(countAtTouch, kStarFrames / 10) << Where();

    // Held still, the count runs on a frame at a time, and at 1800 the
    // achievement is marked. No menu opens meanwhile.
    const double before = Count();
    G().Frames(10);
    EXPECT_EQ(Count(), before + 10) << "the held frames were not counted" << Where();
    bool menu = false;
    const bool granted = Until([&] {
        menu = menu || Exists(a::oMenu);
        return Granted();
    }, int(kStarFrames));
    ASSERT_TRUE(granted) << "no achievement" << Where();
    EXPECT_EQ(Count(), kStarFrames) << Where();
    EXPECT_FALSE(menu) << "a menu opened over the choice";
    EXPECT_TRUE(Paused()) << "the choice let the game go" << Where();

    // Backspace closes the choice and the game runs again.
    Down(kBackspace);
    const bool closed = Until([&] { return !Paused(); }, 10);
    Up(kBackspace);
    EXPECT_TRUE(closed) << "Backspace did not close the choice" << Where();
    G().Frames(2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
