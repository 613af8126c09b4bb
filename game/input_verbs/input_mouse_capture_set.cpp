// input_mouse_capture_set: turns mouse capture (relative mouse) on or off
// with a sensitivity. Capture works only while the whole window lies on one
// monitor: on a window that straddles monitors it stays requested but
// blocked, and the system tick tests again when the window changes or the
// left button is pressed. Turning it on restarts the delay before the
// system tick applies captured movement.
//
// The monitor list is read at most once per library frame: listing the
// displays walks the system's devices.
#include "game/names/Names.h"

namespace {

// Monitors come in groups of 8 numbers: the part of the window on the
// monitor (left, top, right, bottom; all 0 without overlap), then the
// monitor's own rectangle.
constexpr int kGroup = 8;

// Whether the window of size (width, height) lies partly on some monitor.
bool Straddles(kwl::Frame& f, kwl::Val monitors, const kwl::Val& width, const kwl::Val& height) {
    if (Not(f.Call(fn::is_array, monitors))) return false;
    kwl::Val groups = f.Call(fn::floor, f.Call(fn::array_length, monitors) / kGroup);
    kwl::Val g;
    for (g = 0; Lt(g, groups); g += 1) {
        kwl::Val part[4];
        for (int k = 0; k < 4; ++k) part[k] = f.Call(input_wrap_underflow_, monitors[g * kGroup + k]);
        if (Eq(part[2], 0) || Eq(part[3], 0)) continue;
        if (Ne(part[2] - part[0], width) || Ne(part[3] - part[1], height)) return true;
    }
    return false;
}

}  // namespace

// function input_mouse_capture_set(state, sensitivity = 1)
KWL_ROUTINE(kwl_Script_input_mouse_capture_set, 2) {
    Val capture = arg(0);
    Val sensitivity = arg(1, 1);
    if (!Has(g::input_monitor_coords_)) {
        global[g::input_monitor_coords_] = undefined;
        global[g::input_monitor_update_frame_] = -self[infinity];
    }
    Val state = Call(input_global_);
    if (Not(state[on_desktop_])) return;
    if (IsTrue(capture)) state[mouse_capture_frame_] = state[frame_];
    state[mouse_capture_] = capture;
    state[mouse_capture_sensitivity_] = sensitivity;
    state[mouse_capture_blocked_] = false;
    if (IsTrue(capture) && Not(Call(fn::window_get_fullscreen))) {
        Val width = Call(fn::window_get_width);
        Val height = Call(fn::window_get_height);
        Val left = Call(fn::window_get_x);
        Val top = Call(fn::window_get_y);
        if (Lt(global[g::input_monitor_update_frame_], state[frame_])) {
            global[g::input_monitor_update_frame_] = state[frame_];
            global[g::input_monitor_coords_] =
                Call(fn::window_get_visible_rects, left, top, left + width, top + height);
        }
        if (Straddles(*this, global[g::input_monitor_coords_], width, height)) state[mouse_capture_blocked_] = true;
    }
}
