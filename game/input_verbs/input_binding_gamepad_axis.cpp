// input_binding_gamepad_axis: a new binding of one half of a gamepad axis.
#include "game/names/Names.h"

// function input_binding_gamepad_axis(axis, negative)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_axis, 2) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_gamepad_axis_, arg(0), arg(1)));
}
