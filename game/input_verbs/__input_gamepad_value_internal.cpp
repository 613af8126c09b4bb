// __input_gamepad_value_internal: the value of a control of a gamepad, whatever
// the gates: 0 for a bad index, false for an empty slot.
#include "game/input_verbs/__input_gamepad_slot.h"

// function __input_gamepad_value_internal(index, constant)
KWL_ROUTINE(kwl_Script___input_gamepad_value_internal, 2) {
    Val state = Call(input_global_);
    Val index = arg(0);
    if (IsUndefined(index) || Lt(index, 0) || Ge(index, Call(fn::array_length, state[gamepads_]))) {
        Return(0);
        return;
    }
    Val record = InputGamepadRecord(*this, index);
    Return(IsUndefined(record) ? Val(false) : Of(record).Call(get_value, arg(1)));
}
