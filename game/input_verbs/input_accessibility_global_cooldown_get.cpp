// input_accessibility_global_cooldown_get: the cooldown's global switch, as stored.
#include "game/names/Names.h"

// function input_accessibility_global_cooldown_get()
KWL_ROUTINE(kwl_Script_input_accessibility_global_cooldown_get, 0) {
    Return(Call(input_global_)[cooldown_state_]);
}
