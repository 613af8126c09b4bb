// input_binding_gamepad_button: a new binding of a gamepad button; the two
// triggers are read as the positive half of their axes.
#include "game/names/Names.h"

// function input_binding_gamepad_button(button)
KWL_ROUTINE(kwl_Script_input_binding_gamepad_button, 1) {
    Call(input_initialize_);
    Val binding = New(input_class_binding_);
    if (Eq(arg(0), 32775) || Eq(arg(0), 32776)) {
        Return(Of(binding).Call(set_gamepad_axis_, arg(0), false));
    } else {
        Return(Of(binding).Call(set_gamepad_button_, arg(0)));
    }
}
