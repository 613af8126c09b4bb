// input_combo_params_get: the combo parameters, copied into one struct that
// every call refills and returns; writing it changes no parameter.
#include "game/names/Names.h"

// function input_combo_params_get()
KWL_ROUTINE(kwl_Script_input_combo_params_get, 0) {
    if (!Has(g::input_combo_params_result_)) global[g::input_combo_params_result_] = Struct();
    Val params = Call(input_global_)[combo_params_];
    Val result = global[g::input_combo_params_result_];
    result[names::reset] = params[reset_];
    result[side_on] = params[side_on_];
    result[forward_verb] = params[forward_verb_];
    result[counterclockwise_verb] = params[counterclockwise_verb_];
    result[backward_verb] = params[backward_verb_];
    result[clockwise_verb] = params[clockwise_verb_];
    result[reference_direction] = params[reference_direction_];
    Return(result);
}
