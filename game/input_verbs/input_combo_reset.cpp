// input_combo_reset: puts a player's progress on a combo back to its start;
// -3 for the name resets every combo of the player.
#include "game/input_verbs/__input_complex_verb.h"

// function input_combo_reset(name, player = 0)
KWL_ROUTINE(kwl_Script_input_combo_reset, 2) {
    Val combo_name = arg(0);
    Val player = arg(1, 0);
    if (IsNumber(combo_name) && Eq(combo_name, all)) {
        Val combos = Call(input_global_)[combo_verb_array_];
        Val count = Call(fn::array_length, combos);
        for (Val i = 0; Lt(i, count); i += 1) Call(input_combo_reset, combos[i], player);
        return;
    }
    Val state;
    if (InputComboStateOf(*this, combo_name, &state)) Of(state).Call(reset_);
}
