// input_player_get_gamepad_type: the simple type of the gamepad a player
// uses; in the multidevice mode the gamepad a binding is tied to.
#include "game/input_verbs/__input_binding_checks.h"

// function input_player_get_gamepad_type(player = 0, binding = undefined)
KWL_ROUTINE(kwl_Script_input_player_get_gamepad_type, 2) {
    Val player = arg(0, 0);
    Val binding = arg(1);
    if (Not(Call(input_player_index_check_, player))) return;
    if (Ne(Call(input_global_)[source_mode_], 4)) binding = undefined;
    if (!IsUndefined(binding)) {
        if (!InputBindingParameterChecked(*this, binding)) return;
        Val slot = Of(binding).Call(gamepad_get_);
        if (!IsUndefined(slot)) {
            Return(Call(input_gamepad_get_type, slot));
            return;
        }
    }
    Return(Call(input_gamepad_get_type, Call(input_player_get_gamepad, player)));
}
