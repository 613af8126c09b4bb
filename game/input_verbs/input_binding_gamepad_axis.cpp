// input_binding_gamepad_axis: a new binding of a gamepad axis in one
// direction.
#include "game/names/Names.h"

// function input_binding_gamepad_axis(axis, negative)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_axis, 2) {
    Call(input_initialize_);
    Val binding = New(input_class_binding_);
    binding[type] = "gamepad axis"_s;
    binding[value] = arg(0);
    binding[axis_negative] = IsTrue(arg(1));
    Return(binding);
}
