// input_color_reset: a player's gamepads go back to their own light colour.
#include "game/names/Names.h"

// function input_color_reset(player_index = 0)
KWL_ROUTINE(kwl_Script_input_color_reset, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Of(Call(input_global_)[players_][player]).Call(color_set_, undefined);
}
