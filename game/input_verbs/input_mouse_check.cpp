// input_mouse_check: whether a mouse button of the mouse (device 0) is held:
// 1 to 5 one button, -1 any, 0 none; other codes go to the runner as they
// are. The library's permissions come first: a blocked mouse holds no
// button. A tap the system tick recognised counts as the left button, and
// through it for any button and against none, never for buttons 2 to 5.
//
// The pressed and released queries are the same family with the runner's
// pressed and released queries behind the gates.
#include "game/input_verbs/__input_device_query.h"

void InputMouseButtonQuery(kwl::Frame& f, const kwl::Builtin& query, bool clearedGates) {
    kwl::Val state = f.Call(input_global_);
    kwl::Val button = f.arg(0);
    if (Not(state[mouse_allowed_]) || Not(state[game_input_allowed_]) || IsTrue(state[window_focus_block_mouse_]) ||
        (clearedGates && IsTrue(state[cleared_]))) {
        f.Return(Eq(button, 0));
        return;
    }
    if (Ne(button, 1) && Ne(button, -1) && Ne(button, 0)) {
        f.Return(f.Call(query, 0, button));
        return;
    }
    kwl::Val left = f.Call(query, 0, 1);
    if (IsTrue(state[tap_click_])) left = true;
    if (Eq(button, 1)) {
        f.Return(left);
    } else if (Eq(button, -1)) {
        f.Return(IsTrue(left) || IsTrue(f.Call(query, 0, -1)));
    } else {
        f.Return(Not(left) && IsTrue(f.Call(query, 0, 0)));
    }
}

void InputMouseWheelQuery(kwl::Frame& f, const kwl::Builtin& query) {
    kwl::Val state = f.Call(input_global_);
    if (Not(state[mouse_allowed_]) || Not(state[game_input_allowed_]) || IsTrue(state[cleared_])) {
        f.Return(false);
        return;
    }
    f.Return(f.Call(query));
}

// function input_mouse_check(button)
KWL_ROUTINE(kwl_Script_input_mouse_check, 1) { InputMouseButtonQuery(*this, fn::device_mouse_check_button, false); }
