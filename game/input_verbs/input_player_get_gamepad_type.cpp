// input_player_get_gamepad_type: the simple type of the gamepad a player
// uses, "unknown" without one. Least form: the player's gamepad; a binding's
// own gamepad comes with the player routines.
#include "game/names/Names.h"

// function input_player_get_gamepad_type(player_index = 0, binding = undefined)
KWL_ROUTINE(kwl_Script_input_player_get_gamepad_type, 2) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_gamepad_get_type, Call(input_player_get_gamepad, player)));
}
