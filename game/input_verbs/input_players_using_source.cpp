// input_players_using_source: the connected players that hold any of the
// sources, or the first of them. The list is one array kept for the run and
// refilled by every call.
#include "game/input_verbs/__input_source_checks.h"

// function input_players_using_source(sources, return_first = false)
KWL_ROUTINE(kwl_Script_input_players_using_source, 2) {
    Val sources = arg(0);
    Val return_first = arg(1, false);
    Val state = Call(input_global_);
    if (Not(Has(g::input_players_using_source_result_)) || IsUndefined(global[g::input_players_using_source_result_])) {
        global[g::input_players_using_source_result_] = Call(fn::array_create, 0);
    }
    Val result = global[g::input_players_using_source_result_];
    if (Not(return_first)) Call(fn::array_resize, result, 0);
    if (Not(Call(fn::is_array, sources))) {
        Val wrapped = Call(fn::array_create, 0);
        Call(fn::array_push, wrapped, sources);
        sources = wrapped;
    }
    Val p;
    Val i;
    for (p = 0; Lt(p, 2); p += 1) {
        Val player_struct = state[players_][p];
        if (Not(player_struct[connected_])) continue;
        for (i = 0; Lt(i, Call(fn::array_length, sources)); i += 1) {
            Val source = sources[i];
            if (Ne(source, state[source_gamepad_]) && !InputSourceChecked(*this, source)) return;
            if (IsTrue(Of(player_struct).Call(source_contains_, source))) {
                if (IsTrue(return_first)) {
                    Return(p);
                    return;
                }
                Call(fn::array_push, result, p);
                break;
            }
        }
    }
    if (IsTrue(return_first)) return;
    Return(result);
}
