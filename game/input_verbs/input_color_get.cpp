// input_color_get: a player's controller light colour, undefined while none
// is set.
#include "game/names/Names.h"

// function input_color_get(player_index = 0)
KWL_ROUTINE(kwl_Script_input_color_get, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][color_]);
}
