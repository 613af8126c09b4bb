// input_gamepad_is_connected: whether the library has accepted a gamepad in
// the slot.
#include "game/names/Names.h"

// function input_gamepad_is_connected(slot)
KWL_ROUTINE(kwl_Script_input_gamepad_is_connected, 1) {
    Val state = Call(input_global_);
    Val slot = arg(0);
    if (Not(Call(fn::is_numeric, slot)) || Lt(slot, 0) || Ge(slot, Call(fn::array_length, state[gamepad_connections_internal_]))) {
        Return(false);
        return;
    }
    Return(state[gamepad_connections_internal_][slot]);
}
