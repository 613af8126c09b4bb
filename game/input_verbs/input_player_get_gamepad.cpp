// input_player_get_gamepad: the gamepad slot a player uses, or -1. Least
// form: the player's first connected gamepad; a binding's own gamepad comes
// with the player routines.
#include "game/names/Names.h"

// function input_player_get_gamepad(player_index = 0, binding = undefined)
KWL_ROUTINE(kwl_Script_input_player_get_gamepad, 2) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(source_get_gamepad_));
}
