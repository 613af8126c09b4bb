// input_keyboard_check_pressed: whether a key went down during the last
// frame: the runner's answer while the platform allows the keyboard and not
// in a frame of the library's clear-all. input_keyboard_check_released is
// the same query for keys that went up.
#include "game/input_verbs/__input_device_query.h"

void InputKeyboardMomentaryQuery(kwl::Frame& f, const kwl::Builtin& query) {
    kwl::Val state = f.Call(input_global_);
    if (Not(state[keyboard_allowed_]) || IsTrue(state[cleared_])) {
        f.Return(false);
        return;
    }
    f.Return(f.Call(query, f.arg(0)));
}

// function input_keyboard_check_pressed(key)
KWL_ROUTINE(kwl_Script_input_keyboard_check_pressed, 1) {
    InputKeyboardMomentaryQuery(*this, fn::keyboard_check_pressed);
}

// The script file's top level: the routine under its global name.
KWL_ROUTINE(kwl_GlobalScript_input_keyboard_check_pressed, 0) {
    global[g::input_keyboard_check_pressed] = Method(kwl_Script_input_keyboard_check_pressed);
}
