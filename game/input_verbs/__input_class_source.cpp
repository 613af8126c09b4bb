// __input_class_source: one input device as the library hands devices to
// players: the keyboard and mouse, touch, or the gamepad of one slot. The
// library makes one record per device at initialisation; players hold
// references to those same records.
#include <initializer_list>

#include "game/names/Names.h"

// toString(): the source's name.
KWL_METHOD(input_source_to_string, "toString", 1, "__input_class_source", 0) {
    Return(self[name_]);
}

// __is_connected(): keyboard, mouse and touch always are; a gamepad while
// the library holds its slot.
KWL_METHOD(input_source_is_connected, "__is_connected", 2, "__input_class_source", 0) {
    Val kind = self[source_];
    if (Eq(kind, 0) || Eq(kind, 1) || Eq(kind, 3)) {
        Return(true);
    } else if (Eq(kind, 2)) {
        Return(Call(input_gamepad_is_connected, self[gamepad_]));
    } else {
        Call(input_error_, "Source \""_s, kind, "\" not recognised"_s);
    }
}

// __equal_to(source): the same kind, and for gamepads the same slot.
KWL_METHOD(input_source_equal_to, "__equal_to", 3, "__input_class_source", 1) {
    Val other = arg(0);
    Val kind = other[source_];
    if (Eq(kind, 0) || Eq(kind, 1) || Eq(kind, 3)) {
        Return(Eq(self[source_], kind));
    } else if (Eq(kind, 2)) {
        Return(Eq(self[source_], 2) && Eq(self[gamepad_], other[gamepad_]));
    } else {
        Return(false);
    }
}

// __scan_for_binding(player, any_only, ignore, allow): a binding for what
// is pressed on this device now. Keyboard and mouse sources look at both
// devices; touch cannot be scanned.
KWL_METHOD(input_source_scan_for_binding, "__scan_for_binding", 4, "__input_class_source", 4) {
    Val kind = self[source_];
    if (Eq(kind, 3)) return;
    if (Eq(kind, 0) || Eq(kind, 1)) {
        Val found = Call(input_source_scan_for_binding_, Call(fn::int64, 0), self[gamepad_], arg(0), arg(1), arg(2), arg(3));
        if (IsUndefined(found)) found = Call(input_source_scan_for_binding_, Call(fn::int64, 1), self[gamepad_], arg(0), arg(1), arg(2), arg(3));
        Return(found);
        return;
    }
    Return(Call(input_source_scan_for_binding_, kind, self[gamepad_], arg(0), arg(1), arg(2), arg(3)));
}

