// input_system_import: applies a snapshot made by input_system_export (a
// struct or its JSON text). Once the snapshot is known to be a struct, every
// player slot is reset; then the accessibility settings, the mouse settings
// and each player's settings are checked and applied in that order. A
// missing or corrupted part ends the import with its own error, leaving what
// was applied before it (a player's own document is checked by that
// player's import, so the players before a bad one keep their import and
// those after it stay reset).
#include "game/names/Names.h"

// function input_system_import(snapshot)
KWL_ROUTINE(kwl_Script_input_system_import, 1) {
    Val state = Call(input_global_);
    Val root = arg(0);
    if (IsTrue(Call(fn::is_string, root))) root = Call(fn::json_parse, root);
    if (Not(Call(fn::is_struct, root))) {
        Call(input_error_, "Input must be valid JSON (typeof="_s, Call(fn::typeof, arg(0)), ")"_s);
        return;
    }
    Call(input_system_reset);

    Val accessibility = Call(fn::variable_struct_get, root, "accessibility"_s);
    if (Not(Call(fn::is_struct, accessibility))) {
        Call(input_error_, "Accessibility settings are missing from JSON"_s);
        return;
    }
    Val verbs;
    Val i;
    state[toggle_momentary_state_] = Call(fn::variable_struct_get, accessibility, "momentary_state"_s);
    state[toggle_momentary_dict_] = Struct();
    verbs = Call(fn::variable_struct_get, accessibility, "momentary_verbs"_s);
    if (Not(Call(fn::is_array, verbs))) {
        Call(input_error_, "Momentary toggle verbs are corrupted"_s);
        return;
    }
    for (i = 0; Lt(i, Call(fn::array_length, verbs)); i += 1) state[toggle_momentary_dict_][Member(verbs[i])] = true;
    state[cooldown_state_] = Call(fn::variable_struct_get, accessibility, "cooldown_state"_s);
    state[cooldown_dict_] = Struct();
    verbs = Call(fn::variable_struct_get, accessibility, "cooldown_verbs"_s);
    if (Not(Call(fn::is_array, verbs))) {
        Call(input_error_, "Cooldown verbs are corrupted"_s);
        return;
    }
    for (i = 0; Lt(i, Call(fn::array_length, verbs)); i += 1) state[cooldown_dict_][Member(verbs[i])] = true;

    Val mouse = Call(fn::variable_struct_get, root, "mouse"_s);
    if (Not(Call(fn::is_struct, mouse))) {
        Call(input_error_, "Mouse settings are missing from JSON"_s);
        return;
    }
    Call(input_mouse_capture_set, Call(fn::variable_struct_get, mouse, "capture"_s),
         Call(fn::variable_struct_get, mouse, "sensitivity"_s));

    Val players = Call(fn::variable_struct_get, root, "players"_s);
    if (Not(Call(fn::is_array, players))) {
        Call(input_error_, "Player settings are missing from JSON"_s);
        return;
    }
    if (Ne(Call(fn::array_length, players), Call(fn::array_length, state[players_]))) {
        Call(input_error_, "Player settings length mismatch\nFound "_s, Call(fn::array_length, players),
             " players in JSON but we are expecting "_s, Call(fn::array_length, state[players_]), " players"_s);
        return;
    }
    for (i = 0; Lt(i, Call(fn::array_length, players)); i += 1) {
        Of(state[players_][i]).Call(import_, players[i]);
    }
}
