// input_player_gamepad_type_override_get: the gamepad type a player's icons
// use in place of its gamepad's own, or undefined.
#include "game/names/Names.h"

// function input_player_gamepad_type_override_get(player = 0)
KWL_ROUTINE(kwl_Script_input_player_gamepad_type_override_get, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][gamepad_type_override_]);
}
