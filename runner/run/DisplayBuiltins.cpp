// The `display_` built-ins (the desktop display, the cursor in desktop
// coordinates, display resets and frame pacing settings) and the window
// built-ins that have nothing to do on this platform.
#include "runner/base/Timing.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/os/Window.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"

namespace {

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)
#define UNUSED (void)result, (void)argc, (void)args

// The desktop: the primary display's rectangle; zero without a display.
os::DisplayRect Desktop() {
    os::DisplayRect rect{0, 0, 0, 0};
    os::Display_GetRect(os::Display_Primary(), &rect);
    return rect;
}

BUILTIN(F_DisplayWidth) { UNUSED; const os::DisplayRect r = Desktop(); Value_SetReal(result, r.right - r.left); }
BUILTIN(F_DisplayHeight) { UNUSED; const os::DisplayRect r = Desktop(); Value_SetReal(result, r.bottom - r.top); }
BUILTIN(F_DisplayFrequency) { UNUSED; Value_SetReal(result, os::Display_GetRefreshRate()); }

void DesktopMouse(RValue* result, bool wantX) {
    int x = 0, y = 0;
    os::Mouse_GetGlobalPosition(&x, &y);
    Value_SetReal(result, wantX ? x : y);
}
BUILTIN(F_DisplayMouseX) { UNUSED; DesktopMouse(result, true); }
BUILTIN(F_DisplayMouseY) { UNUSED; DesktopMouse(result, false); }

BUILTIN(F_DisplayMouseSet) {
    UNUSED;
    const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
    if (Window_HasFocus()) os::Mouse_WarpGlobal(x, y);
}

// The new antialias level (kept only when the device supports it) and vsync
// take effect with a display reset in the next frame.
BUILTIN(F_DisplayReset) {
    UNUSED;
    const int32_t level = Arg_GetInt32(args, 0) & 0xFF;
    const bool vsync = Arg_GetBool(args, 1);
    GR_SetAntialias(level);
    GR_SetVSync(vsync);
    g_MainLoopTiming.vsync = vsync;
    if (g_DisplayRequest.resetCountdown <= 1) g_DisplayRequest.resetCountdown = 1;
}

BUILTIN(F_SetSleepMargin) { UNUSED; Timing_SetSleepMargin(Arg_GetInt32(args, 0)); }
BUILTIN(F_GetSleepMargin) { UNUSED; Value_SetReal(result, Timing_GetSleepMargin()); }

BUILTIN(F_SetTimingMethod) {
    UNUSED;
    const int32_t method = Arg_GetInt32(args, 0);
    if (method >= 0 && method <= 2) g_MainLoopTiming.method = method;
}
BUILTIN(F_GetTimingMethod) { UNUSED; Value_SetReal(result, g_MainLoopTiming.method); }

// The window is always shown; the icon, sizing and stay-on-top styles are not
// offered here.
BUILTIN(F_Zero) { UNUSED; Value_SetReal(result, 0.0); }
BUILTIN(F_One) { UNUSED; Value_SetReal(result, 1.0); }
BUILTIN(F_Nothing) { UNUSED; }

#undef UNUSED
#undef BUILTIN

}  // namespace

void Display_RegisterBuiltins() {
    static const BuiltinRowSpec kRows[] = {
        {"display_get_width", F_DisplayWidth, 0},
        {"display_get_height", F_DisplayHeight, 0},
        {"display_get_frequency", F_DisplayFrequency, 0},
        {"display_get_orientation", F_Zero, 0},
        {"display_mouse_get_x", F_DisplayMouseX, 0},
        {"display_mouse_get_y", F_DisplayMouseY, 0},
        {"display_mouse_set", F_DisplayMouseSet, 2},
        {"display_reset", F_DisplayReset, 1},
        {"display_set_sleep_margin", F_SetSleepMargin, 1},
        {"display_get_sleep_margin", F_GetSleepMargin, 0},
        {"display_set_timing_method", F_SetTimingMethod, 1},
        {"display_get_timing_method", F_GetTimingMethod, 0},
        {"display_set_ui_visibility", F_Zero, 1},
        {"window_default", F_Nothing, 0},
        {"window_get_visible", F_One, 0},
        {"window_set_visible", F_Nothing, 1},
        {"window_get_showicons", F_Zero, 0},
        {"window_get_sizeable", F_Zero, 0},
        {"window_get_stayontop", F_Zero, 0},
        {"window_set_showicons", F_Nothing, 1},
        {"window_set_sizeable", F_Nothing, 1},
        {"window_set_stayontop", F_Nothing, 1},
        {"window_view_mouse_set", F_Nothing, 3},
        {"window_views_mouse_set", F_Nothing, 2},
    };
    Builtin_RegisterRows(kRows);
}