// __validate_binding(binding): whether the binding can be read from this
// source; gamepad bindings by the mapping of the slot's gamepad.
KWL_METHOD(input_source_validate_binding, "__validate_binding", 5, "__input_class_source", 1) {
    Val state = self[global_];
    Val kind = self[source_];
    Val binding_type = arg(0)[type];
    Val code = arg(0)[value];
    Val raw_index = undefined;
    bool onGamepad = Eq(binding_type, "gamepad button"_s) || Eq(binding_type, "gamepad axis"_s);
    if (onGamepad && Eq(kind, 2)) {
        Val gamepad = state[gamepads_][self[gamepad_]];
        if (Not(Call(fn::is_struct, gamepad)) ||
            Not(Call(fn::variable_struct_exists, Call(fn::variable_struct_get, gamepad, "mapping_kw_to_raw"_s), code))) {
            Return(false);
            return;
        }
        Val mapping = Call(fn::variable_struct_get, gamepad[mapping_kw_to_raw], code);
        raw_index = Call(fn::variable_struct_get, mapping, "raw"_s);
        if (IsUndefined(raw_index)) raw_index = Call(fn::variable_struct_get, mapping, "raw_negative"_s);
        if (IsUndefined(raw_index)) {
            Return(false);
            return;
        }
        // The two trigger axes of an XInput pad.
        if (IsTrue(Call(fn::variable_struct_get, gamepad, "xinput"_s)) && (Eq(raw_index, 4106) || Eq(raw_index, 4107))) {
            Return(true);
            return;
        }
        Val mask = Call(fn::variable_struct_get, mapping, "hat_mask"_s);
        if (IsUndefined(mask)) mask = Call(fn::variable_struct_get, mapping, "hat_mask_negative"_s);
        if (Eq(raw_index, 0) && !IsUndefined(mask)) {
            Return(Eq(mask, 1) || Eq(mask, 2) || Eq(mask, 4) || Eq(mask, 8));
            return;
        }
    }
    bool keyboardAndMouse = Eq(kind, 0) || Eq(kind, 1);
    if (Eq(binding_type, "gamepad button"_s)) {
        Return(Eq(kind, 2) && Lt(raw_index, Call(fn::gamepad_button_count, self[gamepad_])));
    } else if (Eq(binding_type, "gamepad axis"_s)) {
        Return(Eq(kind, 2) && Lt(raw_index, Call(fn::gamepad_axis_count, self[gamepad_])));
    } else if (Eq(binding_type, "key"_s)) {
        Return(IsTrue(state[keyboard_allowed_]) && keyboardAndMouse && Not(Call(input_key_is_ignored_, code)) &&
               Ge(code, 8) && Le(code, 57343));
    } else if (Eq(binding_type, "mouse button"_s)) {
        bool button = Eq(code, 1) || (Not(state[on_mobile_]) && (Eq(code, 2) || Eq(code, 3) || Eq(code, 4) || Eq(code, 5)));
        Return(IsTrue(state[mouse_allowed_]) && keyboardAndMouse && button);
    } else if (Eq(binding_type, "mouse wheel up"_s) || Eq(binding_type, "mouse wheel down"_s)) {
        Return(IsTrue(state[mouse_allowed_]) && keyboardAndMouse && Not(state[on_mobile_]));
    } else if (Eq(binding_type, "virtual button"_s)) {
        Return(Eq(kind, 3));
    } else {
        Call(input_error_, "Binding validity unhandled"_s);
    }
}

namespace {

// Whether a scan may take an input: not in the ignore set, and in the allow
// set when there is one. Inputs are keyed by their text form.
bool ScanAccepts(kwl::Frame& f, const kwl::Val& input, const kwl::Val& ignore, const kwl::Val& allow) {
    kwl::Val key = f.Call(fn::string, input);
    if (IsTrue(f.Call(fn::is_struct, ignore)) && IsTrue(f.Call(fn::variable_struct_exists, ignore, key))) return false;
    if (IsTrue(f.Call(fn::is_struct, allow)) && Not(f.Call(fn::variable_struct_exists, allow, key))) return false;
    return true;
}

}  // namespace

