// input_binding_remove: leaves a new empty binding in one slot of a player's
// profile. Any verb name reaches the player as given.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_remove(verb, player = 0, alternate = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_binding_remove, 4) {
    Val verb_name = arg(0);
    Val player = arg(1, 0);
    Val alternate = arg(2, 0);
    Val profile_name = arg(3);
    if (!InputPlayerIndexChecked(*this, player)) return;
    if (!InputAlternateChecked(*this, alternate)) return;
    if (!InputProfileChecked(*this, profile_name, player)) return;
    Of(Call(input_global_)[players_][player]).Call(binding_remove_, profile_name, verb_name, alternate);
}
