// input_binding_threshold_set: a binding's own thresholds; while either is
// undefined the player's thresholds for the axis apply.
#include "game/input_verbs/__input_binding_checks.h"

// function input_binding_threshold_set(binding, min, max)
KWL_ROUTINE(kwl_Script_input_binding_threshold_set, 3) {
    if (!InputBindingParameterChecked(*this, arg(0))) return;
    Of(arg(0)).Call(threshold_set_, arg(1), arg(2));
}
