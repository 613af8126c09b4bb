// input_gamepad_is_axis: whether a control of a gamepad is mapped to an
// axis.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_is_axis(index, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_is_axis, 2) {
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val(false) : Of(record).Call(is_axis, arg(1)));
}
