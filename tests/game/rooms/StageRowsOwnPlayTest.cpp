// The stage manager's ways met in games of their own, each on a file a
// player may hold: the pause pressed as a player warps into stage 35's bonus
// room, which waits while the warp goes on (the game ends with the case, so
// the bonus room it ends in leaves nothing behind).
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

constexpr int kRight = 39, kJump = 32, kEscape = 27;

class StageRowsOwn : public gametest::OwnGamePlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    std::string Where() {
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y));
    }
    // A file that has cleared the intro, resumed on the first map, and the
    // room entered from there.
    void IntoRoom(int32_t room) {
        ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
        ASSERT_TRUE(G().Enter(room)) << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
};

// Stage 35: a jump into its bonus warp, and the pause pressed as the warp
// takes the player. The warp is not broken off: the press waits, the menu
// stays shut while the player warps, and the warp carries the player on
// into the bonus room.
TEST_F(StageRowsOwn, ThePausePressedWhileWarpingWaitsAndTheWarpGoesOn) {
    IntoRoom(a::s35);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBonus_Warp)) << "the stage holds no bonus warp";
    const Val warp = First(a::oBonus_Warp);
    Down(kRight);
    const bool under = Until([&] { return Of(x) >= V(warp, bbox_left) - 6; }, 300);
    Up(kRight);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    Down(kJump);
    const bool warping = Until([&] { return IsTrue(F().global[g::player_Warping]); }, 60);
    Up(kJump);
    ASSERT_TRUE(warping) << "the jump did not take the player into the warp" << Where();
    Press(kEscape);
    EXPECT_TRUE(IsTrue(F().Of(P())[buffer_Pause])) << "the press was not kept waiting";
    bool shut = true;
    const bool on = Until([&] {
        shut = shut && !Exists(a::oMenu);
        return G().Room() != a::s35;
    }, 1500);
    ASSERT_TRUE(on) << "the warp never took the player on" << Where();
    EXPECT_TRUE(shut) << "the menu opened while the player warped";
    EXPECT_EQ(G().Room(), a::s35b1) << "the warp led elsewhere";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
