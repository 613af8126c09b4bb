// __input_virtual_player_set: the player the virtual buttons drive.
// Least form: the player is kept; the buttons keep their state.
#include "game/names/Names.h"

// function __input_virtual_player_set(player)
KWL_ROUTINE(kwl_Script___input_virtual_player_set, 1) {
    Val state = Call(input_global_);
    if (Ne(state[touch_player_], arg(0))) state[touch_player_] = arg(0);
}
