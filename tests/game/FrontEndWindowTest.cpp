// The game executable in a window under a virtual X server, as the README
// starts it: past the boot logo it shows the title room, its floor drawn in
// the lower part of the window.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"

namespace {

using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Screenshot;

class FrontEndWindow : public proctest::ProcessTest {};

// Shots every two seconds for 40 seconds: the boot logo shows no floor; once
// the title room shows, its floor's colour fills a band across the window.
TEST_F(FrontEndWindow, TheTitleRoomShowsAfterTheBootLogo) {
    const std::string prefix = File("shot");
    const int shots = 20;
    RunResult run =
        Run("/bin/bash", {KW_WINDOW_SHOTS, KW_GAME_COMMAND, "Kilnworks", prefix, std::to_string(shots), "2"}, {});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    int firstTitle = 0;
    for (int n = 1; n <= shots; ++n) {
        Screenshot screen;
        std::string why;
        ASSERT_TRUE(ReadXwd(prefix + std::to_string(n) + ".xwd", &screen, &why)) << why;
        int floor = 0, samples = 0;
        for (int y = 0; y < screen.height; y += 4) {
            for (int x = 0; x < screen.width; x += 4) {
                const uint32_t bgr = screen.Colour(x, y);
                const uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
                ++samples;
                if (rgb == ground) ++floor;
            }
        }
        // The floor spans the window: at least a twentieth of it.
        if (floor * 20 >= samples) {
            firstTitle = n;
            break;
        }
    }
    EXPECT_GT(firstTitle, 0) << "the title room's floor never showed";
}

}  // namespace
