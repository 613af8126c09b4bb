// input_system_import: applies a snapshot made by input_system_export (a
// struct or its JSON text). The snapshot's own parts are checked before
// anything changes: a missing or corrupted part (a verb list that is no
// array or names a verb with something other than text, missing mouse or
// player settings, a player count that does not match) ends the import with
// its own error and leaves the live settings as they were. Then every player
// slot is reset and the snapshot applied; a player's own document is checked
// by that player's import, which ends the import at the first bad one.
// Checking first keeps a corrupt snapshot from costing the players their
// bindings and settings: resetting before the checks would leave every slot
// reset behind the error, for a caller that catches it as well.
#include "game/names/Names.h"

namespace {

// True when list is an array of verb names, each of them text.
bool IsVerbList(kwl::Frame& f, Val list) {
    if (Not(f.Call(fn::is_array, list))) return false;
    for (Val i = 0; Lt(i, f.Call(fn::array_length, list)); i += 1) {
        if (Not(f.Call(fn::is_string, list[i]))) return false;
    }
    return true;
}

}  // namespace

// function input_system_import(snapshot)
KWL_ROUTINE(kwl_Script_input_system_import, 1) {
    Val state = Call(input_global_);
    Val root = arg(0);
    if (IsTrue(Call(fn::is_string, root))) root = Call(fn::json_parse, root);
    if (Not(Call(fn::is_struct, root))) {
        Call(input_error_, "Input must be valid JSON (typeof="_s, Call(fn::typeof, arg(0)), ")"_s);
        return;
    }
    Val accessibility = Call(fn::variable_struct_get, root, "accessibility"_s);
    if (Not(Call(fn::is_struct, accessibility))) {
        Call(input_error_, "Accessibility settings are missing from JSON"_s);
        return;
    }
    Val momentaryVerbs = Call(fn::variable_struct_get, accessibility, "momentary_verbs"_s);
    if (!IsVerbList(*this, momentaryVerbs)) {
        Call(input_error_, "Momentary toggle verbs are corrupted"_s);
        return;
    }
    Val cooldownVerbs = Call(fn::variable_struct_get, accessibility, "cooldown_verbs"_s);
    if (!IsVerbList(*this, cooldownVerbs)) {
        Call(input_error_, "Cooldown verbs are corrupted"_s);
        return;
    }
    Val mouse = Call(fn::variable_struct_get, root, "mouse"_s);
    if (Not(Call(fn::is_struct, mouse))) {
        Call(input_error_, "Mouse settings are missing from JSON"_s);
        return;
    }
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

    Call(input_system_reset);
    Val i;
    state[toggle_momentary_state_] = Call(fn::variable_struct_get, accessibility, "momentary_state"_s);
    state[toggle_momentary_dict_] = Struct();
    for (i = 0; Lt(i, Call(fn::array_length, momentaryVerbs)); i += 1) {
        state[toggle_momentary_dict_][Member(momentaryVerbs[i])] = true;
    }
    state[cooldown_state_] = Call(fn::variable_struct_get, accessibility, "cooldown_state"_s);
    state[cooldown_dict_] = Struct();
    for (i = 0; Lt(i, Call(fn::array_length, cooldownVerbs)); i += 1) {
        state[cooldown_dict_][Member(cooldownVerbs[i])] = true;
    }
    Call(input_mouse_capture_set, Call(fn::variable_struct_get, mouse, "capture"_s),
         Call(fn::variable_struct_get, mouse, "sensitivity"_s));
    for (i = 0; Lt(i, Call(fn::array_length, players)); i += 1) {
        Of(state[players_][i]).Call(import_, players[i]);
    }
}
