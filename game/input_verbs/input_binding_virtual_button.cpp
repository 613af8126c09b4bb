// input_binding_virtual_button: a new binding of an on-screen button.
#include "game/names/Names.h"

// function input_binding_virtual_button()
KWL_ROUTINE(kwl_Script_input_binding_virtual_button, 0) {
    Call(input_initialize_);
    Return(Of(New(input_class_binding_)).Call(set_virtual_button_));
}
