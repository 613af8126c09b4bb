// input_combo_params_reset: no direction verbs and no reference direction:
// directional combos settle no direction. The library's start-up relies on
// it to make the parameters' members.
#include "game/names/Names.h"

// function input_combo_params_reset()
KWL_ROUTINE(kwl_Script_input_combo_params_reset, 0) {
    Val params = Call(input_global_)[combo_params_];
    params[reset_] = true;
    params[side_on_] = undefined;
    params[forward_verb_] = undefined;
    params[counterclockwise_verb_] = undefined;
    params[backward_verb_] = undefined;
    params[clockwise_verb_] = undefined;
    params[reference_direction_] = undefined;
}
