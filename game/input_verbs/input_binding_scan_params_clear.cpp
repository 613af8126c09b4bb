// input_binding_scan_params_clear: a player's scans take any input of its
// own sources again.
#include "game/names/Names.h"

// function input_binding_scan_params_clear(player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_params_clear, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = Call(input_global_)[players_][player];
    player_struct[rebind_ignore_struct_] = undefined;
    player_struct[rebind_allow_struct_] = undefined;
    player_struct[rebind_source_filter_] = undefined;
}
