// input_trigger_effect_get_pause: whether a player's trigger effects are
// paused, as it was set.
#include "game/names/Names.h"

// function input_trigger_effect_get_pause(player_index = 0)
KWL_ROUTINE(kwl_Script_input_trigger_effect_get_pause, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][trigger_effect_paused_]);
}
