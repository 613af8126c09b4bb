// input_source_get_array: a player's source list itself.
#include "game/names/Names.h"

// function input_source_get_array(player = 0)
KWL_ROUTINE(kwl_Script_input_source_get_array, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][source_array_]);
}
