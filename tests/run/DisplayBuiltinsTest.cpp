// The display built-ins without a display (pacing settings, display resets,
// the desktop queries' fallbacks), the window rows with nothing to do here,
// and the locked-mouse deltas.
#include <gtest/gtest.h>

#include "runner/base/Timing.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"

namespace {

Val Call(const char* name, std::initializer_list<Val> arguments = {}) {
    int32_t id = -1;
    // The whole registry, once: registering one group alone would leave
    // its rows registered twice once another test fills the registry.
    if (!Function_FindIdByName("display_reset", &id)) Builtins_RegisterAll();
    return CallBuiltin(name, arguments);
}

class DisplayBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        savedTiming = g_MainLoopTiming;
        savedMargin = Timing_GetSleepMargin();
        savedRequest = g_DisplayRequest;
    }
    void TearDown() override {
        g_MainLoopTiming = savedTiming;
        Timing_SetSleepMargin(savedMargin);
        g_DisplayRequest = savedRequest;
        GR_SetVSync(savedTiming.vsync);
        GR_SetAntialias(0);
    }
    MainLoopTiming savedTiming;
    int32_t savedMargin = 0;
    DisplayResizeRequest savedRequest;
};

TEST_F(DisplayBuiltins, TimingMethodKeepsOnlyKnownMethods) {
    struct Case {
        double set, want;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 2}, {-1, 2}, {1, 1}};
    for (const Case& c : cases) {
        Call("display_set_timing_method", {c.set});
        EXPECT_EQ(Call("display_get_timing_method").Real(), c.want) << c.set;
    }
    Call("display_set_sleep_margin", {4.0});
    EXPECT_EQ(Call("display_get_sleep_margin").Real(), 4);
}

TEST_F(DisplayBuiltins, ResetKeepsOnlySupportedAntialiasAndMarksTheNextFrame) {
    g_DisplayRequest.resetCountdown = 0;
    // Without a device no sample count is supported.
    Call("display_reset", {4.0 + 256.0, 1.0});
    EXPECT_EQ(GR_GetAntialias(), 0);
    EXPECT_TRUE(g_MainLoopTiming.vsync);
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 1);
    // A reset already counting down is left to finish.
    g_DisplayRequest.resetCountdown = 5;
    Call("display_reset", {0.0, 0.0});
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 5);
    EXPECT_FALSE(g_MainLoopTiming.vsync);
}

TEST_F(DisplayBuiltins, RowsWithNothingToDoAnswerTheirConstants) {
    Call("window_set_showicons", {1.0});
    Call("window_set_sizeable", {1.0});
    Call("window_set_stayontop", {1.0});
    Call("window_set_visible", {0.0});
    Call("window_default");
    Call("window_view_mouse_set", {0.0, 1.0, 2.0});
    Call("window_views_mouse_set", {1.0, 2.0});
    struct Case {
        const char* name;
        double want;
    };
    const Case cases[] = {
        {"window_get_showicons", 0}, {"window_get_sizeable", 0},     {"window_get_stayontop", 0},
        {"window_get_visible", 1},   {"display_get_orientation", 0},
        // No display: the desktop queries fall back to 0.
        {"display_get_width", 0},    {"display_get_height", 0},      {"display_get_frequency", 0},
        {"display_mouse_get_x", 0},  {"display_mouse_get_y", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name).Real(), c.want) << c.name;
    EXPECT_EQ(Call("display_set_ui_visibility", {1.0}).Real(), 0);
    Call("display_mouse_set", {5.0, 5.0});  // no window has focus: nothing moves
    EXPECT_EQ(LastError(), "");
}

// The store-app rows resolve by name, answer 0 and say on the debug console
// which family this platform lacks; the store-app life-cycle rows answer -1
// and say nothing.
TEST_F(DisplayBuiltins, StoreAppRowsAnswerZeroAndSaySo) {
    struct Case {
        const char* name;
        double want;
        const char* line;
    };
    const Case cases[] = {
        {"win8_livetile_tile_notification", 0, "Windows8 functionality not supported\n"},
        {"win8_settingscharm_add_entry", 0, "Windows8 functionality not supported\n"},
        {"win8_device_touchscreen_available", 0, "Windows8 functionality not supported\n"},
        {"uwp_livetile_badge_clear", 0, "Windows UWP functionality not supported\n"},
        {"uwp_share_url", 0, "Windows UWP functionality not supported\n"},
        {"uwp_was_terminated", -1, ""},
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(Call(c.name, {1.0, 2.0}).Real(), c.want) << c.name;
        EXPECT_EQ(console.text, c.line) << c.name;
    }
}

TEST_F(DisplayBuiltins, MouseDeltasAreTheLastFramesMovement) {
    g_InputServices = InputServices{};
    IO_Init(nullptr, false, false);
    IO_Poll();
    IO_OnMouseMove(10, 20);
    IO_Poll();
    EXPECT_EQ(Call("window_mouse_get_delta_x").Real(), 10);
    EXPECT_EQ(Call("window_mouse_get_delta_y").Real(), 20);
    IO_OnMouseMove(7, 20);
    IO_Poll();
    EXPECT_EQ(Call("window_mouse_get_delta_x").Real(), -3);
    EXPECT_EQ(Call("window_mouse_get_delta_y").Real(), 0);
    IO_Shutdown();
}

}  // namespace
