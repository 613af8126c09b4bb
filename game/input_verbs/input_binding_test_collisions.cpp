// input_binding_test_collisions: the slots of a player's profile that a
// binding meant for a verb would clash with: an equal label on a verb of the
// same verb group or of none. In the multidevice mode bindings tied to two
// different gamepads do not clash.
#include "game/input_verbs/__input_binding_checks.h"
#include "game/input_verbs/__input_verb_query.h"

// function input_binding_test_collisions(verb, binding, player = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_test_collisions, 4) {
    Val verb_name = arg(0);
    Val binding = arg(1);
    Val player = arg(2, 0);
    Val profile_name = arg(3);
    if (!InputBasicVerbChecked(*this, verb_name)) return;
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    if (!InputBindingChecked(*this, binding)) return;
    Val state = Call(input_global_);
    Val player_struct = state[players_][player];
    Val source_group = Call(input_verb_get_group, verb_name);
    Val output = Call(fn::array_create, 0);
    profile_name = Of(player_struct).Call(profile_get_, profile_name);
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot test binding collisions, profile was <undefined>"_s);
        Return(output);
        return;
    }
    Val verbs = state[basic_verb_array_];
    Val count = Call(fn::array_length, verbs);
    Val v;
    Val a;
    for (v = 0; Lt(v, count); v += 1) {
        Val other_verb = verbs[v];
        if (!IsUndefined(source_group)) {
            Val group = Call(input_verb_get_group, other_verb);
            if (!IsUndefined(group) && Ne(group, source_group)) continue;
        }
        for (a = 0; Lt(a, 4); a += 1) {
            Val stored = Of(player_struct).Call(binding_get_, profile_name, other_verb, a, false);
            if (Not(Call(fn::is_struct, stored)) || Ne(stored[label_], binding[label_])) continue;
            if (Ne(state[source_mode_], 4) || Eq(stored[gamepad_index_], binding[gamepad_index_]) ||
                IsUndefined(stored[gamepad_index_]) || IsUndefined(binding[gamepad_index_])) {
                Val slot = Struct();
                slot[verb] = other_verb;
                slot[alternate] = a;
                Call(fn::array_push, output, slot);
            }
        }
    }
    Return(output);
}
