// input_accessibility_global_toggle_get: the momentary toggle's global switch, as stored.
#include "game/names/Names.h"

// function input_accessibility_global_toggle_get()
KWL_ROUTINE(kwl_Script_input_accessibility_global_toggle_get, 0) {
    Return(Call(input_global_)[toggle_momentary_state_]);
}
