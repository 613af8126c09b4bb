// input_binding_scan_params_set: what a player's scans pass over, what alone
// they may take, and which sources they look at. A one-letter string stands
// for its key; the sets are keyed by the inputs' text forms.
#include "game/names/Names.h"

namespace {
// The set of an input list: undefined without a list.
kwl::Val InputSet(kwl::Frame& f, kwl::Val list) {
    if (IsUndefined(list)) return list;
    if (Not(f.Call(fn::is_array, list))) {
        kwl::Val wrapped = f.Call(fn::array_create, 0);
        f.Call(fn::array_push, wrapped, list);
        list = wrapped;
    }
    kwl::Val set = f.Struct();
    kwl::Val i;
    for (i = 0; Lt(i, f.Call(fn::array_length, list)); i += 1) {
        kwl::Val input = list[i];
        if (IsTrue(f.Call(fn::is_string, input)) && Ne(input, "mouse wheel up"_s) && Ne(input, "mouse wheel down"_s)) {
            input = f.Call(fn::ord, input);
        }
        set[Member(f.Call(fn::string, input))] = true;
    }
    return set;
}
}  // namespace

// function input_binding_scan_params_set(ignore_array = undefined, allow_array = undefined, source_filter = undefined, player = 0)
KWL_ROUTINE(kwl_Script_input_binding_scan_params_set, 4) {
    Val player = arg(3, 0);
    Val filter = arg(2);
    if (Not(Call(input_player_index_check_, player))) return;
    if (IsTrue(Call(fn::is_numeric, filter))) {
        Call(input_error_, "Usage of input_binding_scan_params_set() has changed. Please refer to documentation for details"_s);
        return;
    }
    Val ignore = InputSet(*this, arg(0));
    Val allow = InputSet(*this, arg(1));
    if (!IsUndefined(filter) && Not(Call(fn::is_array, filter))) {
        Val wrapped = Call(fn::array_create, 0);
        Call(fn::array_push, wrapped, filter);
        filter = wrapped;
    }
    Val player_struct = Call(input_global_)[players_][player];
    player_struct[rebind_ignore_struct_] = ignore;
    player_struct[rebind_allow_struct_] = allow;
    player_struct[rebind_source_filter_] = filter;
}
