// input_accessibility_global_cooldown_set: the cooldown's global switch; any value is kept as
// given.
#include "game/names/Names.h"

// function input_accessibility_global_cooldown_set(state)
KWL_ROUTINE(kwl_Script_input_accessibility_global_cooldown_set, 1) {
    Call(input_global_)[cooldown_state_] = arg(0);
}
