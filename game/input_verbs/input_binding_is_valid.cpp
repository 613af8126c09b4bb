// input_binding_is_valid: whether one of a player's sources can serve a
// binding.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_is_valid(binding, player = 0)
KWL_ROUTINE(kwl_Script_input_binding_is_valid, 2) {
    Val binding = arg(0);
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    if (IsUndefined(binding)) {
        Return(false);
        return;
    }
    if (!InputBindingChecked(*this, binding)) return;
    Return(Of(Call(input_global_)[players_][player]).Call(sources_validate_binding_, binding));
}
