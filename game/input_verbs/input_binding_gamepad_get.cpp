// input_binding_gamepad_get: the gamepad slot a binding is tied to.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_gamepad_get(binding)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_get, 1) {
    if (!InputBindingParameterChecked(*this, arg(0))) return;
    Return(Of(arg(0)).Call(gamepad_get_));
}
