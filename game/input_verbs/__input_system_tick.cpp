// __input_system_tick: the input library's once-per-frame update, run by the
// controller object's begin step after the runner polled the devices. It
// advances the library's clock, follows window focus and overlays, keeps
// input cleared for a second after a restart, tracks the pointer, repairs
// two stuck keys of the desktop keyboard, finds and drops gamepads, keeps
// the virtual buttons in priority order, ticks the players and writes the
// per-frame connection reports.
#include "game/input_verbs/__input_system_tick.h"

RValue* input_virtual_order(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

KWL_ROUTINE_FRAME(kwl_Script___input_system_tick, InputSystemTick, 0);

void InputSystemTick::Run() {
    state = Call(input_global_);
    state[frame_] += 1;
    state[previous_current_time_] = state[current_time_];
    state[current_time_] = self[current_time];
    state[cleared_] = false;
    if (IsTrue(Call(input_global_)[on_desktop_])) Focus();
    state[game_input_allowed_] = state[window_focus_];
    state[overlay_focus_] = false;
    if (IsTrue(state[use_debug_overlay_status_]) && IsTrue(Call(fn::is_debug_overlay_open))) {
        state[overlay_focus_] = true;
        if (IsTrue(state[allow_gamepad_tester_]) && IsTrue(state[gamepad_tester_data_][block_input_])) {
            state[game_input_allowed_] = false;
        }
    }
    if (Lt(state[current_time_] - state[restart_time_], 1000)) Call(input_clear_all_);
    Pointer();
    if (IsTrue(state[keyboard_allowed_]) && IsTrue(Call(fn::keyboard_check, 1))) Keyboard();
    if (IsTrue(state[gamepad_allowed_]) && Gt(state[frame_], 10)) Gamepads();
    VirtualButtons();
    for (i = 0; Lt(i, 2); i += 1) Of(state[players_][i]).Call(tick);
    Reports();
    if (Eq(state[source_mode_], 1)) {
        Call(input_multiplayer_assignment_tick_);
    } else if (Eq(state[source_mode_], 2)) {
        Call(input_hotswap_tick_);
    }
    if (IsTrue(state[allow_gamepad_tester_]) && IsTrue(state[gamepad_tester_data_][enabled_])) {
        Call(input_gamepad_tester_tick_);
    }
}

// A pause event takes focus away; a key, a button or the window's focus
// gives it back, with the mouse blocked until no button is held.
void InputSystemTick::Focus() {
    if (IsTrue(Call(fn::os_is_paused))) {
        state[window_focus_] = false;
        Call(fn::io_clear);
        Call(input_gamepad_stop_trigger_effects_, -3);
    } else if (IsTrue(state[window_focus_])) {
        if (IsTrue(state[window_focus_block_mouse_])) {
            state[window_focus_block_mouse_] = false;
            if (Ne(Call(input_mouse_button_), 0)) state[window_focus_block_mouse_] = true;
        }
    } else if (Ne(self[keyboard_key], 0) || Ne(self[mouse_button], 0) || IsTrue(Call(fn::window_has_focus))) {
        state[window_focus_] = true;
        state[window_focus_frame_] = state[frame_];
        state[window_focus_block_mouse_] = true;
        if (IsTrue(state[mouse_capture_])) state[mouse_capture_frame_] = state[frame_];
        Call(input_player_apply_trigger_effects_, -3);
    }
}

// Alt with Space pressed leaves Alt and Space stuck down: release them. Key
// 230 is seen pressed for one frame only.
void InputSystemTick::Keyboard() {
    if (IsTrue(Call(fn::keyboard_check, 18)) && IsTrue(Call(fn::keyboard_check_pressed, 32))) {
        Call(fn::keyboard_key_release, 18);
        Call(fn::keyboard_key_release, 32);
        Call(fn::keyboard_key_release, 164);
        Call(fn::keyboard_key_release, 165);
    }
    if (IsTrue(Call(fn::keyboard_check, 230)) && Not(Call(fn::keyboard_check_pressed, 230))) {
        Call(fn::keyboard_key_release, 230);
    }
}

// A slot gets its record in the frame the device is first seen and loses it
// in the frame its record's tick lets it go.
void InputSystemTick::Gamepads() {
    count = Call(fn::array_length, state[gamepads_]);
    for (i = 0; Lt(i, count); i += 1) {
        state[gamepad_connections_native_][i] = Call(fn::gamepad_is_connected, i);
        state[gamepad_connections_internal_][i] = false;
        record = state[gamepads_][i];
        if (IsTrue(Call(fn::is_struct, record))) {
            kept = Of(record).Call(tick, state[gamepad_connections_native_][i]);
            state[gamepad_connections_internal_][i] = kept;
            if (Not(kept)) {
                Call(input_trace_, "Gamepad "_s, i, " disconnected"_s);
                Call(fn::gamepad_set_vibration, record[names::index], 0, 0);
                state[gamepads_][i] = undefined;
                for (Val p = 0; Lt(p, 2); p += 1) {
                    if (IsTrue(Of(state[players_][p]).Call(source_contains_, state[source_gamepad_][i]))) {
                        Call(input_trace_, "Player "_s, p, " gamepad disconnected"_s);
                        Of(state[players_][p]).Call(source_remove_, state[source_gamepad_][i]);
                    }
                }
            }
        } else if (IsTrue(state[gamepad_connections_native_][i])) {
            Call(input_trace_, "Gamepad "_s, i, " connected"_s);
            Call(input_trace_, "New gamepad = \""_s, Call(fn::gamepad_get_description, i), "\", GUID=\""_s,
                 Call(fn::gamepad_get_guid, i), "\", buttons = "_s, Call(fn::gamepad_button_count, i), ", axes = "_s,
                 Call(fn::gamepad_axis_count, i), ", hats = "_s, Call(fn::gamepad_hat_count, i));
            state[gamepads_][i] = New(input_class_gamepad_, i);
        }
    }
}

// Destroyed buttons leave the list, the rest are sorted highest priority
// first; new touches go to the first button that takes them.
void InputSystemTick::VirtualButtons() {
    if (IsTrue(state[virtual_order_dirty_])) {
        count = Call(fn::array_length, state[virtual_array_]);
        i = 0;
        for (Val n = 0; Lt(n, count); n += 1) {
            if (IsTrue(state[virtual_array_][i][destroyed_])) {
                Call(fn::array_delete, state[virtual_array_], i, 1);
            } else {
                i += 1;
            }
        }
        state[virtual_order_dirty_] = false;
        Call(fn::array_sort, state[virtual_array_], Unbound(input_virtual_order));
    }
    if (Not(Call(fn::is_struct, state[touch_player_]))) return;
    for (Val t = 0; Lt(t, 11); t += 1) {
        if (Not(Call(fn::device_mouse_check_button_pressed, t, 1))) continue;
        for (i = 0; Lt(i, Call(fn::array_length, state[virtual_array_])); i += 1) {
            if (IsTrue(Of(state[virtual_array_][i]).Call(capture_touchpoint_, t))) break;
        }
    }
    for (i = 0; Lt(i, Call(fn::array_length, state[virtual_array_])); i += 1) {
        Of(state[virtual_array_][i]).Call(tick_);
    }
}

// Codes per slot: 0 disconnected, 1 newly connected, 2 connected, -1 newly
// disconnected; a 1 or -1 lasts one tick and lists the slot in its report.
void InputSystemTick::Reports() {
    status = state[players_status_];
    Call(fn::array_resize, status[new_connections], 0);
    Call(fn::array_resize, status[new_disconnections], 0);
    changed = false;
    for (i = 0; Lt(i, 2); i += 1) Report(names::players, state[players_][i][connected_]);
    status[any_changed] = changed;

    status = state[gamepads_status_];
    Call(fn::array_resize, status[new_connections], 0);
    Call(fn::array_resize, status[new_disconnections], 0);
    changed = false;
    count = Call(fn::array_length, state[gamepad_connections_native_]);
    if (Ne(Call(fn::array_length, status[names::gamepads]), count)) Call(fn::array_resize, status[names::gamepads], count);
    for (i = 0; Lt(i, count); i += 1) Report(names::gamepads, Call(input_gamepad_is_connected, i));
    status[any_changed] = changed;
}

void InputSystemTick::Report(const kwl::VarAt& codes, const In& connected) {
    before = status[codes][i];
    if (IsTrue(connected)) {
        if (Eq(before, -1) || Eq(before, 0)) {
            status[codes][i] = Call(fn::int64, 1);
            Call(fn::array_push, status[new_connections], i);
            changed = true;
        } else {
            status[codes][i] = Call(fn::int64, 2);
        }
    } else if (Eq(before, 1) || Eq(before, 2)) {
        status[codes][i] = Call(fn::int64, -1);
        Call(fn::array_push, status[new_disconnections], i);
        changed = true;
    } else {
        status[codes][i] = Call(fn::int64, 0);
    }
}

// The order of the virtual buttons: highest priority first.
KWL_ROUTINE_NAMED(input_virtual_order, "kwl_Script_anon@__input_system_tick", 2) {
    Return(Sign(arg(1)[priority_] - arg(0)[priority_]));
}
