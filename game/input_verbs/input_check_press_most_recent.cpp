// input_check_press_most_recent: among verbs (every basic verb by default),
// the held one pressed last; undefined when none is held.
#include "game/names/Names.h"

// function input_check_press_most_recent(verbs = all, player = 0)
KWL_ROUTINE(kwl_Script_input_check_press_most_recent, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val states = Call(input_global_)[players_][player][verb_state_dict_];
    Val verbs = arg(0, all);
    if (Not(Call(fn::is_array, verbs))) verbs = Call(input_global_)[basic_verb_array_];
    Val best_time = -1;
    Val best = undefined;
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, verbs)); i += 1) {
        Val state = Call(fn::variable_struct_get, states, verbs[i]);
        if (Gt(state[press_time], best_time) && IsTrue(Call(input_check, verbs[i], player))) {
            best = verbs[i];
            best_time = state[press_time];
        }
    }
    Return(best);
}
