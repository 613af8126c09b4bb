// input_combo_params_set_side_on: directional combos for a side view: a
// forward and a backward verb, and the direction forward points in
// (degrees). Stored as given.
#include "game/names/Names.h"

// function input_combo_params_set_side_on(forward_verb, backward_verb, reference_direction)
KWL_ROUTINE(kwl_Script_input_combo_params_set_side_on, 3) {
    Val params = Call(input_global_)[combo_params_];
    params[reset_] = false;
    params[side_on_] = true;
    params[forward_verb_] = arg(0);
    params[counterclockwise_verb_] = undefined;
    params[backward_verb_] = arg(1);
    params[clockwise_verb_] = undefined;
    params[reference_direction_] = arg(2);
}
