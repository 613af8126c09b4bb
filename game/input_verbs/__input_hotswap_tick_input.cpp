// __input_hotswap_tick_input: the source player 0 should take this frame:
// its own gamepad, another gamepad, the keyboard, touch or the mouse, the
// first that shows input deciding; undefined when none does.
#include "game/names/Names.h"

namespace {
// Whether the slot's gamepad was pressed or moved this frame.
bool GamepadUsed(kwl::Frame& f, const kwl::Val& gamepad) {
    return IsTrue(f.Of(gamepad).Call(get_any_pressed_)) || IsTrue(f.Call(input_hotswap_axis_delta_, gamepad));
}
}  // namespace

// function __input_hotswap_tick_input()
KWL_ROUTINE(kwl_Script___input_hotswap_tick_input, 0) {
    Val state = Call(input_global_);
    Val player = state[players_][0];
    Val sources = state[source_gamepad_];
    if (IsTrue(state[any_gamepad_binding_defined_])) {
        Val current = Of(player).Call(source_get_gamepad_);
        if (Gt(current, -1) && IsTrue(state[gamepad_connections_native_][current]) &&
            IsTrue(Call(fn::is_struct, state[gamepads_][current])) && GamepadUsed(*this, state[gamepads_][current])) {
            player[last_input_time_] = state[current_time_];
            Return(sources[current]);
            return;
        }
        // Right after the window gains focus other pads may still report
        // what was pressed elsewhere.
        if (Ge(state[frame_] - state[window_focus_frame_], 2)) {
            // Without Steamworks pads are scanned from the last slot down.
            bool upward = IsTrue(state[using_steamworks_]);
            Val count = Call(fn::array_length, sources);
            Val step;
            for (step = 0; Lt(step, count); step += 1) {
                Val slot = upward ? step : count - 1 - step;
                if (Eq(slot, current) || Not(state[gamepad_connections_native_][slot])) continue;
                Val gamepad = state[gamepads_][slot];
                if (Not(Call(fn::is_struct, gamepad)) || !IsUndefined(Call(fn::variable_struct_get, gamepad, "__disconnection_frame"_s))) continue;
                if (GamepadUsed(*this, gamepad)) {
                    Call(input_trace_, "Hotswapping on gamepad "_s, sources[slot], " \""_s, gamepad[description], "\""_s);
                    player[last_input_time_] = state[current_time_];
                    Return(sources[slot]);
                    return;
                }
            }
        }
    }
    if (IsTrue(state[keyboard_allowed_]) && IsTrue(state[any_keyboard_binding_defined_])) {
        Val key = Call(input_keyboard_key_);
        if (Gt(key, 0) && Not(Call(input_key_is_ignored_, key)) && IsTrue(Call(input_source_is_available, state[source_keyboard_]))) {
            Call(input_trace_, "Hotswapping on keyboard press"_s);
            Return(state[source_keyboard_]);
            return;
        }
    }
    if (IsTrue(state[touch_allowed_])) {
        if (IsTrue(Call(fn::device_mouse_check_button_pressed, state[pointer_index_], 1)) &&
            IsTrue(Call(input_source_is_available, state[source_touch_]))) {
            Call(input_trace_, "Hotswapping on touch"_s);
            Return(state[source_touch_]);
        }
        return;
    }
    if (IsTrue(state[mouse_allowed_])) {
        bool button = IsTrue(Call(fn::device_mouse_check_button_pressed, state[pointer_index_], -1));
        if ((button || IsTrue(Call(fn::mouse_wheel_up)) || IsTrue(Call(fn::mouse_wheel_down))) &&
            IsTrue(Call(input_source_is_available, state[source_mouse_]))) {
            Call(input_trace_, button ? "Hotswapping on mouse button press"_s : "Hotswapping on mouse wheel"_s);
            Return(state[source_mouse_]);
        }
    }
}
