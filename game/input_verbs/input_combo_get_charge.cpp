// input_combo_get_charge: how long a player's current or latest charge of a
// combo lasted, in frames; 0 without one.
#include "game/input_verbs/__input_complex_verb.h"

// function input_combo_get_charge(name, player = 0)
KWL_ROUTINE(kwl_Script_input_combo_get_charge, 2) {
    Val state;
    if (!InputComboStateOf(*this, Val(arg(0)), &state)) return;
    if (IsUndefined(state[charge_start_time_])) {
        Return(0);
        return;
    }
    Return(state[charge_end_time_] - state[charge_start_time_]);
}
