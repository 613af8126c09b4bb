// The demo executable as a user starts it: the benchmark run without a
// display, bad benchmark counts and a missing game file refused with a
// message, and the play room in a window under a virtual X server, whose
// screenshot must show the room's colours at a few points.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/DemoAssets.h"
#include "tests/demo/DemoScreenPoints.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"

using namespace demo;

namespace {

using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Screenshot;

class DemoProcess : public proctest::ProcessTest {};

// The benchmark's frames are drawn on Mesa's no-op driver: the run reads no
// pixels, and its average is only printed.
TEST_F(DemoProcess, TheBenchmarkRunsWithoutADisplayAndEndsTheGame) {
    RunResult run = Run(KW_DEMO_COMMAND, {"-headless", "-bench", "30"}, {"KW_DEMO_BENCH=", "GALLIUM_NOOP=1"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Sprite benchmark: 30 instances, average frame time "), std::string::npos) << run.out;

    run = Run(KW_DEMO_COMMAND, {"-headless"}, {"KW_DEMO_BENCH=20", "GALLIUM_NOOP=1"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Sprite benchmark: 20 instances, average frame time "), std::string::npos) << run.out;
}

TEST_F(DemoProcess, BadCountsAndAMissingGameFileAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"-headless", "-bench", "lots"}, {"KW_DEMO_BENCH="}, 2,
         "demo: -bench needs a number of instances from 1 up, not \"lots\""},
        {{"-headless"}, {"KW_DEMO_BENCH=0"}, 2, "demo: KW_DEMO_BENCH must be a number of instances from 1 up, not \"0\""},
        {{"-headless", "-game", "/nonexistent/data.win"}, {"KW_DEMO_BENCH="}, 1,
         "demo: cannot read the game file /nonexistent/data.win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult run = Run(KW_DEMO_COMMAND, c.args, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
}

// The smoke test: the demo in a window under Xvfb with Mesa's software
// renderer, and its window's screenshot checked at points. Its window is
// shot every quarter of a second until the player shows in it (the room's
// frame is presented whole, so then the rest of the room shows too), for up
// to ten seconds; the last shot is the one checked. The demo draws for real
// whatever the program's own frames run on.
TEST_F(DemoProcess, ThePlayRoomShowsInAWindow) {
    const std::string prefix = File("window");
    constexpr int kShots = 40;
    const uint32_t player = (kPlayerColour & 0xFF) << 16 | (kPlayerColour & 0xFF00) | kPlayerColour >> 16;
    char playerHex[8];
    snprintf(playerHex, sizeof playerHex, "%06x", player);
    RunResult run = Run("/bin/bash",
                        {KW_WINDOW_SHOTS, KW_DEMO_COMMAND, "Kilnworks Demo", prefix, std::to_string(kShots), "0.25",
                         KW_XWD_SHARE, playerHex, "1"},
                        {"KW_DEMO_BENCH=", "GALLIUM_NOOP="});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int last = kShots;
    while (last > 1 && !std::filesystem::exists(prefix + std::to_string(last) + ".xwd")) --last;
    const std::string shot = prefix + std::to_string(last) + ".xwd";
    Screenshot screen;
    std::string why;
    ASSERT_TRUE(ReadXwd(shot, &screen, &why)) << why;
    ASSERT_EQ(screen.width, kRoomWidth);
    ASSERT_EQ(screen.height, kRoomHeight);
    for (const ScreenPoint& p : kScreenPoints) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(ColourNear(screen.Colour(p.x, p.y), p.colour))
            << std::hex << screen.Colour(p.x, p.y) << " expected " << p.colour;
    }
}

}  // namespace
