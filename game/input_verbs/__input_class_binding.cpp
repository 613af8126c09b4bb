// __input_class_binding: one input a verb can be bound to: a key, a mouse
// button, one mouse-wheel direction, a gamepad button, one half of a gamepad
// axis or a virtual button, with its display label, an optional tie to one
// gamepad and optional thresholds of its own. Records are shared by
// reference; __duplicate makes an independent copy.
#include "game/names/Names.h"

// __set_empty(): the state of a new record.
KWL_METHOD(input_binding_set_empty, "__set_empty", 1, "__input_class_binding", 0) {
    self[type] = undefined;
    self[value] = undefined;
    self[axis_negative] = undefined;
    self[label_] = "empty binding"_s;
    self[gamepad_index_] = undefined;
    self[gamepad_description_] = undefined;
    self[android_lowercase_] = undefined;
    self[threshold_min_] = undefined;
    self[threshold_max_] = undefined;
    Return(self.get());
}

// toString(): the label, then the gamepad tie and the thresholds when set.
KWL_METHOD(input_binding_to_string, "toString", 2, "__input_class_binding", 0) {
    Val text = Call(fn::string, self[label_]);
    if (!IsUndefined(self[gamepad_index_])) {
        text += ", gamepad="_s + Call(fn::string, self[gamepad_index_]);
        if (!IsUndefined(self[gamepad_description_])) text += " \""_s + Call(fn::string, self[gamepad_description_]) + "\""_s;
    } else if (!IsUndefined(self[gamepad_description_])) {
        text += ", gamepad=\""_s + Call(fn::string, self[gamepad_description_]) + "\""_s;
    }
    if (!IsUndefined(self[threshold_min_]) || !IsUndefined(self[threshold_max_])) {
        text += ", threshold="_s + Call(fn::string, self[threshold_min_]) + "->"_s + Call(fn::string, self[threshold_max_]);
    }
    Return(text);
}

// __source_type_get(): the source that serves this binding.
KWL_METHOD(input_binding_source_type_get, "__source_type_get", 3, "__input_class_binding", 0) {
    Val state = self[global_];
    Val kind = self[type];
    if (Eq(kind, "key"_s)) {
        Return(state[source_keyboard_]);
    } else if (Eq(kind, "mouse button"_s) || Eq(kind, "mouse wheel up"_s) || Eq(kind, "mouse wheel down"_s)) {
        Return(state[source_mouse_]);
    } else if (Eq(kind, "virtual button"_s)) {
        Return(state[source_touch_]);
    } else if (Eq(kind, "gamepad button"_s) || Eq(kind, "gamepad axis"_s)) {
        Return(state[source_gamepad_]);
    } else if (!IsUndefined(kind)) {
        Call(input_error_, "Unhandled binding type \""_s, kind, "\""_s);
    }
}

// __gamepad_set(gamepad): ties the binding to a connected gamepad.
KWL_METHOD(input_binding_record_gamepad_set, "__gamepad_set", 4, "__input_class_binding", 1) {
    if (IsTrue(Call(input_gamepad_is_connected, arg(0)))) {
        self[gamepad_index_] = arg(0);
        self[gamepad_description_] = Call(fn::gamepad_get_description, arg(0));
    }
    Return(self.get());
}

// __gamepad_get(): the gamepad slot the binding is tied to.
KWL_METHOD(input_binding_record_gamepad_get, "__gamepad_get", 5, "__input_class_binding", 0) {
    Return(self[gamepad_index_]);
}

// __threshold_set(min, max): the binding's own thresholds, as given.
KWL_METHOD(input_binding_record_threshold_set, "__threshold_set", 6, "__input_class_binding", 2) {
    self[threshold_min_] = arg(0);
    self[threshold_max_] = arg(1);
    Return(self.get());
}

// __threshold_get(): a new struct of the binding's thresholds.
KWL_METHOD(input_binding_record_threshold_get, "__threshold_get", 7, "__input_class_binding", 0) {
    Val out = Struct();
    out[mini] = self[threshold_min_];
    out[maxi] = self[threshold_max_];
    Return(out);
}

// __export(): the saved form: the members that are set.
KWL_METHOD(input_binding_export, "__export", 8, "__input_class_binding", 0) {
    Val out = Struct();
    if (!IsUndefined(self[type])) out[type] = self[type];
    if (!IsUndefined(self[value])) out[value] = self[value];
    if (!IsUndefined(self[axis_negative])) out[axis_negative] = self[axis_negative];
    if (!IsUndefined(self[gamepad_description_])) out[gamepad_description] = self[gamepad_description_];
    if (!IsUndefined(self[threshold_min_])) out[threshold_min] = self[threshold_min_];
    if (!IsUndefined(self[threshold_max_])) out[threshold_max] = self[threshold_max_];
    Return(out);
}

