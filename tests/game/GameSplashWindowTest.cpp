// The game executable in a window under a virtual X server: its screenshots
// through the boot splash must show the splash's scene alone. The splash
// plays in real time, so this case makes a program of its own, which ctest
// runs beside the others; a program of one case runs once
// (tests/support/run_test_program.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"

namespace {

using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Screenshot;

class GameProcess : public proctest::ProcessTest {};

// Whether the shot shows the title room's floor: its colour across a
// twentieth of the window.
bool ShowsTitleFloor(const Screenshot& screen) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    return xwdtest::SharePerMille(screen, ground) >= 50;
}

// Whether any pixel of the shot has the colour (0xRRGGBB).
bool Shows(const Screenshot& screen, uint32_t rgb) {
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const uint32_t bgr = screen.Colour(x, y);
            if (((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF)) == rgb) return true;
        }
    }
    return false;
}

// The boot splash in a window, shot every half second from the window's
// appearance until the shot in which it has handed over to the title. The splash's scene
// is seven of the stand-in's 16 x 16 placeholder sprites on black, two of
// them at most touching one above the other (the title room, once it shows,
// ends the check); it is drawn in the boot room,
// stretched over the window, and from the hand-over on in the GUI, whose
// 320 x 180 are stretched over the window too. Nothing may stay on the
// screen from an earlier frame: a sprite that moves must not leave a trail.
// The in-stage HUD, made at boot, draws its cinematic bars over the splash
// until they have slid out (18 frames from boot); a shot that still shows the
// bars' colour is taken before that, and once gone they do not come back.
TEST_F(GameProcess, TheBootSplashShowsOnlyItsSceneInAWindow) {
    const std::string prefix = File("shot");
    const int shots = 18;
    // The shots stop at the first that shows the title's floor as
    // ShowsTitleFloor judges it: the check ends there.
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    char colour[8];
    snprintf(colour, sizeof colour, "%06x", ground);
    RunResult run = Run("/bin/bash", {KW_WINDOW_SHOTS, KW_GAME_COMMAND, "Kilnworks", prefix, std::to_string(shots), "0.5",
                                      KW_XWD_SHARE, colour, "50"},
                        {});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;

    int roomW = 0, roomH = 0;
    for (const game::assets::RoomRow& room : game::assets::Game().rooms) {
        if (room.index == game::assets::rmBoot) roomW = room.width, roomH = room.height;
    }
    ASSERT_GT(roomW, 0);
    const int sceneSprites = 7;
    const int kGuiWidth = 320, kGuiHeight = 180;
    const uint32_t bar = game::PlaceholderColour(game::assets::kSpriteHudBar, 0) & 0xFFFFFF;
    int shotsWithScene = 0;
    bool barsGone = false;
    for (int n = 1; n <= shots; ++n) {
        SCOPED_TRACE("shot " + std::to_string(n) + " of every half second");
        Screenshot screen;
        std::string why;
        ASSERT_TRUE(ReadXwd(prefix + std::to_string(n) + ".xwd", &screen, &why)) << why;
        // Once the title room shows (its floor drawn), the splash is over.
        if (ShowsTitleFloor(screen)) break;
        if (Shows(screen, bar)) {
            EXPECT_FALSE(barsGone) << "the HUD's cinematic bars came back during the splash";
            continue;
        }
        // One placeholder's size in the window, the larger of its room and
        // GUI sizes (stretched over the window, or fitted keeping its shape,
        // which is no larger), with a pixel of filtering on each side.
        const int spaceW = std::min(roomW, kGuiWidth), spaceH = std::min(roomH, kGuiHeight);
        const int spriteW = 16 * screen.width / spaceW + 2, spriteH = 16 * screen.height / spaceH + 2;
        int lit = 0, tallest = 0;
        for (int x = 0; x < screen.width; ++x) {
            int run = 0;
            for (int y = 0; y < screen.height; ++y) {
                run = screen.Colour(x, y) != 0 ? run + 1 : 0;
                lit += run > 0 ? 1 : 0;
                tallest = std::max(tallest, run);
            }
        }
        EXPECT_LE(tallest, 2 * spriteH) << "a column of drawn pixels taller than two sprites: a trail";
        EXPECT_LE(lit, sceneSprites * spriteW * spriteH) << "more drawn than the scene's sprites cover";
        shotsWithScene += lit > 0 ? 1 : 0;
        // A shot before the first frame is blank; one that shows the scene
        // without the bars comes after they have slid out.
        barsGone = barsGone || lit > 0;
    }
    EXPECT_GT(shotsWithScene, 0) << "the scene never showed";
}

}  // namespace
