// input_combo_get_phase: how many phases of a combo a player has completed
// in the current attempt.
#include "game/input_verbs/__input_complex_verb.h"

void InputComboMissing(kwl::Frame& f, const kwl::Val& name) {
    f.Call(input_error_, "Combo with name \""_s, name, "\" doesn't exist"_s);
}

bool InputComboStateOf(kwl::Frame& f, const kwl::Val& name, kwl::Val* state) {
    kwl::Val player = f.arg(1, 0);
    if (Not(f.Call(input_player_index_check_, player))) return false;
    *state = f.Call(fn::variable_struct_get, f.Call(input_global_)[players_][player][combo_state_dict_], name);
    if (IsTrue(f.Call(fn::is_struct, *state))) return true;
    InputComboMissing(f, name);
    return false;
}

// function input_combo_get_phase(name, player = 0)
KWL_ROUTINE(kwl_Script_input_combo_get_phase, 2) {
    Val state;
    if (InputComboStateOf(*this, Val(arg(0)), &state)) Return(state[phase_]);
}
