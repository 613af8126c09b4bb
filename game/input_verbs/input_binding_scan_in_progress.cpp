// input_binding_scan_in_progress: whether a player's scan is running.
#include "game/names/Names.h"

// function input_binding_scan_in_progress(player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_in_progress, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Gt(Call(input_global_)[players_][player][rebind_state_], 0));
}
