// __input_window_changed: whether the window's client area moved or changed
// size since the previous call. The remembered state is kept in one array,
// [fullscreen, x, y, width, height], made from the window by the first
// call. Entering fullscreen is not reported: while the window goes
// fullscreen from a remembered windowed state every call answers false and
// only records the geometry; the first call after leaving fullscreen
// reports a geometry that differs from the one recorded last.
#include "game/names/Names.h"

namespace {
enum { kFullscreen, kX, kY, kWidth, kHeight };
}

// function __input_window_changed()
KWL_ROUTINE(kwl_Script___input_window_changed, 0) {
    if (!Has(g::input_window_last_)) {
        Val first = Call(fn::array_create, 5, 0);
        first[kFullscreen] = Call(fn::window_get_fullscreen);
        first[kX] = Call(fn::window_get_x);
        first[kY] = Call(fn::window_get_y);
        first[kWidth] = Call(fn::window_get_width);
        first[kHeight] = Call(fn::window_get_height);
        global[g::input_window_last_] = first;
    }
    Val fullscreen = Call(fn::window_get_fullscreen);
    Val x_now = Call(fn::window_get_x);
    Val y_now = Call(fn::window_get_y);
    Val width = Call(fn::window_get_width);
    Val height = Call(fn::window_get_height);
    if (IsTrue(fullscreen) && Not(global[g::input_window_last_][kFullscreen])) {
        global[g::input_window_last_][kX] = x_now;
        global[g::input_window_last_][kY] = y_now;
        global[g::input_window_last_][kWidth] = width;
        global[g::input_window_last_][kHeight] = height;
        Return(false);
        return;
    }
    global[g::input_window_last_][kFullscreen] = fullscreen;
    if (Eq(width, global[g::input_window_last_][kWidth]) && Eq(height, global[g::input_window_last_][kHeight]) &&
        Eq(x_now, global[g::input_window_last_][kX]) && Eq(y_now, global[g::input_window_last_][kY])) {
        Return(false);
        return;
    }
    global[g::input_window_last_][kX] = x_now;
    global[g::input_window_last_][kY] = y_now;
    global[g::input_window_last_][kWidth] = width;
    global[g::input_window_last_][kHeight] = height;
    Return(true);
}
