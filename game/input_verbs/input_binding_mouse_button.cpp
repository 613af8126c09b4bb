// input_binding_mouse_button: a new binding of a mouse button.
#include "game/names/Names.h"

// function input_binding_mouse_button(button)
KWL_ROUTINE(kwl_Script_input_binding_mouse_button, 1) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_mouse_button_, arg(0)));
}
