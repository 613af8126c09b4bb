// The demo's rooms played in-process: the demo package loaded as the demo
// executable loads it, frames run on the headless device under a clock the
// test moves, keys pressed through the input module's message side. What
// the frames draw is read in tests/demo/DemoDrawTest.cpp, a program of its
// own: these cases read no pixels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "demo/DemoAssets.h"
#include "demo/DemoOptions.h"
#include "runner/input/IO_Main.h"
#include "runner/io/FileBuiltins.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "tests/demo/DemoGameFixture.h"

using namespace demo;

namespace {

using demotest::DemoGame;

// These cases read no pixels: their frames run the whole draw on Mesa's
// no-op driver, which takes every call of the graphics device and rasterises
// nothing (on the software rasteriser the frames cost ten times as long, all
// of it in drawing nobody looks at). Set before main, so before the device
// opens; a value given from outside stays. The demo processes the program
// starts say for themselves how they draw (DemoProcessTest.cpp).
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int32_t kVkLeft = 37;
constexpr int32_t kVkUp = 38;
constexpr int32_t kVkRight = 39;
constexpr int32_t kVkDown = 40;

TEST_F(DemoGame, ThePlayRoomStartsWithItsFloorWallsBlocksGemsAndPlayer) {
    Start();
    ASSERT_EQ(Room_Current, rmPlay);
    const int32_t cols = kRoomWidth / kTile, rows = kRoomHeight / kTile;
    EXPECT_EQ(Instances(oWall).size(), size_t(2 * cols + 2 * (rows - 2)));
    EXPECT_EQ(Instances(oBlock).size(), std::size(kBlocks));
    EXPECT_EQ(Instances(oGem).size(), std::size(kGems));
    EXPECT_EQ(Instances(oDemo).size(), 1u);
    ASSERT_NE(Player(), nullptr);

    // With no key held the player stays where the room put it.
    Frames(5);
    EXPECT_FLOAT_EQ(Player()->x, float(kPlayerStartX));
    EXPECT_FLOAT_EQ(Player()->y, float(kPlayerStartY));
}

// Each arrow key moves the player at its speed until it stands flush against
// the first solid in that direction: a wall of the border or a block.
TEST_F(DemoGame, ArrowKeysMoveThePlayerUpToTheFirstSolid) {
    struct Case {
        int32_t key;
        float dx, dy;     // the move of one frame
        float stopX, stopY;  // where the player comes to rest
    };
    const float size = float(kSpriteSizes[sPlayer].width);
    const Case cases[] = {
        // Left and up: the border walls' inner edges.
        {kVkLeft, -kPlayerSpeed, 0, float(kTile), float(kPlayerStartY)},
        {kVkUp, 0, -kPlayerSpeed, float(kPlayerStartX), float(kTile)},
        // Right along row 2: the first solid is the border wall at column 19.
        {kVkRight, kPlayerSpeed, 0, float((kRoomWidth / kTile - 1) * kTile) - size, float(kPlayerStartY)},
        // Down along column 2: the border.
        {kVkDown, 0, kPlayerSpeed, float(kPlayerStartX), float((kRoomHeight / kTile - 1) * kTile) - size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Start();
        ASSERT_NE(Player(), nullptr);
        IO_OnKeyDown(c.key, 0, false);
        Frames(1);
        EXPECT_FLOAT_EQ(Player()->x, kPlayerStartX + c.dx);
        EXPECT_FLOAT_EQ(Player()->y, kPlayerStartY + c.dy);
        Frames(200);
        EXPECT_FLOAT_EQ(Player()->x, c.stopX);
        EXPECT_FLOAT_EQ(Player()->y, c.stopY);
        IO_OnKeyUp(c.key, 0);
        Frames(1);
        Game_End();
        Runner_Finalise();
        m_started = false;
    }
}

// Blocks stop the player as walls do; a gem it walks over is picked up.
TEST_F(DemoGame, BlocksStopThePlayerAndGemsArePickedUp) {
    Start();
    ASSERT_NE(Player(), nullptr);
    // Right along row 2 for 23 frames: x 68 -> 160, over column 5 of the
    // block row below.
    IO_OnKeyDown(kVkRight, 0, false);
    Frames(23);
    IO_OnKeyUp(kVkRight, 0);
    EXPECT_FLOAT_EQ(Player()->x, 160);
    IO_OnKeyDown(kVkDown, 0, false);
    Frames(30);
    IO_OnKeyUp(kVkDown, 0);
    EXPECT_FLOAT_EQ(Player()->y, float(4 * kTile - kSpriteSizes[sPlayer].height));

    // Back up to row 2 (9 frames: y 104 -> 68) and right to the wall, over
    // the gem at column 14.
    IO_OnKeyDown(kVkUp, 0, false);
    Frames(9);
    IO_OnKeyUp(kVkUp, 0);
    EXPECT_FLOAT_EQ(Player()->y, float(kPlayerStartY));
    EXPECT_EQ(Instances(oGem).size(), std::size(kGems));
    IO_OnKeyDown(kVkRight, 0, false);
    Frames(120);
    IO_OnKeyUp(kVkRight, 0);
    EXPECT_EQ(Instances(oGem).size(), std::size(kGems) - 1);
}

// A game that ended with its application surface resized does not hand
// that size to the next game the process runs (a game change): the next
// game's surface is made at its own window's size, as in a new process, and
// its room draws one window pixel per surface pixel.
TEST_F(DemoGame, TheNextGameOfTheProcessMakesItsApplicationSurfaceAtItsWindowSize) {
    File_SetParameters({"demo", "-bench", "4"});
    Start();
    Frames(1);
    ASSERT_EQ(Room_Current, rmBench);
    ASSERT_EQ(g_AppSurface.width, kBenchRoomWidth);
    // The process's next pass: the game ends, the run is released and the
    // subsystems start again before the next game loads.
    Game_End();
    Runner_Finalise();
    m_started = false;
    RestoreWindowSize();
    Runner_InitSubsystems();
    File_SetParameters({"demo"});
    Start(false);
    Frames(1);
    ASSERT_EQ(Room_Current, rmPlay);
    EXPECT_EQ(g_AppSurface.width, kRoomWidth);
    EXPECT_EQ(g_AppSurface.height, kRoomHeight);
}

// The benchmark room: the count from "-bench N" on the command line, else
// from the environment; the instances stay in the room; after the warm-up and
// the measured frames the average is printed and the game ends.
TEST_F(DemoGame, TheBenchmarkRunsItsInstancesThenPrintsTheAverageAndEnds) {
    struct Case {
        std::vector<std::string> parameters;
        const char* environment;
        int32_t count;
    };
    const Case cases[] = {
        {{"demo", "-bench", "40"}, nullptr, 40},
        {{"demo"}, "25", 25},
        {{"demo", "-bench", "12"}, "25", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        File_SetParameters(c.parameters);
        if (c.environment != nullptr) setenv(kBenchEnvironment, c.environment, 1);
        else unsetenv(kBenchEnvironment);
        console.text.clear();
        Start();
        ASSERT_EQ(Room_Current, rmBench) << console.text;
        EXPECT_EQ(Instances(oBouncer).size(), size_t(c.count));
        Frames(kBenchWarmupFrames + kBenchFrames - 2);
        ASSERT_TRUE(Run_IsRunning());
        for (CInstance* b : Instances(oBouncer)) {
            ASSERT_GE(b->x, -4);
            ASSERT_LE(b->x, kBenchRoomWidth - kSpriteSizes[sBouncer].width + 4);
            ASSERT_GE(b->y, -4);
            ASSERT_LE(b->y, kBenchRoomHeight - kSpriteSizes[sBouncer].height + 4);
        }
        EXPECT_FALSE(console.Has("Sprite benchmark"));
        Frames(1);
        EXPECT_FALSE(Run_IsRunning());
        EXPECT_TRUE(console.Has("Sprite benchmark: " + std::to_string(c.count) + " instances, average frame time "))
            << console.text;
        Runner_Finalise();
        m_started = false;
    }
}

TEST(DemoOptions, TheBenchCountComesFromTheCommandLineElseTheEnvironment) {
    struct Case {
        std::vector<std::string> tokens;
        const char* environment;
        bool ok;
        int32_t count;
    };
    const Case cases[] = {
        {{"demo"}, nullptr, true, 0},
        {{"demo"}, "", true, 0},
        {{"demo", "-bench", "2000"}, nullptr, true, 2000},
        {{"demo"}, "10000", true, 10000},
        {{"demo", "-bench", "7"}, "9", true, 7},
        {{"demo", "-bench", "7"}, "junk", true, 7},
        {{"demo", "-bench"}, nullptr, false, 0},
        {{"demo", "-bench", "0"}, nullptr, false, 0},
        {{"demo", "-bench", "-5"}, nullptr, false, 0},
        {{"demo", "-bench", "12x"}, nullptr, false, 0},
        {{"demo", "-bench", "99999999999"}, nullptr, false, 0},
        {{"demo"}, "many", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens.size() > 2 ? c.tokens[2] : (c.environment ? c.environment : "none"));
        int32_t count = -1;
        std::string error;
        EXPECT_EQ(ParseBenchCount(c.tokens, c.environment, &count, &error), c.ok);
        if (c.ok) EXPECT_EQ(count, c.count);
        else EXPECT_NE(error.find("number of instances from 1 up"), std::string::npos) << error;
    }
}

}  // namespace
