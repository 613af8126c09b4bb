// input_accessibility_global_toggle_set: the momentary toggle's global switch; any value is
// kept as given.
#include "game/names/Names.h"

// function input_accessibility_global_toggle_set(state)
KWL_ROUTINE(kwl_Script_input_accessibility_global_toggle_set, 1) {
    Call(input_global_)[toggle_momentary_state_] = arg(0);
}
