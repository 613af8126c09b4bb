// What the demo's play room draws in-process, on the headless device and
// Mesa's software rasteriser: the colours at the points the window's
// screenshot is checked at (tests/demo/DemoProcessTest.cpp). A program of
// its own, since the demo's other in-process cases run on the no-op driver.
#include <gtest/gtest.h>

#include <ios>

#include "tests/demo/DemoGameFixture.h"
#include "tests/demo/DemoScreenPoints.h"

using namespace demo;

namespace {

using demotest::DemoGame;

// The frame the play room draws: the colours at the points the window's
// screenshot is checked at.
TEST_F(DemoGame, ThePlayRoomDrawsItsFloorWallsBlocksGemsAndPlayer) {
    Start();
    Frames(2);
    for (const ScreenPoint& p : kScreenPoints) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(ColourNear(ScreenColour(p.x, p.y), p.colour))
            << std::hex << ScreenColour(p.x, p.y) << " expected " << p.colour;
    }
}

}  // namespace
