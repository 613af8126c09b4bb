// input_binding_mouse_wheel_up: a new binding of the mouse wheel turned up.
#include "game/names/Names.h"

// function input_binding_mouse_wheel_up()
KWL_ROUTINE(kwl_Script_input_binding_mouse_wheel_up, 0) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_mouse_wheel_up_));
}
