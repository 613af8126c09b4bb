// Keeping a window inside the monitor it overlaps most, over given monitor
// rectangles; and the display-reset countdown without a window.
#include <gtest/gtest.h>

#include <vector>

#include "runner/run/Window.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// Checks window placement as plain arithmetic, then the delayed display reset as a frame counter.
// The first test feeds rectangles and a fixed monitor list to the clamp and compares the flag and
// the resulting rectangle. The second requests a size, steps the update call by call and reads the
// shared g_DisplayRequest, which it resets before and after.
MonitorRecord Monitor(double left, double top, double right, double bottom) {
    MonitorRecord m = {};
    m.monitor[0] = left;
    m.monitor[1] = top;
    m.monitor[2] = right;
    m.monitor[3] = bottom;
    return m;
}

// Two monitors side by side: 1920x1080 at the origin, 1280x1024 to its right.
const std::vector<MonitorRecord> kMonitors = {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 3200, 1024)};

// Input is x, y, width, height, unlike the edge-based monitors. A false moved covers both a
// rectangle already inside and one overlapping no monitor; out is then ignored.
struct ClampCase {
    const char* what;
    ScreenRect in;
    bool moved;
    ScreenRect out;
};

TEST(WindowClamp, MovesAndShrinksIntoTheMonitorItOverlapsMost) {
    // Example: x 1800 with width 640 ends at 2440, so 120 columns lie on the first monitor and 520
    // on the second; x becomes 1920. At y 800 the shorter monitor allows 1024 - 480 = 544.
    const ClampCase cases[] = {
        {"inside stays", {100, 100, 640, 480}, false, {}},
        {"off the left edge", {-50, 100, 640, 480}, true, {0, 100, 640, 480}},
        {"off the bottom edge", {100, 900, 640, 480}, true, {100, 600, 640, 480}},
        {"mostly on the second monitor", {1800, 100, 640, 480}, true, {1920, 100, 640, 480}},
        {"mostly on the first monitor", {1500, 100, 640, 480}, true, {1280, 100, 640, 480}},
        {"below the shorter monitor", {2000, 800, 640, 480}, true, {2000, 544, 640, 480}},
        {"larger than the monitor", {-10, -10, 2000, 1200}, true, {0, 0, 1920, 1080}},
        {"off every monitor", {-5000, 100, 640, 480}, false, {}},
        {"touching only an edge", {-640, 100, 640, 480}, false, {}},
    };
    for (const ClampCase& c : cases) {
        ScreenRect out{-1, -1, -1, -1};
        EXPECT_EQ(Window_ClampRect(c.in, kMonitors, &out), c.moved) << c.what;
        if (!c.moved) continue;
        EXPECT_EQ(out.x, c.out.x) << c.what;
        EXPECT_EQ(out.y, c.out.y) << c.what;
        EXPECT_EQ(out.w, c.out.w) << c.what;
        EXPECT_EQ(out.h, c.out.h) << c.what;
    }
    // An equal overlap goes to the first monitor listed.
    EXPECT_EQ(Window_MonitorOverlappedMost({1820, 0, 200, 100}, kMonitors), 0);
    // With no monitors the index is -1, not 0.
    EXPECT_EQ(Window_MonitorOverlappedMost({1820, 0, 200, 100}, {}), -1);
}

TEST(WindowDisplayUpdate, TheCountdownEndsInOneResetAndForgetsThePendingSize) {
    ConsoleCapture console;
    g_DisplayRequest = DisplayResizeRequest();
    Window_NoteClientSize(640, 480);
    Window_SetSize(320, 200);
    ASSERT_EQ(g_DisplayRequest.resetCountdown, 10);
    // Eight updates take the countdown from 10 to 2, and the requested size must still be pending.
    for (int frame = 0; frame < 8; ++frame) Window_UpdateDisplay();
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 2);
    EXPECT_EQ(g_DisplayRequest.width, 320);
    Window_UpdateDisplay();
    Window_UpdateDisplay();
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 0);
    EXPECT_EQ(g_DisplayRequest.width, -1);
    EXPECT_EQ(g_DisplayRequest.height, -1);
    EXPECT_FALSE(g_DisplayRequest.windowChanged);
    // Without a window there is nothing to place.
    EXPECT_FALSE(console.Has("Resizing window..."));
    // The request is global, so later tests would otherwise inherit this one's state.
    g_DisplayRequest = DisplayResizeRequest();
}

}  // namespace
