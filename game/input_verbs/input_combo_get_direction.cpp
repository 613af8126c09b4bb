// input_combo_get_direction: the direction (degrees, 0 up to 360) a player
// performs a directional combo in; undefined while none is settled.
#include "game/input_verbs/__input_complex_verb.h"

// function input_combo_get_direction(name, player = 0)
KWL_ROUTINE(kwl_Script_input_combo_get_direction, 2) {
    Val state;
    if (InputComboStateOf(*this, Val(arg(0)), &state)) Return(state[direction_]);
}
