// input_combo_params_set_top_down: directional combos seen from above: the
// forward, counter-clockwise, backward and clockwise verbs, and the
// direction forward points in (degrees). Stored as given.
#include "game/names/Names.h"

// function input_combo_params_set_top_down(forward_verb, counterclockwise_verb, backward_verb,
//                                          clockwise_verb, reference_direction)
KWL_ROUTINE(kwl_Script_input_combo_params_set_top_down, 5) {
    Val params = Call(input_global_)[combo_params_];
    params[reset_] = false;
    params[side_on_] = false;
    params[forward_verb_] = arg(0);
    params[counterclockwise_verb_] = arg(1);
    params[backward_verb_] = arg(2);
    params[clockwise_verb_] = arg(3);
    params[reference_direction_] = arg(4);
}
