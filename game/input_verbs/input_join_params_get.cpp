// input_join_params_get: the join parameters, in one struct kept for the run
// and refreshed by every call.
#include "game/names/Names.h"

// function input_join_params_get()
KWL_ROUTINE(kwl_Script_input_join_params_get, 0) {
    if (Not(Has(g::input_join_params_)) || IsUndefined(global[g::input_join_params_])) {
        global[g::input_join_params_] = Struct();
    }
    Val state = Call(input_global_);
    Val params = global[g::input_join_params_];
    params[min_players] = state[join_player_min_];
    params[max_players] = state[join_player_max_];
    params[leave_verb] = state[join_leave_verb_];
    params[abort_callback] = state[join_abort_callback_];
    params[drop_down] = state[join_drop_down_];
    Return(params);
}
