// input_vibrate_get_pause: whether a player's vibration is paused, as it
// was set.
#include "game/names/Names.h"

// function input_vibrate_get_pause(player_index = 0)
KWL_ROUTINE(kwl_Script_input_vibrate_get_pause, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Call(input_global_)[players_][player][vibration_paused_]);
}
