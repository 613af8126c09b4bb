// input_binding_swap: two slots of a player's profile trade their binding
// records. Both are read before either changes, so a bad verb or alternate
// on either side changes nothing.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_swap(verb_a, alternate_a, verb_b, alternate_b, player = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_swap, 6) {
    Val verb_a = arg(0);
    Val alternate_a = arg(1);
    Val verb_b = arg(2);
    Val alternate_b = arg(3);
    Val player = arg(4, 0);
    Val profile_name = arg(5);
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    Val binding_a = Call(input_binding_get, verb_a, player, alternate_a, profile_name);
    Val binding_b = Call(input_binding_get, verb_b, player, alternate_b, profile_name);
    if (IsUndefined(binding_b)) {
        Call(input_binding_remove, verb_a, player, alternate_a, profile_name);
    } else {
        Call(input_binding_set, verb_a, binding_b, player, alternate_a, profile_name);
    }
    if (IsUndefined(binding_a)) {
        Call(input_binding_remove, verb_b, player, alternate_b, profile_name);
    } else {
        Call(input_binding_set, verb_b, binding_a, player, alternate_b, profile_name);
    }
}