// __input_source_scan_for_binding(kind, gamepad, player, any_only, ignore,
// allow): what is held or moved on one device now, in the device's order of
// priority, as a new binding (or true with any_only); undefined when nothing
// the filter accepts is active. Touch is never scanned.
KWL_ROUTINE(kwl_Script___input_source_scan_for_binding, 6) {
    Val state = Call(input_global_);
    Val kind = arg(0);
    Val gamepad = arg(1);
    Val player = arg(2);
    Val any_only = arg(3);
    Val ignore = arg(4);
    Val allow = arg(5);
    if (Eq(kind, 0)) {
        Val key = Call(input_keyboard_key_);
        if (IsTrue(state[any_keyboard_binding_defined_]) && Ge(key, 8) && Le(key, 57343) &&
            Not(Call(input_key_is_ignored_, key)) && ScanAccepts(*this, key, ignore, allow)) {
            if (IsTrue(any_only)) {
                Return(true);
            } else {
                Return(Of(New(input_class_binding_)).Call(set_key_, key, true));
            }
        }
    } else if (Eq(kind, 1)) {
        Val button = Call(input_mouse_button_);
        if (IsTrue(state[mouse_allowed_]) && Not(state[window_focus_block_mouse_]) && Ne(button, 0) &&
            ScanAccepts(*this, button, ignore, allow)) {
            Return(IsTrue(any_only) ? Val(true) : Call(input_binding_mouse_button, button));
        } else if (IsTrue(Call(fn::mouse_wheel_up)) && ScanAccepts(*this, "mouse wheel up"_s, ignore, allow)) {
            Return(IsTrue(any_only) ? Val(true) : Call(input_binding_mouse_wheel_up));
        } else if (IsTrue(Call(fn::mouse_wheel_down)) && ScanAccepts(*this, "mouse wheel down"_s, ignore, allow)) {
            Return(IsTrue(any_only) ? Val(true) : Call(input_binding_mouse_wheel_down));
        }
    } else if (Eq(kind, 2)) {
        if (Not(state[any_gamepad_binding_defined_])) return;
        // Buttons before the d-pad, shoulders, menu buttons, stick clicks,
        // sticks and the extended controls.
        Val controls = Call(fn::array_create, 0);
        for (int code : {32769, 32770, 32771, 32772, 32781, 32782, 32783, 32784, 32773, 32774, 32775, 32776, 32778, 32777,
                         32779, 32780, 32785, 32786, 32787, 32788}) {
            Call(fn::array_push, controls, code);
        }
        Call(fn::array_push, controls, state[gp_paddle1_]);
        Call(fn::array_push, controls, state[gp_paddle2_]);
        Call(fn::array_push, controls, state[gp_paddle3_]);
        Call(fn::array_push, controls, state[gp_paddle4_]);
        Call(fn::array_push, controls, state[gp_guide_]);
        Call(fn::array_push, controls, state[gp_touchpad_]);
        Call(fn::array_push, controls, state[gp_misc1_]);
        Val i;
        for (i = 0; Lt(i, Call(fn::array_length, controls)); i += 1) {
            Val control = controls[i];
            Val binding = undefined;
            if (IsTrue(Call(input_gamepad_is_axis, gamepad, control))) {
                Val reading = Call(input_gamepad_value, gamepad, control);
                Val lower = Call(input_axis_threshold_get, control, player)[mini];
                if (Gt(Abs(reading) - lower, Call(fn::math_get_epsilon)) && ScanAccepts(*this, control, ignore, allow)) {
                    if (IsTrue(any_only)) {
                        Return(true);
                        return;
                    }
                    binding = Call(input_binding_gamepad_axis, control, Lt(reading, 0));
                }
            } else if (IsTrue(Call(input_gamepad_check, gamepad, control)) && ScanAccepts(*this, control, ignore, allow)) {
                if (IsTrue(any_only)) {
                    Return(true);
                    return;
                }
                binding = Call(input_binding_gamepad_button, control);
            }
            if (!IsUndefined(binding)) {
                if (Eq(state[source_mode_], 4)) Of(binding).Call(gamepad_set_, gamepad);
                Return(binding);
                return;
            }
        }
    }
}

// function __input_class_source(kind, gamepad) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_source, 2) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(toString) = Unbound(input_source_to_string);
        Static(is_connected_) = Unbound(input_source_is_connected);
        Static(equal_to_) = Unbound(input_source_equal_to);
        Static(scan_for_binding_) = Unbound(input_source_scan_for_binding);
        Static(validate_binding_) = Unbound(input_source_validate_binding);
    }
    self[source_] = arg(0);
    self[gamepad_] = arg(1);
    if (Eq(arg(0), 0) || Eq(arg(0), 1)) {
        self[name_] = "keyboard and mouse"_s;
    } else if (Eq(arg(0), 3)) {
        self[name_] = "touch"_s;
    } else if (Eq(arg(0), 2)) {
        self[name_] = "gamepad "_s + Call(fn::string, arg(1));
    } else {
        Call(input_error_, "Source \""_s, arg(0), "\" not recognised"_s);
    }
}