// __set_android_lowercase(): keys keep their code on this system.
KWL_METHOD(input_binding_set_android_lowercase, "__set_android_lowercase", 9, "__input_class_binding", 0) {}

// __duplicate(): a new record with the same nine members.
KWL_METHOD(input_binding_duplicate, "__duplicate", 10, "__input_class_binding", 0) {
    Val copy = New(input_class_binding_);
    copy[type] = self[type];
    copy[value] = self[value];
    copy[axis_negative] = self[axis_negative];
    copy[label_] = self[label_];
    copy[gamepad_index_] = self[gamepad_index_];
    copy[gamepad_description_] = self[gamepad_description_];
    copy[android_lowercase_] = self[android_lowercase_];
    copy[threshold_min_] = self[threshold_min_];
    copy[threshold_max_] = self[threshold_max_];
    Return(copy);
}

// __set_key(key, from_scan): a key binding; a string key is the code of its
// first character upper-cased.
KWL_METHOD(input_binding_set_key, "__set_key", 11, "__input_class_binding", 2) {
    Val key = arg(0);
    if (IsTrue(Call(fn::is_string, key))) key = Call(fn::ord, Call(fn::string_upper, key));
    self[type] = "key"_s;
    self[value] = key;
    Of(self).Call(set_android_lowercase_);
    Return(Of(self).Call(set_label_));
}

// __set_gamepad_axis(axis, negative): one half of a gamepad axis.
KWL_METHOD(input_binding_set_gamepad_axis, "__set_gamepad_axis", 12, "__input_class_binding", 2) {
    self[type] = "gamepad axis"_s;
    self[value] = arg(0);
    self[axis_negative] = arg(1);
    Return(Of(self).Call(set_label_));
}

// __set_gamepad_button(button)
KWL_METHOD(input_binding_set_gamepad_button, "__set_gamepad_button", 13, "__input_class_binding", 1) {
    self[type] = "gamepad button"_s;
    self[value] = arg(0);
    Return(Of(self).Call(set_label_));
}

// __set_mouse_button(button): any button but none.
KWL_METHOD(input_binding_set_mouse_button, "__set_mouse_button", 14, "__input_class_binding", 1) {
    if (Eq(arg(0), 0)) {
        Call(input_error_, "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result"_s);
        return;
    }
    self[type] = "mouse button"_s;
    self[value] = arg(0);
    Return(Of(self).Call(set_label_));
}

// __set_mouse_wheel_down(): the wheel turned down; the value stays.
KWL_METHOD(input_binding_set_mouse_wheel_down, "__set_mouse_wheel_down", 15, "__input_class_binding", 0) {
    self[type] = "mouse wheel down"_s;
    Return(Of(self).Call(set_label_));
}

// __set_mouse_wheel_up(): the wheel turned up; the value stays.
KWL_METHOD(input_binding_set_mouse_wheel_up, "__set_mouse_wheel_up", 16, "__input_class_binding", 0) {
    self[type] = "mouse wheel up"_s;
    Return(Of(self).Call(set_label_));
}

// __set_virtual_button(): an on-screen button; the value stays.
KWL_METHOD(input_binding_set_virtual_button, "__set_virtual_button", 17, "__input_class_binding", 0) {
    self[type] = "virtual button"_s;
    Return(Of(self).Call(set_label_));
}

// __set_label(label): the given label, or without one the label of the
// binding's input.
KWL_METHOD(input_binding_set_label, "__set_label", 18, "__input_class_binding", 1) {
    if (IsUndefined(arg(0))) {
        self[label_] = Call(input_binding_get_label_, self[type], self[value], self[axis_negative]);
    } else {
        self[label_] = arg(0);
    }
    Return(self.get());
}

// __get_source_type(): the kind of source that serves this binding: 0
// keyboard, 1 mouse, 2 gamepad, 3 touch; undefined when empty.
KWL_METHOD(input_binding_record_get_source_type, "__get_source_type", 19, "__input_class_binding", 0) {
    Val kind = self[type];
    if (Eq(kind, "key"_s)) {
        Return(Call(fn::int64, 0));
    } else if (Eq(kind, "mouse button"_s) || Eq(kind, "mouse wheel up"_s) || Eq(kind, "mouse wheel down"_s)) {
        Return(Call(fn::int64, 1));
    } else if (Eq(kind, "gamepad button"_s) || Eq(kind, "gamepad axis"_s)) {
        Return(Call(fn::int64, 2));
    } else if (Eq(kind, "virtual button"_s)) {
        Return(Call(fn::int64, 3));
    } else if (!IsUndefined(kind)) {
        Call(input_error_, "Binding type \""_s, kind, "\" not recognised"_s);
    }
}

