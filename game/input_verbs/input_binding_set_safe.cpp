// input_binding_set_safe: sets a binding and resolves a clash by swapping:
// the slot that held an equal binding takes the target slot's old binding.
// Only the first clash is resolved.
#include "game/input_verbs/__input_binding_checks.h"
#include "game/input_verbs/__input_verb_query.h"

// function input_binding_set_safe(verb, binding, player = 0, alternate = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_set_safe, 5) {
    Val verb_name = arg(0);
    Val binding = arg(1);
    Val player = arg(2, 0);
    Val alternate_index = arg(3, 0);
    Val profile_name = arg(4);
    if (!InputBasicVerbChecked(*this, verb_name)) return;
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputAlternateChecked(*this, alternate_index)) return;
    // Tested here so that a non-binding ends in a trace and false; input_binding_test_collisions
    // would report an error for it.
    if (Not(Call(input_value_is_binding, binding))) {
        Call(input_trace_, "Warning! Value isn't a binding, ignoring"_s);
        Return(false);
        return;
    }
    Val collisions = Call(input_binding_test_collisions, verb_name, binding, player, profile_name);
    if (Le(Call(fn::array_length, collisions), 0)) {
        Call(input_binding_set, verb_name, binding, player, alternate_index, profile_name);
        Return(true);
        return;
    }
    if (Gt(Call(fn::array_length, collisions), 1)) {
        Call(input_trace_, "Warning! More than one binding collision found, resolution may not be desirable"_s);
    }
    // Resolved once here, so that the traces, the swap and the set name the same profile.
    profile_name = Of(Call(input_global_)[players_][player]).Call(profile_get_, profile_name);
    if (IsUndefined(profile_name)) {
        Call(input_trace_, "Warning! Cannot set binding, profile was <undefined>"_s);
        Return(false);
        return;
    }
    // Collisions are listed in verb order, then alternate order, so entry 0 is the earliest slot.
    Val collision_verb = collisions[0][verb];
    Val collision_alternate = collisions[0][alternate];
    // The first clash is the target slot itself: nothing is written, its stored record stays, and
    // the result is still true.
    if (Eq(collision_verb, verb_name) && Eq(collision_alternate, alternate_index)) {
        Call(input_trace_, "New binding ("_s, Call(input_binding_get_name, binding),
             ") is the same as existing binding for profile="_s, profile_name, ", verb="_s, verb_name,
             ", alternate="_s, alternate_index);
    } else {
        Call(input_trace_, "Collision found in profile="_s, profile_name, ", verb="_s, collision_verb, ", alternate="_s,
             collision_alternate);
        // The swap has to come before the set, which would overwrite the target's old binding
        // before it could move. With A in the target and B in the clashing slot, the swap puts B
        // in the target and A in the other; the set then replaces B with the caller's own record
        // of equal label.
        Call(input_binding_swap, verb_name, alternate_index, collision_verb, collision_alternate, player, profile_name);
        Call(input_binding_set, verb_name, binding, player, alternate_index, profile_name);
    }
    Return(true);
}
