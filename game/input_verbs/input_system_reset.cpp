// input_system_reset: resets every player slot.
#include "game/names/Names.h"

// function input_system_reset()
KWL_ROUTINE(kwl_Script_input_system_reset, 0) {
    Val i;
    for (i = 0; Lt(i, 2); i += 1) Call(input_player_reset, i);
}
