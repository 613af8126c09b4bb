// input_binding_mouse_button: a new binding of a mouse button.
#include "game/names/Names.h"

// function input_binding_mouse_button(input)
KWL_ROUTINE(kwl_Script_input_binding_mouse_button, 1) {
    Call(input_initialize_);
    Val binding = New(input_class_binding_);
    binding[type] = "mouse button"_s;
    binding[value] = arg(0);
    Return(binding);
}
