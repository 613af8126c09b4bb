// __input_class_player: one player slot. Least form: the slot's sources, its
// connection, its settings (profiles, axis thresholds, gyro, gamepad type
// override, vibration and trigger-effect strength, cursor inversion) with
// their reset, export and import; profiles and verbs come with the players
// library.
#include "game/names/Names.h"

// tick(): a player counts as connected while it holds a source.
KWL_METHOD(input_player_tick, "tick", 1, "__input_class_player", 0) {
    self[connected_] = Gt(Call(fn::array_length, self[source_array_]), 0);
}

// __source_contains(source, shared = true)
KWL_METHOD(input_player_source_contains, "__source_contains", 2, "__input_class_player", 2) {
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, self[source_array_])); i += 1) {
        if (IsTrue(Of(self[source_array_][i]).Call(equal_to_, arg(0)))) {
            Return(true);
            return;
        }
    }
    Return(false);
}

// __source_remove(source)
KWL_METHOD(input_player_source_remove, "__source_remove", 3, "__input_class_player", 1) {
    Val i;
    for (i = Call(fn::array_length, self[source_array_]) - 1; Ge(i, 0); i -= 1) {
        if (IsTrue(Of(self[source_array_][i]).Call(equal_to_, arg(0)))) Call(fn::array_delete, self[source_array_], i, 1);
    }
}

// __reset(): the slot's settings as a new player has them.
KWL_METHOD(input_player_reset_method, "__reset", 4, "__input_class_player", 0) {
    self[profiles_dict_] = Struct();
    self[axis_thresholds_dict_] = Struct();
    self[gyro_axis_x_] = 0;
    self[gyro_axis_y_] = 1;
    self[gyro_sensitivity_x_] = 2;
    self[gyro_sensitivity_y_] = -2;
    self[gamepad_type_override_] = undefined;
    self[vibration_strength_] = 1;
    self[trigger_effect_strength_] = 1;
    self[cursor_inverted_] = false;
}

// __export(output_string = false, prettify = false)
KWL_METHOD(input_player_export, "__export", 5, "__input_class_player", 2) {
    Val out = Struct();
    out[profiles] = Struct();
    Val keys = Call(fn::variable_struct_get_names, self[profiles_dict_]);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, keys)); i += 1) {
        out[profiles][Member(keys[i])] = Call(fn::variable_struct_get, self[profiles_dict_], keys[i]);
    }
    out[axis_thresholds] = Struct();
    keys = Call(fn::variable_struct_get_names, self[axis_thresholds_dict_]);
    Val entry;
    for (i = 0; Lt(i, Call(fn::array_length, keys)); i += 1) {
        entry = Struct();
        entry[mini] = Call(fn::variable_struct_get, self[axis_thresholds_dict_], keys[i])[mini];
        entry[maxi] = Call(fn::variable_struct_get, self[axis_thresholds_dict_], keys[i])[maxi];
        out[axis_thresholds][Member(keys[i])] = entry;
    }
    out[gyro] = Struct();
    out[gyro][axis_x] = self[gyro_axis_x_];
    out[gyro][axis_y] = self[gyro_axis_y_];
    out[gyro][sensitivity_x] = self[gyro_sensitivity_x_];
    out[gyro][sensitivity_y] = self[gyro_sensitivity_y_];
    out[gamepad_type_override] = self[gamepad_type_override_];
    out[vibration_strength] = self[vibration_strength_];
    out[trigger_effect_strength] = self[trigger_effect_strength_];
    out[cursor_inverted] = self[cursor_inverted_];
    if (Not(arg(0, false))) {
        Return(out);
    } else if (IsTrue(arg(1, false))) {
        Return(Call(input_snap_to_json_, out, true, true));
    } else {
        Return(Call(fn::json_stringify, out));
    }
}

// __import(data): a struct or JSON text of the slot's export.
KWL_METHOD(input_player_import, "__import", 6, "__input_class_player", 1) {
    Val data = arg(0);
    if (IsTrue(Call(fn::is_string, data))) data = Call(fn::json_parse, data);
    if (Not(Call(fn::is_struct, data))) {
        Call(input_error_, "Input must be valid JSON (typeof="_s, Call(fn::typeof, arg(0)), ")"_s);
        return;
    }
    Val part = Call(fn::variable_struct_get, data, "profiles"_s);
    if (Not(Call(fn::is_struct, part))) {
        Call(input_error_, "Player "_s, self[names::index_], " profiles are corrupted"_s);
        return;
    }
    self[profiles_dict_] = part;
    part = Call(fn::variable_struct_get, data, "axis_thresholds"_s);
    if (Not(Call(fn::is_struct, part))) {
        Call(input_error_, "Player "_s, self[names::index_], " gamepad axis thresholds are corrupted"_s);
        return;
    }
    self[axis_thresholds_dict_] = part;
    part = Call(fn::variable_struct_get, data, "gyro"_s);
    if (IsTrue(Call(fn::is_struct, part))) {
        self[gyro_axis_x_] = part[axis_x];
        self[gyro_axis_y_] = part[axis_y];
        self[gyro_sensitivity_x_] = part[sensitivity_x];
        self[gyro_sensitivity_y_] = part[sensitivity_y];
    } else if (!IsUndefined(part)) {
        Call(input_error_, "Player "_s, self[names::index_], " gyro parameters are corrupted"_s);
        return;
    }
    self[gamepad_type_override_] = Call(fn::variable_struct_get, data, "gamepad_type_override"_s);
    part = Call(fn::variable_struct_get, data, "vibration_strength"_s);
    if (IsTrue(Call(fn::is_numeric, part))) {
        self[vibration_strength_] = part;
    } else if (!IsUndefined(part)) {
        Call(input_error_, "Player "_s, self[names::index_], " vibration strength is corrupted"_s);
        return;
    }
    part = Call(fn::variable_struct_get, data, "trigger_effect_strength"_s);
    if (IsTrue(Call(fn::is_numeric, part))) {
        self[trigger_effect_strength_] = part;
    } else if (!IsUndefined(part)) {
        Call(input_error_, "Player "_s, self[names::index_], " trigger effect strength is corrupted"_s);
        return;
    }
    part = Call(fn::variable_struct_get, data, "cursor_inverted"_s);
    if (IsTrue(Call(fn::is_bool, part))) {
        self[cursor_inverted_] = part;
    } else if (!IsUndefined(part)) {
        Call(input_error_, "Player "_s, self[names::index_], " cursor inversion is corrupted"_s);
    }
}

// function __input_class_player() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_player, 0) {
    if (StaticsFirst()) {
        Static(tick) = Unbound(input_player_tick);
        Static(source_contains_) = Unbound(input_player_source_contains);
        Static(source_remove_) = Unbound(input_player_source_remove);
        Static(reset_) = Unbound(input_player_reset_method);
        Static(export_) = Unbound(input_player_export);
        Static(import_) = Unbound(input_player_import);
    }
    self[names::index_] = undefined;
    self[connected_] = false;
    self[source_array_] = Call(fn::array_create, 0);
    self[rebind_source_filter_] = undefined;
    self[rebind_ignore_struct_] = undefined;
    self[rebind_allow_struct_] = undefined;
    self[ghost_] = false;
    self[active_] = true;
    Of(self).Call(reset_);
}
