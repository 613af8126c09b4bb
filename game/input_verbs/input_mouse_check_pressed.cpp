// input_mouse_check_pressed: whether a mouse button went down during the
// last frame, through the library's gates (see input_mouse_check); not in a
// frame of the library's clear-all.
#include "game/input_verbs/__input_device_query.h"

// function input_mouse_check_pressed(button)
KWL_ROUTINE(kwl_Script_input_mouse_check_pressed, 1) {
    InputMouseButtonQuery(*this, fn::device_mouse_check_button_pressed, true);
}
