// input_binding_threshold_get: a binding's own thresholds, as a new struct.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_threshold_get(binding)
KWL_ROUTINE(kwl_Script_input_binding_threshold_get, 1) {
    if (!InputBindingParameterChecked(*this, arg(0))) return;
    Return(Of(arg(0)).Call(threshold_get_));
}
