// input_binding_mouse_wheel_down: a new binding of the mouse wheel turned down.
#include "game/names/Names.h"

// function input_binding_mouse_wheel_down()
KWL_ROUTINE(kwl_Script_input_binding_mouse_wheel_down, 0) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_mouse_wheel_down_));
}
