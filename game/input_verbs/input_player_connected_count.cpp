// input_player_connected_count: how many players are connected; ghosts count
// unless excluded.
#include "game/names/Names.h"

// function input_player_connected_count(include_ghosts = true)
KWL_ROUTINE(kwl_Script_input_player_connected_count, 1) {
    Val include_ghosts = arg(0, true);
    Val players = Call(input_global_)[players_];
    Val count = 0;
    Val p;
    for (p = 0; Lt(p, 2); p += 1) {
        Val player_struct = players[p];
        if (IsTrue(player_struct[connected_]) && (IsTrue(include_ghosts) || Not(player_struct[ghost_]))) count += 1;
    }
    Return(count);
}
