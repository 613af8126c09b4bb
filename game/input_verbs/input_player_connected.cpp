// input_player_connected: whether a player is connected; ghosts count unless
// excluded.
#include "game/names/Names.h"

// function input_player_connected(player = 0, include_ghosts = true)
KWL_ROUTINE(kwl_Script_input_player_connected, 2) {
    Val player = arg(0, 0);
    Val include_ghosts = arg(1, true);
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = Call(input_global_)[players_][player];
    Return(IsTrue(player_struct[connected_]) && (IsTrue(include_ghosts) || Not(player_struct[ghost_])));
}
