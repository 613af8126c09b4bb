// The game executable in a window under a virtual X server, as the README
// starts it: past the boot logo it shows the title room, its floor drawn in
// the lower part of the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// Shots every two seconds for up to 40 seconds: the boot logo shows no floor;
// once the title room shows, its floor's colour fills a band across the
// window. The shots stop at the first that shows the floor's colour over a
// twentieth of the window; the test still judges each shot it has.
TEST_F(FrontEndWindow, TheTitleRoomShowsAfterTheBootLogo) {
    const std::string prefix = File("shot");
    const int shots = 20;
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    char colour[8];
    snprintf(colour, sizeof colour, "%06x", ground);
    RunResult run = Run("/bin/bash", {KW_WINDOW_SHOTS, KW_GAME_COMMAND, "Kilnworks", prefix, std::to_string(shots), "2",
                                      KW_XWD_SHARE, colour, "50"},
                        {});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int firstTitle = 0;
    for (int n = 1; n <= shots; ++n) {
        if (!std::filesystem::exists(prefix + std::to_string(n) + ".xwd")) break;
        Screenshot screen;
        std::string why;
        ASSERT_TRUE(ReadXwd(prefix + std::to_string(n) + ".xwd", &screen, &why)) << why;
        // The floor spans the window: at least a twentieth of it.
        if (xwdtest::SharePerMille(screen, ground) >= 50) {
            firstTitle = n;
            break;
        }
    }
    EXPECT_GT(firstTitle, 0) << "the title room's floor never showed";
}

}  // namespace