// __import(data): rebuilds the record from its saved form. Gamepad codes of
// older saved data become the codes in use; the tie to a gamepad is found
// again by its description.
KWL_METHOD(input_binding_import, "__import", 20, "__input_class_binding", 1) {
    Val state = self[global_];
    Val data = arg(0);
    if (Not(Call(fn::is_struct, data))) data = Struct();
    if (Le(Call(fn::variable_struct_names_count, data), 0)) {
        Of(self).Call(set_empty_);
        return;
    }
    if (Not(Call(fn::variable_struct_exists, data, "type"_s))) {
        Call(input_error_, "Binding \"type\" not found; binding is corrupted"_s);
        return;
    }
    Val kind = Call(fn::variable_struct_get, data, "type"_s);
    if (Not(Call(fn::variable_struct_exists, data, "value"_s)) && Ne(kind, "mouse wheel up"_s) &&
        Ne(kind, "mouse wheel down"_s) && Ne(kind, "virtual button"_s)) {
        Call(input_error_, "Binding \"value\" not found; binding is corrupted"_s);
        return;
    }
    if (Eq(kind, "gamepad axis"_s) && Not(Call(fn::variable_struct_exists, data, "axis_negative"_s))) {
        Call(input_error_, "Binding \"axis_negative\" not found; binding is corrupted"_s);
        return;
    }
    Val code = Call(fn::variable_struct_get, data, "value"_s);
    if (Eq(kind, "gamepad axis"_s) || Eq(kind, "gamepad button"_s)) {
        if (Eq(code, 32789) || Eq(code, 32889)) code = state[gp_guide_];
        else if (Eq(code, 32790) || Eq(code, 32890)) code = state[gp_misc1_];
        else if (Eq(code, 32791) || Eq(code, 32891)) code = state[gp_touchpad_];
        else if (Eq(code, 32792) || Eq(code, 32892)) code = state[gp_paddle1_];
        else if (Eq(code, 32793) || Eq(code, 32893)) code = state[gp_paddle2_];
        else if (Eq(code, 32794) || Eq(code, 32894)) code = state[gp_paddle3_];
        else if (Eq(code, 32795) || Eq(code, 32895)) code = state[gp_paddle4_];
    }
    self[type] = kind;
    self[value] = code;
    self[axis_negative] = Call(fn::variable_struct_get, data, "axis_negative"_s);
    self[gamepad_description_] = Call(fn::variable_struct_get, data, "gamepad_description"_s);
    self[threshold_min_] = Call(fn::variable_struct_get, data, "threshold_min"_s);
    self[threshold_max_] = Call(fn::variable_struct_get, data, "threshold_max"_s);
    if (!IsUndefined(self[gamepad_description_])) {
        Val gamepads = state[gamepads_];
        Val count = Call(fn::array_length, gamepads);
        Val i;
        for (i = 0; Lt(i, count); i += 1) {
            Val gamepad = gamepads[i];
            if (IsTrue(Call(fn::is_struct, gamepad)) &&
                Eq(Call(fn::variable_struct_get, gamepad, "description"_s), self[gamepad_description_])) {
                self[gamepad_index_] = i;
                break;
            }
        }
    }
    Of(self).Call(set_android_lowercase_);
    Of(self).Call(set_label_);
}

// function __input_class_binding() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_binding, 0) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(set_empty_) = Unbound(input_binding_set_empty);
        Static(toString) = Unbound(input_binding_to_string);
        Static(source_type_get_) = Unbound(input_binding_source_type_get);
        Static(gamepad_set_) = Unbound(input_binding_record_gamepad_set);
        Static(gamepad_get_) = Unbound(input_binding_record_gamepad_get);
        Static(threshold_set_) = Unbound(input_binding_record_threshold_set);
        Static(threshold_get_) = Unbound(input_binding_record_threshold_get);
        Static(export_) = Unbound(input_binding_export);
        Static(import_) = Unbound(input_binding_import);
        Static(set_android_lowercase_) = Unbound(input_binding_set_android_lowercase);
        Static(duplicate_) = Unbound(input_binding_duplicate);
        Static(set_key_) = Unbound(input_binding_set_key);
        Static(set_gamepad_axis_) = Unbound(input_binding_set_gamepad_axis);
        Static(set_gamepad_button_) = Unbound(input_binding_set_gamepad_button);
        Static(set_mouse_button_) = Unbound(input_binding_set_mouse_button);
        Static(set_mouse_wheel_down_) = Unbound(input_binding_set_mouse_wheel_down);
        Static(set_mouse_wheel_up_) = Unbound(input_binding_set_mouse_wheel_up);
        Static(set_virtual_button_) = Unbound(input_binding_set_virtual_button);
        Static(set_label_) = Unbound(input_binding_set_label);
        Static(get_source_type_) = Unbound(input_binding_record_get_source_type);
    }
    Of(self).Call(set_empty_);
}
