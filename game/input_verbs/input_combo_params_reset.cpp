// input_combo_params_reset: the default combo parameters. Least form: the
// parameters' values; their reset method comes with the combos library.
#include "game/names/Names.h"

// function input_combo_params_reset()
KWL_ROUTINE(kwl_Script_input_combo_params_reset, 0) {
    Val params = Call(input_global_)[combo_params_];
    params[side_on_] = true;
    params[forward_verb_] = undefined;
    params[backward_verb_] = undefined;
    params[clockwise_verb_] = undefined;
    params[counterclockwise_verb_] = undefined;
    params[reference_direction_] = 0;
    Call(input_trace_, "Combo params reset"_s);
}
