// input_binding_gamepad_set: ties a binding to a connected gamepad; a slot
// with no gamepad leaves the tie as it was.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_gamepad_set(binding, gamepad)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_set, 2) {
    if (!InputBindingParameterChecked(*this, arg(0))) return;
    Of(arg(0)).Call(gamepad_set_, arg(1));
}
