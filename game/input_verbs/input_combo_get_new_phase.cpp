// input_combo_get_new_phase: whether a player's latest evaluation of a combo
// moved it on to a new phase.
#include "game/input_verbs/__input_complex_verb.h"

// function input_combo_get_new_phase(name, player = 0)
KWL_ROUTINE(kwl_Script_input_combo_get_new_phase, 2) {
    Val state;
    if (InputComboStateOf(*this, Val(arg(0)), &state)) Return(state[new_phase_]);
}
