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

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/DemoAssets.h"
#include "tests/demo/DemoScreenPoints.h"
#include "tests/support/ProcessTest.h"

using namespace demo;

namespace {

using proctest::RunResult;

class DemoProcess : public proctest::ProcessTest {};

TEST_F(DemoProcess, TheBenchmarkRunsWithoutADisplayAndEndsTheGame) {
    RunResult run = Run(KW_DEMO_COMMAND, {"-headless", "-bench", "30"}, {"KW_DEMO_BENCH="});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Sprite benchmark: 30 instances, average frame time "), std::string::npos) << run.out;

    run = Run(KW_DEMO_COMMAND, {"-headless"}, {"KW_DEMO_BENCH=20"});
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

// An XWD screenshot: 32-bit pixels with their colour masks.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t masks[3] = {};  // red, green, blue

    // The colour at (x, y) as 0xBBGGRR.
    uint32_t Colour(int x, int y) const {
        const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
        uint32_t colour = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = __builtin_ctz(masks[c]);
            colour |= ((p & masks[c]) >> shift) << (8 * c);
        }
        return colour;
    }
};

// Reads an XWD file of 32-bit ZPixmap pixels: a header of big-endian words,
// the window name, the colour map, then the rows.
bool ReadXwd(const std::string& path, Screenshot* shot, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t i) {
        const uint8_t* p = data.data() + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    if (data.size() < 100) {
        *why = "the file is shorter than the XWD header";
        return false;
    }
    const uint32_t headerSize = word(0), version = word(1), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (version != 7 || format != 2 || bitsPerPixel != 32) {
        *why = "not a 32-bit ZPixmap XWD file";
        return false;
    }
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (width == 0 || height == 0 || bytesPerLine < width * 4 || start + size_t(bytesPerLine) * height > data.size()) {
        *why = "the pixel rows do not fit the file";
        return false;
    }
    shot->width = int(width);
    shot->height = int(height);
    shot->masks[0] = word(14);
    shot->masks[1] = word(15);
    shot->masks[2] = word(16);
    if (shot->masks[0] == 0 || shot->masks[1] == 0 || shot->masks[2] == 0) {
        *why = "the colour masks are empty";
        return false;
    }
    shot->pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = data.data() + start + size_t(y) * bytesPerLine + 4 * x;
            shot->pixels[size_t(y) * width + x] =
                byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                               : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
        }
    }
    return true;
}

// The smoke test: the demo in a window under Xvfb with Mesa's software
// renderer for a few seconds, and its window's screenshot checked at points.
TEST_F(DemoProcess, ThePlayRoomShowsInAWindow) {
    const std::string shot = File("window.xwd");
    RunResult run = Run("/bin/bash", {KW_DEMO_SMOKE_SCRIPT, KW_DEMO_COMMAND, shot}, {"KW_DEMO_BENCH="});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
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
