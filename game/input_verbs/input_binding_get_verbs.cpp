// input_binding_get_verbs: every slot of a player's profile that holds a
// binding with the same label, as {verb, alternate} in verb order, then
// alternate order.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_get_verbs(binding, player = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_get_verbs, 3) {
    Val binding = arg(0);
    Val player = arg(1, 0);
    Val profile_name = arg(2);
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    if (!InputBindingChecked(*this, binding)) return;
    Val state = Call(input_global_);
    Val player_struct = state[players_][player];
    Val output = Call(fn::array_create, 0);
    profile_name = Of(player_struct).Call(profile_get_, profile_name);
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot get verbs from binding, profile was <undefined>"_s);
        Return(output);
        return;
    }
    Val verbs = state[basic_verb_array_];
    Val count = Call(fn::array_length, verbs);
    Val v;
    Val a;
    for (v = 0; Lt(v, count); v += 1) {
        for (a = 0; Lt(a, 4); a += 1) {
            Val stored = Of(player_struct).Call(binding_get_, profile_name, verbs[v], a, false);
            if (IsTrue(Call(fn::is_struct, stored)) && Eq(stored[label_], binding[label_])) {
                Val slot = Struct();
                slot[verb] = verbs[v];
                slot[alternate] = a;
                Call(fn::array_push, output, slot);
            }
        }
    }
    Return(output);
}
