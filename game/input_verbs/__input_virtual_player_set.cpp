// __input_virtual_player_set: the player the virtual buttons drive. A change
// of player lets go of every button.
#include "game/names/Names.h"

// function __input_virtual_player_set(player)
KWL_ROUTINE(kwl_Script___input_virtual_player_set, 1) {
    Val statics = Call(fn::static_get, input_virtual_player_set_.id);
    if (!Has(statics, _global)) statics[_global] = Call(input_global_);
    Val state = statics[_global];
    if (Eq(arg(0), state[touch_player_])) return;
    state[touch_player_] = arg(0);
    Val count = Call(fn::array_length, state[virtual_array_]);
    for (Val i = 0; Lt(i, count); i += 1) Of(state[virtual_array_][i]).Call(clear_state_);
}
