// input_binding_scan_params_get: a player's scan parameters as a new struct
// of the two input lists (text forms) and the source filter.
#include "game/names/Names.h"

// function input_binding_scan_params_get(player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_params_get, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = Call(input_global_)[players_][player];
    Val out = Struct();
    Val ignore = player_struct[rebind_ignore_struct_];
    Val allow = player_struct[rebind_allow_struct_];
    out[ignore_array] = IsTrue(Call(fn::is_struct, ignore)) ? Call(fn::variable_struct_get_names, ignore) : Val(undefined);
    out[allow_array] = IsTrue(Call(fn::is_struct, allow)) ? Call(fn::variable_struct_get_names, allow) : Val(undefined);
    out[source_filter] = player_struct[rebind_source_filter_];
    Return(out);
}
