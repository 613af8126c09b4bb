// input_player_active_set: whether a player takes part; an inactive player's
// verbs all read as inactive.
#include "game/names/Names.h"

// function input_player_active_set(state, player = 0)
KWL_ROUTINE(kwl_Script_input_player_active_set, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Call(input_global_)[players_][player][active_] = arg(0);
}
