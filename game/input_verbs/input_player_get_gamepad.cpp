// input_player_get_gamepad: the gamepad slot a player uses: the slot a
// binding is tied to (outside the multidevice mode), else the player's first
// connected gamepad, or -1.
#include "game/input_verbs/__input_binding_checks.h"

// function input_player_get_gamepad(player = 0, binding = undefined)
KWL_ROUTINE(kwl_Script_input_player_get_gamepad, 2) {
    Val player = arg(0, 0);
    Val binding = arg(1);
    if (Not(Call(input_player_index_check_, player))) return;
    Val state = Call(input_global_);
    if (Eq(state[source_mode_], 4)) binding = undefined;
    if (!IsUndefined(binding)) {
        if (!InputBindingParameterChecked(*this, binding)) return;
        Val slot = Of(binding).Call(gamepad_get_);
        if (!IsUndefined(slot)) {
            Return(slot);
            return;
        }
    }
    Return(Of(state[players_][player]).Call(source_get_gamepad_));
}
