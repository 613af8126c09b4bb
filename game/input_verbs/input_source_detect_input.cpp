// input_source_detect_input: whether a source (an array of them, or every
// source for -3) shows input this frame: a key or gamepad button pressed, a
// mouse button or touch held, the wheel turned. With available_only a source
// a player holds shows nothing. Records which kind of device the game saw
// last for key and gamepad presses.
#include "game/names/Names.h"

// function input_source_detect_input(source, available_only = true)
KWL_ROUTINE(kwl_Script_input_source_detect_input, 2) {
    Val source = arg(0);
    Val available_only = arg(1, true);
    Val state = Call(input_global_);
    if (Not(state[game_input_allowed_])) {
        Return(false);
        return;
    }
    if (Eq(source, all)) {
        Val every = Call(fn::array_create, 0);
        Call(fn::array_push, every, state[source_keyboard_]);
        Call(fn::array_push, every, state[source_mouse_]);
        Call(fn::array_push, every, state[source_touch_]);
        Call(fn::array_push, every, state[source_gamepad_]);
        Return(Call(input_source_detect_input, every, available_only));
        return;
    }
    if (IsTrue(Call(fn::is_array, source))) {
        Val i;
        for (i = 0; Lt(i, Call(fn::array_length, source)); i += 1) {
            if (IsTrue(Call(input_source_detect_input, source[i], available_only))) {
                Return(true);
                return;
            }
        }
        Return(false);
        return;
    }
    bool available = Not(available_only) || IsTrue(Call(input_source_is_available, source));
    Val kind = source[source_];
    if (Eq(kind, 0) || Eq(kind, 1)) {
        if (Eq(kind, 0) && IsTrue(state[keyboard_allowed_]) && IsTrue(state[any_keyboard_binding_defined_]) && available) {
            if (IsTrue(Call(fn::keyboard_check_pressed, 1)) && Not(Call(input_key_is_ignored_, Call(input_keyboard_key_)))) {
                global[g::controls_LastDevice] = 0;
                Return(true);
                return;
            }
        }
        if (IsTrue(state[mouse_allowed_])) {
            if (!available) {
                Return(false);
                return;
            }
            if (IsTrue(Call(input_mouse_check, -1)) || IsTrue(Call(fn::mouse_wheel_up)) || IsTrue(Call(fn::mouse_wheel_down))) {
                Return(true);
                return;
            }
        }
        Return(false);
    } else if (Eq(kind, 3)) {
        Return(IsTrue(state[touch_allowed_]) && available &&
               IsTrue(Call(fn::device_mouse_check_button, state[pointer_index_], 1)));
    } else if (Eq(kind, 2)) {
        Val slot = source[gamepad_];
        if (IsTrue(state[gamepad_allowed_]) && IsTrue(state[any_gamepad_binding_defined_]) &&
            IsTrue(Call(input_gamepad_is_connected, slot))) {
            if (!available) {
                Return(false);
                return;
            }
            if (IsTrue(Of(state[gamepads_][slot]).Call(get_any_pressed_))) {
                global[g::controls_LastDevice] = 1;
                Return(true);
                return;
            }
        }
        Return(false);
    } else {
        Return(false);
    }
}
