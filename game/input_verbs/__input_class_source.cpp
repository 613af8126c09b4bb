// __input_class_source: one input device as the library hands devices to
// players: the keyboard and mouse, touch, or the gamepad of one slot. The
// library makes one record per device at initialisation; players hold
// references to those same records.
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
    if (Not(Call(fn::is_struct, other))) {
        Return(false);
        return;
    }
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

// __input_source_scan_for_binding(kind, gamepad, player, any_only, ignore,
// allow): the scan of one device. Least form: no device offers a binding
// yet.
KWL_ROUTINE(kwl_Script___input_source_scan_for_binding, 6) {}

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
