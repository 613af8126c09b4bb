// input_binding_set: stores a binding record itself in one slot of a
// player's profile, then consumes the player's verbs so that the new binding
// starts from a fresh press. Also the argument checks the binding routines
// share.
#include "game/input_verbs/__input_binding_checks.h"
#include "game/input_verbs/__input_verb_query.h"

bool InputPlayerIndexChecked(kwl::Frame& f, const kwl::Val& player) {
    // Only numbers index the player list; "default" means something only to
    // input_binding_get, which tests for it first.
    if (IsTrue(f.Call(fn::is_string, player))) {
        f.Call(input_error_, "Player \""_s, player, "\" not supported"_s);
        return false;
    }
    return IsTrue(f.Call(input_player_index_check_, player));
}

bool InputAlternateChecked(kwl::Frame& f, const kwl::Val& alternate) {
    if (Lt(alternate, 0)) {
        f.Call(input_error_, "Invalid \"alternate\" argument ("_s, alternate, ")"_s);
        return false;
    }
    if (Ge(alternate, 4)) {
        f.Call(input_error_, "\"alternate\" argument too large ("_s, alternate, " must be less than "_s, 4,
               ")\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots"_s);
        return false;
    }
    return true;
}

bool InputProfileChecked(kwl::Frame& f, const kwl::Val& profile, const kwl::Val& player) {
    if (Not(f.Call(input_profile_try_exists, profile, player))) {
        f.Call(input_error_, "Profile name \""_s, profile, "\" doesn't exist"_s);
        return false;
    }
    return true;
}

bool InputBindingChecked(kwl::Frame& f, const kwl::Val& binding) {
    if (Not(f.Call(input_value_is_binding, binding))) {
        f.Call(input_error_, "Value provided is not a binding"_s);
        return false;
    }
    return true;
}

bool InputBindingParameterChecked(kwl::Frame& f, const kwl::Val& binding) {
    if (Not(f.Call(input_value_is_binding, binding))) {
        f.Call(input_error_, "Parameter is not a binding (typeof="_s, f.Call(fn::typeof, binding), ")"_s);
        return false;
    }
    return true;
}

// function input_binding_set(verb, binding, player = 0, alternate = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_set, 5) {
    Val verb_name = arg(0);
    Val binding = arg(1);
    Val player = arg(2, 0);
    Val alternate = arg(3, 0);
    Val profile_name = arg(4);
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputAlternateChecked(*this, alternate)) return;
    if (!InputBasicVerbChecked(*this, verb_name)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    if (!InputBindingChecked(*this, binding)) return;
    Of(Call(input_global_)[players_][player]).Call(binding_set_, profile_name, verb_name, alternate, binding);
    Call(input_verb_consume, all, player);
}
