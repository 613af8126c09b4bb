// input_vibrate_get_strength: the scale of a player's vibration.
#include "game/names/Names.h"

// function input_vibrate_get_strength(player_index = 0)
KWL_ROUTINE(kwl_Script_input_vibrate_get_strength, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][vibration_strength_]);
}
