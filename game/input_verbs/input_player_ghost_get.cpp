// input_player_ghost_get: whether a player is a ghost.
#include "game/names/Names.h"

// function input_player_ghost_get(player = 0)
KWL_ROUTINE(kwl_Script_input_player_ghost_get, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][ghost_]);
}
