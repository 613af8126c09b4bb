// input_join_is_finished: whether as many players are connected as the join
// parameters ask for.
#include "game/names/Names.h"

// function input_join_is_finished()
KWL_ROUTINE(kwl_Script_input_join_is_finished, 0) {
    Val state = Call(input_global_);
    Val count = Call(input_player_connected_count);
    Return(Ge(count, state[join_player_min_]) && Le(count, state[join_player_max_]));
}
