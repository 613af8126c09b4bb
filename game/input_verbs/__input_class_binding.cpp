// __input_class_binding: one binding of a verb to a key, mouse button,
// gamepad button or axis. This is the record's least form: its members,
// its export, key binding and gamepad tie; the binding makers and the verb
// machinery come with the bindings library.
#include "game/names/Names.h"

// __export(): the members that are set.
KWL_METHOD(input_binding_export, "__export", 1, "__input_class_binding", 0) {
    Val out = Struct();
    if (!IsUndefined(self[type])) out[type] = self[type];
    if (!IsUndefined(self[value])) out[value] = self[value];
    if (!IsUndefined(self[axis_negative])) out[axis_negative] = self[axis_negative];
    if (!IsUndefined(self[gamepad_description])) out[gamepad_description] = self[gamepad_description];
    if (!IsUndefined(self[threshold_min])) out[threshold_min] = self[threshold_min];
    if (!IsUndefined(self[threshold_max])) out[threshold_max] = self[threshold_max];
    Return(out);
}

// __set_key(key, player_set): a key binding; a string key is its upper-case
// character code.
KWL_METHOD(input_binding_set_key, "__set_key", 2, "__input_class_binding", 2) {
    Val key = arg(0);
    if (IsTrue(Call(fn::is_string, key))) key = Call(fn::ord, Call(fn::string_upper, key));
    self[type] = "key"_s;
    self[value] = key;
    self[label] = Call(fn::variable_struct_get, Call(input_global_)[key_name_dict_], Call(fn::string, key));
    Return(self.get());
}

// __gamepad_set(gamepad): ties the binding to one gamepad.
KWL_METHOD(input_binding_gamepad_set, "__gamepad_set", 3, "__input_class_binding", 1) {
    self[gamepad_] = arg(0);
    self[gamepad_description] = Call(fn::gamepad_get_description, arg(0));
}

// function __input_class_binding() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_binding, 0) {
    if (StaticsFirst()) {
        Static(export_) = Unbound(input_binding_export);
        Static(set_key_) = Unbound(input_binding_set_key);
        Static(gamepad_set_) = Unbound(input_binding_gamepad_set);
    }
    self[type] = undefined;
    self[value] = undefined;
    self[axis_negative] = undefined;
    self[gamepad_description] = undefined;
    self[threshold_min] = undefined;
    self[threshold_max] = undefined;
    self[label] = undefined;
    self[gamepad_] = undefined;
}
