// input_gamepad_is_connected: whether the library counts a gamepad connected
// this frame (its record's tick said so), not whether a device is there.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_is_connected(index)
KWL_ROUTINE(kwl_Script_input_gamepad_is_connected, 1) {
    Val connections = Call(input_global_)[gamepad_connections_internal_];
    Val index = arg(0);
    if (IsUndefined(index) || Lt(index, 0) || Ge(index, Call(fn::array_length, connections))) {
        Return(false);
        return;
    }
    Return(connections[ToInt(index)]);
}
