// input_binding_get: the binding record in one slot of a player's profile,
// the record itself; from the default player a copy, so that the configured
// bindings cannot be changed through it.
#include "game/input_verbs/__input_binding_checks.h"
#include "game/input_verbs/__input_verb_query.h"

// function input_binding_get(verb, player = 0, alternate = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_get, 4) {
    Val verb_name = arg(0);
    Val player = arg(1, 0);
    Val alternate = arg(2, 0);
    Val profile_name = arg(3);
    Val state = Call(input_global_);
    if (!InputAlternateChecked(*this, alternate)) return;
    if (!InputBasicVerbChecked(*this, verb_name)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    if (IsTrue(Call(fn::is_string, player))) {
        if (Ne(player, "default"_s)) {
            Call(input_error_, "Player \""_s, player, "\" not supported"_s);
            return;
        }
        if (IsUndefined(profile_name)) {
            Call(input_error_, "Source must be specified when getting a binding from the default player"_s);
            return;
        }
        Val stored = Of(state[default_player_]).Call(binding_get_, profile_name, verb_name, alternate, false);
        Return(Of(stored).Call(duplicate_));
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(state[players_][player]).Call(binding_get_, profile_name, verb_name, alternate, true));
}
