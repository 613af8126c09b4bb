// input_source_detect_new: the first source no player holds that shows input
// this frame: the gamepads first (from the last slot down, or from slot 0
// up under Steamworks), then the keyboard and mouse, then touch.
#include "game/names/Names.h"

// function input_source_detect_new()
KWL_ROUTINE(kwl_Script_input_source_detect_new, 0) {
    Val state = Call(input_global_);
    Val gamepads = state[source_gamepad_];
    Val count = Call(fn::array_length, gamepads);
    bool upward = IsTrue(state[using_steamworks_]);
    Val step;
    for (step = 0; Lt(step, count); step += 1) {
        Val slot = upward ? step : count - 1 - step;
        if (IsTrue(Call(input_source_detect_input, gamepads[slot]))) {
            Return(gamepads[slot]);
            return;
        }
    }
    Val others = Call(fn::array_create, 0);
    Call(fn::array_push, others, state[source_keyboard_]);
    Call(fn::array_push, others, state[source_mouse_]);
    Call(fn::array_push, others, state[source_touch_]);
    Val i;
    for (i = 0; Lt(i, 3); i += 1) {
        Val source = others[i];
        if (IsTrue(Call(input_source_detect_input, source))) {
            Return(source);
            return;
        }
    }
}
